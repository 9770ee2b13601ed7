#!/bin/bash
# Runs the shell blocks of one section of the README or of a file under docs/
# as a reader pastes them, one after another, and compares what each leaves on
# the terminal with the text block that follows it.
# - Each block runs on a fresh terminal of its own (the tool needs one), 25
#   rows high and wide enough that no line of the README wraps, in the folder and with the exported variables the block before it
#   left; the first starts in the checkout (the folder of README.md). What it leaves is what that
#   terminal shows at its end (screen.awk), so a cleared screen shows only
#   what came after the clear.
# - In a text block, a line "..." stands for any lines, and "..." within a
#   line for any characters. A shell block without a text block shows nothing.
# - A block whose tests ran none fails, whatever its text block says.
#   check_examples.sh FILE HEADING
set -euo pipefail
export LC_ALL=C
readme=$(realpath "$1") heading=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The section's blocks: block N's commands in N.sh, the output it should leave in N.txt.
count=$(awk -v heading="$heading" -v dir="$work" -v lang=sh -f "$here/section_blocks.awk" "$readme")
(( count > 0 )) || { echo "check_examples.sh: no shell blocks under \"## $heading\"" >&2; exit 1; }

checkout=$(dirname "$readme")
[[ $(basename "$checkout") == docs ]] && checkout=$(dirname "$checkout")
echo "$checkout" >"$work/cwd"
export -p >"$work/env"
cat >"$work/run" <<'RUN'
# One block ($2) on this terminal, in the folder and environment the last one left ($1: the work folder).
stty rows 25 cols 200 2>/dev/null
source "$1/env"
cd "$(cat "$1/cwd")"  # after the variables, which hold an old PWD
exec 2>&1
source "$1/$2.sh"
export -p >"$1/env"
pwd >"$1/cwd"
RUN

# shows BLOCK: true when the terminal's lines (standard input) are what the
# file shows, line by line: "..." alone matches any lines, inside a line any characters.
shows() {
  WANTED=$1 awk '
    function glob(p,   r) { r = p; gsub(/[][\\^$.|?*+(){}]/, "\\\\&", r); gsub(/\\\.\\\.\\\./, ".*", r); return "^" r "$" }
    function match_from(i, j,   k) {
      if (i > nw) return j > na
      if (w[i] == "...") { for (k = j; k <= na + 1; ++k) if (match_from(i + 1, k)) return 1; return 0 }
      return j <= na && a[j] ~ glob(w[i]) && match_from(i + 1, j + 1)
    }
    { a[++na] = $0 }
    END { wanted = ENVIRON["WANTED"]; nw = (wanted == "") ? 0 : split(wanted, w, "\n"); exit !match_from(1, 1) }'
}

failed=0
for n in $(seq "$count"); do
  script -qec "bash '$work/run' '$work' $n" /dev/null </dev/null >"$work/$n.log" || true
  actual=$(awk -f "$here/screen.awk" "$work/$n.log")
  wanted=""
  # The terminal shows a TAB as blanks up to the next multiple of 8.
  [[ -f $work/$n.txt ]] && wanted=$(expand "$work/$n.txt")
  # GoogleTest's and ctest's words for a run of no tests.
  if grep -qE '^\[  PASSED  \] 0 tests\.|^No tests were found|tests failed out of 0$' <<<"$actual"; then
    why="ran no tests"
  elif ! printf '%s' "$actual" | shows "$wanted"; then
    why="left something else on the terminal"
  else
    continue
  fi
  echo "check_examples.sh: block $n under \"## $heading\" $why."
  echo "--- the block:"; cat "$work/$n.sh"
  echo "--- $(basename "$readme") shows:"; printf '%s\n' "$wanted"
  echo "--- the terminal shows:"; printf '%s\n' "$actual"
  failed=1
done
[[ $failed == 0 ]] &&
  echo "check_examples.sh: each of the $count blocks under \"## $heading\" leaves what $(basename "$readme") shows"
exit "$failed"
