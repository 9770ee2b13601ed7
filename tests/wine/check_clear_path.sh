#!/bin/bash
# Under the Windows version VERSION: GetVersionExA reports its platform, and
# the console clear takes that platform's way, as Wine's trace of the calls
# shows. The NT family scrolls the whole buffer once to minus its width and
# height; the 95 family scrolls it upward in steps, the first to minus its
# height less one row. Wine's console refuses both destinations (they lie
# outside the buffer), and the cells are then filled instead.
#   check_clear_path.sh WINE-RUN PREFIX PROBE VERSION
set -euo pipefail
wine_run=$1 prefix=$2 probe=$3 version=$4
case $version in
  win95 | win98) platform=1 ;;
  *) platform=2 ;;
esac

trace=$(mktemp)
trap 'rm -f "$trace"' EXIT
output=$(HANDOVER_WINEDEBUG=+relay "$wine_run" "$prefix" --fresh --version "$version" --console \
  "$probe" 2>"$trace" | tr -d '\r')
echo "$version: $output"
[[ $output == "platform $platform "* ]] || { echo "expected platform $platform" >&2; exit 1; }

[[ $output =~ buffer\ ([0-9]+)x([0-9]+)$ ]] || { echo "no buffer size" >&2; exit 1; }
width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}

# The calls in order: "Scroll(X,Y)=R" for a scroll to destination X, Y that
# returned R, and "Fill" for a fill of characters.
calls=$(awk '
  function hex(text,   i, n) {
    for (i = 1; i <= length(text); i++) n = n * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
    return n }
  function signed(n) { return n >= 32768 ? n - 65536 : n }
  /:Call KERNEL(32|BASE)\.ScrollConsoleScreenBufferA\(/ {
    split(substr($0, index($0, "(") + 1), args, ",")
    coord = hex(args[4])
    printf "Scroll(%d,%d)=", signed(coord % 65536), signed(int(coord / 65536)) }
  /:Ret  KERNEL(32|BASE)\.ScrollConsoleScreenBufferA\(/ {
    match($0, /retval=[0-9a-f]+/); printf "%d ", hex(substr($0, RSTART + 7, RLENGTH - 7)) }
  /:Call KERNEL(32|BASE)\.FillConsoleOutputCharacterA\(/ { printf "Fill " }' "$trace")
echo "calls: $calls"
if [[ $platform == 1 ]]; then
  expected="Scroll(0,$((1 - height)))=0 Fill "
else
  expected="Scroll($((-width)),$((-height)))=0 Fill "
fi
[[ $calls == "$expected" ]] || { echo "expected: $expected" >&2; exit 1; }
