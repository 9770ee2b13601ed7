#!/bin/bash
# Wall time of one pass of handover.exe under Wine (Wine's cmd.exe and reg.exe,
# 14 commands) beside 14 bare "cmd /C rem" runs through the same runner, both
# started the same way (one Windows program on a console, from Linux) in the
# Windows build's own prefix, or with VERSION (win95, win10, ...) each in a
# fresh copy of it that reports that Windows version. Run on request; needs a
# built Windows tree.
#   bench/wine_pass.sh [BUILD-DIR (build/windows)] [ROUNDS (10)] [VERSION]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/windows}")
rounds=${2:-10}
version=${3:-}
wine_run=$PWD/cmake/wine-run
prefix=$build/wine/prefix
bin=$build/bin
for program in handover.exe run_commands.exe KNXSETUP.EXE; do
  [[ -f $bin/$program ]] || { echo "no $bin/$program: build the Windows tree first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for _ in $(seq 14); do echo "/C rem"; done >"$work/rem.commands"
# The source value, so that the pass writes all four values.
"$wine_run" "$prefix" reg.exe add \
  'HKEY_LOCAL_MACHINE\SOFTWARE\Quelbrook Media\QM Games\Ironholder Warfare The Silver Ledger' \
  /v ef_folder /t REG_SZ /d 'C:\Games\Ironholder' /f >/dev/null
mkdir -p "$prefix/drive_c/Games/Ironholder"

seconds() { date +%s.%N; }
measure() {  # measure FOLDER PROGRAM [ARGS...]: prints the wall time in seconds
  local folder=$1 start end
  shift
  start=$(seconds)
  (cd "$folder" && "$wine_run" "$prefix" ${version:+--fresh --version "$version"} --console "$@" \
    >/dev/null 2>&1)
  end=$(seconds)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

pass_times=()
rem_times=()
for round in $(seq 0 "$rounds"); do
  folder=$work/round-$round
  mkdir "$folder"
  cp "$bin/KNXSETUP.EXE" "$folder/"
  pass=$(measure "$folder" "$bin/handover.exe")
  rem=$(measure "$folder" "$bin/run_commands.exe" "Z:${work//\//\\}\\rem.commands")
  # Round 0 warms the prefix up and is not counted.
  [[ $round == 0 ]] && continue
  pass_times+=("$pass")
  rem_times+=("$rem")
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
pass_median=$(median "${pass_times[@]}")
rem_median=$(median "${rem_times[@]}")
printf 'rounds: %d%s\n' "$rounds" "${version:+, each in a fresh prefix reporting $version}"
# A fresh prefix holds no ef_folder: the pass leaves out the two string values.
commands=14
[[ -z $version ]] || commands=12
printf 'handover.exe pass (%d commands):  median %.3f s  (%s)\n' "$commands" "$pass_median" "${pass_times[*]}"
printf '14 x "cmd /C rem":                median %.3f s  (%s)\n' "$rem_median" "${rem_times[*]}"
awk -v p="$pass_median" -v r="$rem_median" 'BEGIN { printf "pass / bare runs: %.2f\n", p / r }'
