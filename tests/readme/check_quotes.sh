#!/bin/bash
# Every `bash` block of one section of a file under docs/ is a quote of
# SOURCE: its lines stand there, one after another, exactly. (check_examples.sh
# runs the `sh` blocks; a quote is not run.)
#   check_quotes.sh FILE HEADING SOURCE
set -euo pipefail
file=$1 heading=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count=$(awk -v heading="$heading" -v dir="$work" '
  /^## / { inside = ($0 == "## " heading); next }
  !inside { next }
  file == "" && /^```bash$/ { file = dir "/" ++n ".txt"; printf "" > file; next }
  file != "" && /^```$/ { close(file); file = ""; next }
  file != "" { print > file }
  END { print n + 0 }' "$file")
(( count > 0 )) || { echo "check_quotes.sh: no bash blocks under \"## $heading\" in $file" >&2; exit 1; }
for ((n = 1; n <= count; ++n)); do
  # awk compares the whole texts: the quote must be a run of whole lines.
  # (ENVIRON, as awk -v would take the backslashes for escapes.)
  if ! QUOTE=$(cat "$work/$n.txt") awk '{ text = text "\n" $0 }
      END { exit !index(text "\n", "\n" ENVIRON["QUOTE"] "\n") }' "$source"; then
    echo "check_quotes.sh: block $n under \"## $heading\" is not in $source:" >&2
    cat "$work/$n.txt" >&2
    exit 1
  fi
done
echo "check_quotes.sh: the $count bash blocks under \"## $heading\" stand in $(basename "$source")"
