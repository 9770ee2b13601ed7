#!/bin/bash
# Runs the shell blocks of one section of the README, as a reader pastes them,
# and compares what each prints with the text block that follows it.
# - The blocks run in order in one bash, from the checkout, on a terminal of
#   their own (the tool needs one); each block's output is what stays on that
#   terminal, so a screen clear wipes what came before it.
# - In a text block, a line "..." stands for any lines, and "..." within a
#   line for any characters. A shell block without a text block prints nothing.
#   check_examples.sh README HEADING
set -euo pipefail
readme=$(realpath "$1") heading=$2
checkout=$(dirname "$readme")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The section's blocks: block N's commands in N.sh, its expected output in N.txt.
awk -v heading="$heading" -v dir="$work" '
  /^## / { inside = ($0 == "## " heading); next }
  !inside { next }
  fence == "" && /^```sh$/ { fence = "sh"; file = dir "/" ++n ".sh"; printf "" > file; next }
  fence == "" && /^```text$/ { fence = "text"; file = dir "/" n ".txt"; printf "" > file; next }
  fence != "" && /^```$/ { fence = ""; close(file); next }
  fence != "" { print > file }
  END { if (n == 0) { print "no shell blocks under \"## " heading "\"" > "/dev/stderr"; exit 1 } }' "$readme"

# One script: each block after a marker line, in the same shell.
{
  echo 'exec 2>&1'
  for block in $(ls "$work"/*.sh | sort -V); do
    printf "printf '\\\\n@@block %s@@\\\\n'\n" "$(basename "$block" .sh)"
    cat "$block"
  done
  printf "printf '\\\\n@@end@@\\\\n'\n"
} >"$work/all"
(cd "$checkout" && TERM=xterm script -qec "bash '$work/all'" /dev/null) </dev/null >"$work/log" || true

# What stays on a terminal: the text after the last erase of the screen, free
# of control sequences, with its line ends as a terminal shows them.
show() {
  awk 'BEGIN { RS = "\033\\[2J" } { last = $0 } END { printf "%s", last }' |
    sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\x1b[()][A-Z0-9]//g' -e 's/\r//g' |
    sed -e '/./,$!d' | sed -e ':a' -e '/^\n*$/{$d;N;ba' -e '}'
}

failed=0
for expected in $(ls "$work"/*.sh | sort -V); do
  n=$(basename "$expected" .sh)
  actual=$(awk -v n="$n" '
    $0 ~ "^@@block " n "@@\r?$" { on = 1; next }
    on && /^@@(block [0-9]+|end)@@\r?$/ { exit }
    on { print }' "$work/log" | show)
  wanted=""
  [[ -f $work/$n.txt ]] && wanted=$(cat "$work/$n.txt")
  # Match line by line: "..." alone matches any lines, inside a line any characters.
  if ! awk -v wanted="$wanted" '
      function glob(p,   r) { r = p; gsub(/[][\\^$.|?*+(){}]/, "\\\\&", r); gsub(/\\\.\\\.\\\./, ".*", r); return "^" r "$" }
      function match_from(i, j) {
        if (i > nw) return j > na
        if (w[i] == "...") { for (k = j; k <= na + 1; ++k) if (match_from(i + 1, k)) return 1; return 0 }
        return j <= na && a[j] ~ glob(w[i]) && match_from(i + 1, j + 1)
      }
      { a[++na] = $0 }
      END { nw = (wanted == "") ? 0 : split(wanted, w, "\n"); exit !match_from(1, 1) }' < <(printf "%s" "$actual"); then
    echo "check_examples.sh: block $n under \"## $heading\" printed something else."
    echo "--- the block:"; cat "$expected"
    echo "--- expected:"; printf '%s\n' "$wanted"
    echo "--- printed:"; printf '%s\n' "$actual"
    failed=1
  fi
done
count=$(ls "$work"/*.sh | wc -l)
[[ $failed == 0 ]] && echo "check_examples.sh: all $count blocks under \"## $heading\" print what the README shows"
exit "$failed"
