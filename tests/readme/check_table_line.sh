#!/bin/bash
# The table line the README suggests adding to a test's table (the first
# `FolderCase{...},` it shows) compiles there: put after the table's first
# line in a copy of the test file, which is then compiled (syntax only).
#   check_table_line.sh README TEST-FILE COMPILER [OPTIONS...]
set -euo pipefail
readme=$1 test_file=$2
shift 2
line=$(grep -o '`FolderCase{[^`]*},`' "$readme" | head -1 | tr -d '`')
[[ -n $line ]] || { echo "check_table_line.sh: no FolderCase{...}, line in $readme" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/$(basename "$test_file")
LINE=$line awk '{ print } !done && /testing::Values\($/ { print "        " ENVIRON["LINE"]; done = 1 }' \
  "$test_file" >"$copy"
grep -qF "$line" "$copy" || { echo "check_table_line.sh: no table in $test_file" >&2; exit 1; }
"$@" -fsyntax-only "$copy" ||
  { echo "check_table_line.sh: the README's line does not compile in $test_file: $line" >&2; exit 1; }
echo "check_table_line.sh: the README's $line compiles in $(basename "$test_file")'s table"
