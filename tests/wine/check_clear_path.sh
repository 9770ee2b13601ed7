#!/bin/bash
# Under the Windows version VERSION: GetVersionExA reports its platform, and
# the console clear takes that platform's way, as Wine's trace of the calls
# shows. The NT family scrolls the whole buffer once to minus its width and
# height; the 95 family scrolls it upward in steps, the first to minus its
# height less one row. Wine's console refuses both destinations (they lie
# outside the buffer), and the cells are then filled instead.
# With PROGRAM (handover.exe), the probe only tells the platform and the
# buffer's size: PROGRAM's whole pass is traced in a scratch folder, and each
# of its two clears must take that way; and each command it starts must have
# the creation flags NORMAL_PRIORITY_CLASS (0x20) alone.
#   check_clear_path.sh WINE-RUN PREFIX PROBE VERSION [PROGRAM]
set -euo pipefail
wine_run=$(realpath "$1") prefix=$(realpath -m "$2") probe=$(realpath "$3") version=$4
program=${5:+$(realpath "$5")}
case $version in
  win95 | win98) platform=1 ;;
  *) platform=2 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trace=$work/trace
output=$(HANDOVER_WINEDEBUG=+relay "$wine_run" "$prefix" --fresh --version "$version" --console \
  "$probe" 2>"$trace" | tr -d '\r')
echo "$version: $output"
[[ $output == "platform $platform "* ]] || { echo "expected platform $platform" >&2; exit 1; }

[[ $output =~ buffer\ ([0-9]+)x([0-9]+)$ ]] || { echo "no buffer size" >&2; exit 1; }
width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}

clears=1
thread=
if [[ -n $program ]]; then
  mkdir "$work/pass"
  # With Wine's reg.exe the pass finds no folder: its exit code is 40.
  status=0
  (cd "$work/pass" && HANDOVER_WINEDEBUG=+relay "$wine_run" "$prefix" --fresh --version "$version" \
    --console "$program" >/dev/null 2>"$trace") || status=$?
  [[ $status == 40 ]] || { echo "the pass ended with $status, not 40" >&2; exit 1; }
  clears=2
  # The tool's own thread: the one that hands the interpreter "- /C" command lines.
  thread=$(grep -m1 -o '^[0-9a-f]*:Call KERNEL32\.CreateProcessA([^,]*,[^ ]* "- /C' "$trace" | cut -d: -f1)
  [[ -n $thread ]] || { echo "no command of $program in the trace" >&2; exit 1; }
  # The creation flags are the fifth argument from the end: the command line
  # before them may hold commas.
  flags=$(grep "^$thread:Call KERNEL32\.CreateProcessA(" "$trace" | sed 's/) ret=[0-9a-f]*$//' |
    awk -F, '{ print $(NF - 4) }' | sort | uniq -c | sed 's/^ *//')
  echo "creation flags: $flags"
  [[ $flags =~ ^[0-9]+\ 00000020$ ]] || { echo "expected 00000020 alone" >&2; exit 1; }
fi

# The calls in order: "Scroll(X,Y)=R" for a scroll to destination X, Y that
# returned R, and "Fill" for a fill of characters.
calls=$(awk -v thread="$thread" '
  thread != "" && index($0, thread ":") != 1 { next }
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
  clear="Scroll(0,$((1 - height)))=0 Fill "
else
  clear="Scroll($((-width)),$((-height)))=0 Fill "
fi
expected=$(for _ in $(seq "$clears"); do printf '%s' "$clear"; done)
[[ $calls == "$expected" ]] || { echo "expected: $expected" >&2; exit 1; }
