#!/bin/bash
# The lines of a docs page's section that check a pass (its ```bat blocks)
# give what the page shows after them (the ```text block that follows each),
# run by the 64-bit cmd.exe (sysnative, from the 32-bit one that `wine cmd`
# starts) in a 64-bit prefix after a whole pass there:
# the other product's folder recorded in the 32-bit view, the game's folder
# made, handover.exe run in it with the tests' listing tool ahead of Wine's
# reg.exe. Ends with 77 where 64-bit Wine is missing (wine-run says why).
#   check_pass_queries.sh WINE-RUN PREFIX BIN-DIR PAGE HEADING
set -euo pipefail
wine_run=$1 prefix=$2 bin=$3 page=$4 heading=$5
fail() { echo "check_pass_queries.sh: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The section's blocks: block N's lines in N.bat (CR LF), what it shows in N.txt.
count=$(awk -v heading="$heading" -v dir="$work" -v lang=bat -v eol=$'\r\n' -v first='@echo off' \
  -f "$(dirname "$0")/../readme/section_blocks.awk" "$page")
(( count > 0 )) || fail "no bat blocks under \"## $heading\" in $page"

# Paths as the prefix sees them: Wine's drive Z: is the root.
win() { local path; path=$(realpath "$1"); echo "Z:${path//\//\\}"; }
{
  printf '%s\r\n' '@echo off' \
    'reg add "HKLM\SOFTWARE\Quelbrook Media\QM Games\Ironholder Warfare The Silver Ledger" /v ef_folder /d "C:\Games\Ironholder\\" /f /reg:32 >nul' \
    'mkdir C:\Games\Ironholder' 'cd /d C:\Games\Ironholder' \
    "copy $(win "$bin/KNXSETUP.EXE") . >nul" \
    'setlocal' "set PATH=$(win "$bin/listing-reg");%PATH%" \
    "$(win "$bin/handover.exe")" \
    "echo %errorlevel%>$(win "$work")\\exit-code.txt" 'endlocal'
  for n in $(seq "$count"); do
    printf 'C:\\windows\\sysnative\\cmd.exe /c %s >%s 2>&1\r\n' "$(win "$work/$n.bat")" "$(win "$work")\\$n.out"
  done
} >"$work/pass.bat"
status=0
"$wine_run" "$prefix" --fresh --win64 --console cmd /c "$(win "$work/pass.bat")" >"$work/log" 2>&1 || status=$?
[[ $status == 77 ]] && { cat "$work/log"; exit 77; }
[[ $(tr -d '\r\n' <"$work/exit-code.txt" 2>/dev/null) == 0 ]] ||
  fail "the pass did not end with exit code 0: $(cat "$work/exit-code.txt" 2>/dev/null)$(cat "$work/log")"

failed=0
for n in $(seq "$count"); do
  if ! diff <(tr -d '\r' <"$work/$n.out") "$work/$n.txt" >"$work/diff"; then
    echo "check_pass_queries.sh: block $n under \"## $heading\" shows something else:"
    tr -d "\r" <"$work/$n.bat"; cat "$work/diff"
    failed=1
  fi
done
[[ $failed == 0 ]] && echo "check_pass_queries.sh: each of the $count blocks under \"## $heading\" gives what $(basename "$page") shows"
exit "$failed"
