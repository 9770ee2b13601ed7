#!/bin/sh
# Start-to-exit time of the stand-in interpreter for "/C echo x> f" beside
# dash -c 'echo x > f', measured in one hyperfine session, and their ratio.
# Goal: cmd / dash at most 1. On a busy machine the median and the minimum are
# the steadier figures.
#
# Needs hyperfine and dash (Debian: apt-get install -y hyperfine dash).
# Usage: bench/cmd_start.sh [bin folder, default build/native/bin] [runs, default 2000]
set -eu
bin=$(cd "${1:-build/native/bin}" && pwd)
runs=${2:-2000}
if ! command -v hyperfine >/dev/null; then
  echo "cmd_start.sh: hyperfine is missing (apt-get install -y hyperfine)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
hyperfine -N --warmup 100 --runs "$runs" --export-csv times.csv \
  "$bin/cmd '/C echo x> f'" "dash -c 'echo x > f'"
# times.csv: command,mean,stddev,median,user,system,min,max (seconds), cmd first.
awk -F, 'NR == 2 { m = $2; d = $4; n = $7 } NR == 3 {
  printf "cmd:  mean %.3f ms, median %.3f ms, min %.3f ms\n", m * 1000, d * 1000, n * 1000
  printf "dash: mean %.3f ms, median %.3f ms, min %.3f ms\n", $2 * 1000, $4 * 1000, $7 * 1000
  printf "ratio cmd/dash: mean %.2f, median %.2f, min %.2f (goal: at most 1)\n", m / $2, d / $4, n / $7
}' times.csv
