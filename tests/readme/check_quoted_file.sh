#!/bin/bash
# Fails unless the first fenced block under the heading HEADING of DOC is
# FILE, line for line: a page that quotes a file of the repository shows it
# as it is. With --lines, every fenced block under the heading is instead a
# run of FILE's lines, one after another, exactly: a page that quotes lines
# of a file.
#   check_quoted_file.sh [--lines] DOC HEADING FILE
set -euo pipefail
lines=0
[[ $1 != --lines ]] || { lines=1; shift; }
doc=$1 heading=$2 file=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The section's fenced blocks, block N in N.txt.
count=$(awk -v heading="$heading" -v dir="$work" '
  $0 == heading { section = 1; next }
  section && /^## / { exit }
  section && out == "" && /^```/ { out = dir "/" ++n ".txt"; printf "" > out; next }
  out != "" && /^```$/ { close(out); out = ""; next }
  out != "" { print > out }
  END { print n + 0 }' "$doc")
(( count > 0 )) || { echo "check_quoted_file.sh: no block under '$heading' in $doc" >&2; exit 1; }
if [[ $lines == 0 ]]; then
  if ! difference=$(diff "$work/1.txt" "$file"); then
    echo "check_quoted_file.sh: the block under '$heading' in $doc is not $file (< quoted, > file):" >&2
    echo "$difference" >&2
    exit 1
  fi
  echo "check_quoted_file.sh: $doc quotes $file as it is"
  exit 0
fi
for ((n = 1; n <= count; ++n)); do
  # The whole texts compared, so that the quote is a run of whole lines;
  # through ENVIRON, as awk -v would take its backslashes for escapes.
  if ! QUOTE=$(cat "$work/$n.txt") awk '{ text = text "\n" $0 }
      END { exit !index(text "\n", "\n" ENVIRON["QUOTE"] "\n") }' "$file"; then
    echo "check_quoted_file.sh: block $n under '$heading' in $doc is not lines of $file:" >&2
    cat "$work/$n.txt" >&2
    exit 1
  fi
done
echo "check_quoted_file.sh: the $count blocks under '$heading' in $doc are lines of $file"
