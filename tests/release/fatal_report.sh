#!/bin/bash
# The released handover.exe's fatal report, resolved as the README shows: run
# under Wine with no console and standard error full, it reports I/O error 101;
# its first address plus the image base, given to addr2line with
# handover.exe.debug, names the line of our sources that calls the report.
# Its callers follow, up to the entry point and no further. The stripped
# program finds the same line through its .gnu_debuglink. docs/release.md
# shows this very report and resolution.
#   fatal_report.sh WINE-RUN PREFIX RELEASE-DIR SOURCE-DIR
set -euo pipefail
wine_run=$(realpath "$1") prefix=$(realpath -m "$2") release=$(realpath "$3") source=$(realpath "$4")
fail() { echo "fatal_report.sh: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
(cd "$release" && sha256sum --check --quiet SHA256SUMS) || fail "SHA256SUMS does not match"
cmake -E tar xf "$release"/handover-*-win32.zip

status=0
"$wine_run" "$prefix" --fresh handover.exe </dev/null >report.txt 2>/dev/full || status=$?
[[ $status == 101 ]] || fail "exit code $status, not 101; standard output: $(cat report.txt)"
first=$(head -1 report.txt | tr -d '\r')
[[ $first =~ ^Runtime\ error\ 101\ at\ 0x([0-9A-F]{8})$ ]] || fail "not a fatal report: $first"

base=$(i686-w64-mingw32-objdump -p handover.exe | awk '$1 == "ImageBase" { print $2 }')
address=0x$(printf %X $((16#$base + 16#${BASH_REMATCH[1]})))
mapfile -t resolved < <(i686-w64-mingw32-addr2line -f -C -e "$release/handover.exe.debug" "$address")
echo "$first -> $address -> ${resolved[*]}"
[[ ${resolved[1]} =~ ^\./(.+):([0-9]+)$ ]] || fail "no source line for $address: ${resolved[1]}"
file=$source/${BASH_REMATCH[1]} line=${BASH_REMATCH[2]}
[[ -f $file ]] || fail "${resolved[1]} is not a file of our sources"
sed -n "${line}p" "$file" | grep -q 'ReportFatalIo(' ||
  fail "${resolved[1]} is not the call into the report: $(sed -n "${line}p" "$file")"

# The walk ends where the program does: every caller is a line of our
# sources, the outermost the entry point, which the system called.
mapfile -t callers < <(sed -n '3,$p' report.txt | tr -d '\r' | sed -n 's/^  0x\([0-9A-F]\{8\}\)$/\1/p')
(( ${#callers[@]} > 0 )) || fail "no callers in the report"
for offset in "${callers[@]}"; do
  mapfile -t caller < <(i686-w64-mingw32-addr2line -f -e "$release/handover.exe.debug" \
    0x$(printf %X $((16#$base + 16#$offset))))
  echo "  0x$offset -> ${caller[0]} ${caller[1]}"
  [[ ${caller[1]} =~ ^\./(handover|platform)/ ]] || fail "caller 0x$offset is not in our sources: ${caller[*]}"
done
[[ ${caller[0]} == Start@0 ]] || fail "the outermost caller is ${caller[0]}, not the entry point Start"

cp "$release/handover.exe.debug" .
linked=$(i686-w64-mingw32-addr2line -f -C -e handover.exe "$address" | tail -1)
[[ $linked == "${resolved[1]}" ]] || fail "through the debug link: $linked, not ${resolved[1]}"

# docs/release.md shows the report as it is, and what its first address
# resolves to in its second text block.
section=$(sed -n '/^## The fatal report$/,/^## /p' "$source/docs/release.md")
text_block() { awk -v n="$1" '/^```text$/ { on = (++seen == n); next } on && /^```$/ { exit } on' <<<"$section"; }
[[ $(text_block 1) == "$(tr -d '\r' <report.txt)" ]] ||
  fail "docs/release.md's fatal report is not the released program's:"$'\n'"$(tr -d '\r' <report.txt)"
[[ $(text_block 2) == "${resolved[0]}"$'\n'"${resolved[1]}" ]] ||
  fail "docs/release.md does not resolve the first address to ${resolved[*]}"
echo "fatal_report.sh: docs/release.md shows this report and what it resolves to"
