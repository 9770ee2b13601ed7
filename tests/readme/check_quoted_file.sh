#!/bin/bash
# Fails unless the first fenced block under the heading HEADING of DOC is
# FILE, line for line: a page that quotes a file of the repository shows it
# as it is.
#   check_quoted_file.sh DOC HEADING FILE
set -euo pipefail
doc=$1 heading=$2 file=$3
quoted=$(awk -v heading="$heading" '
  $0 == heading { section = 1; next }
  section && /^## / { exit }
  section && !inside && /^```/ { inside = 1; next }
  inside && /^```$/ { exit }
  inside { print }' "$doc")
[[ -n $quoted ]] || { echo "check_quoted_file.sh: no block under '$heading' in $doc" >&2; exit 1; }
if ! difference=$(diff <(printf '%s\n' "$quoted") "$file"); then
  echo "check_quoted_file.sh: the block under '$heading' in $doc is not $file (< quoted, > file):" >&2
  echo "$difference" >&2
  exit 1
fi
echo "check_quoted_file.sh: $doc quotes $file as it is"
