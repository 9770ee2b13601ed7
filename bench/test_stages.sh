#!/bin/bash
# Runs tools/test in a fresh clone of this checkout at COMMIT (its last commit
# unless named; one its branches hold), with no build tree, and prints each
# stage's time, the wall time and its ratio to the slowest stage's time,
# beside the cores and the load (the 1-minute load average before, at its
# highest and after). tools/test gets this script's environment:
# HANDOVER_REQUIRE_WINDOWS=1 HANDOVER_REQUIRE_CHECKS=1 runs it as CI does.
# Its output and the stages' logs are kept; the clone, when it passed, is not.
#   bench/test_stages.sh [COMMIT]
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$checkout" rev-parse --short "${1:-HEAD}")
work=$(mktemp -d /tmp/handover-stages.XXXXXX)
# Open to others, as a checkout is: some tests run a pass as the user nobody.
chmod 755 "$work"
git clone -q "$checkout" "$work/handover"
[[ $# == 0 ]] || git -C "$work/handover" checkout -q "$commit"

load() { cut -d' ' -f1 /proc/loadavg; }
echo "bench: tools/test in a fresh clone at $commit, $(nproc) cores, load $(load)"
before=$(load)
highest=$before
started=$(date +%s)
"$work/handover/tools/test" >"$work/output" 2>&1 &
tests=$!
while kill -0 "$tests" 2>/dev/null; do
  sleep 5
  highest=$(printf '%s\n%s\n' "$highest" "$(load)" | sort -g | tail -n 1)
done
status=0
wait "$tests" || status=$?
wall=$(($(date +%s) - started))

# The summary's lines: "tools/test: NAME COUNTS... SECONDS s".
sed -n '/^=== summary$/,$p' "$work/output" | awk -v wall="$wall" '
  $1 == "tools/test:" { printf "%-9s %4d s\n", $2, $(NF - 1); if ($(NF - 1) > slowest) slowest = $(NF - 1) }
  END {
    printf "wall      %4d s\n", wall
    if (slowest > 0) printf "ratio     %.2f (the wall time to the slowest stage'"'"'s)\n", wall / slowest
  }'
echo "load: $before before, $highest at its highest, $(load) after; $(tail -n 1 "$work/output")"
cp -r "$work/handover/build/test-logs" "$work/test-logs"
echo "bench: tools/test's output and the stages' logs: $work/output, $work/test-logs/"
if [[ $status == 0 ]]; then
  rm -rf "$work/handover"
else
  echo "bench: tools/test failed (exit code $status); the clone is left in $work/handover" >&2
  exit 1
fi
