#!/bin/bash
# A fuzzing campaign: every fuzzer (or those named) runs from its checked-in
# corpus for a time or a number of executions, one core each, at most JOBS at
# once. Afterwards the inputs that add coverage to the checked-in corpus are
# merged into OUT/new/<target>/ for review, a table gives per target the
# executions, exec/s, cov, ft, RSS early and at the end, peak RSS and any
# finding, and bench/fuzz_coverage.sh reports the product's line coverage by
# the checked-in and the new inputs together.
#
# Usage: bench/fuzz_campaign.sh [-t seconds] [-n executions] [-j jobs] [-o out] [target...]
#   Defaults: -t 1800, no limit of executions, -j 6, -o build/fuzz/campaign,
#   every target, the slowest first. Each target stops at whichever limit
#   comes first. The chain target runs the native build's programs
#   (build/native/bin, built here).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=1800
runs=-1
jobs=6
out=build/fuzz/campaign
while getopts t:n:j:o: option; do
  case $option in
    t) seconds=$OPTARG ;;
    n) runs=$OPTARG ;;
    j) jobs=$OPTARG ;;
    o) out=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
# The slowest first, so that the fast ones fill the slots the slow ones leave.
slowest_first=(console chain lookup line_reader cursor_reply registry_text)
if ((${#targets[@]} == 0)); then
  targets=("${slowest_first[@]}")
  for corpus in fuzz/corpus/*/; do
    name=$(basename "$corpus")
    [[ " ${slowest_first[*]} " == *" $name "* ]] || targets+=("$name")
  done
fi

cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHANDOVER_FUZZ=ON -DHANDOVER_TESTS=OFF >/dev/null
cmake --build build/fuzz -j 6 --target fuzzers >/dev/null
cmake --preset native >/dev/null
cmake --build --preset native -j 6 --target handover cmd reg >/dev/null

rm -rf "$out"
mkdir -p "$out/work" "$out/logs" "$out/artifacts" "$out/new"
out=$(cd "$out" && pwd)

campaign() {
  local name=$1 options=(-runs="$runs" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048)
  [[ $name == chain ]] && options+=(-max_len=302)
  [[ -f fuzz/dict/$name.dict ]] && options+=(-dict="fuzz/dict/$name.dict")
  mkdir -p "$out/work/$name"
  local status=0
  HANDOVER_CHAIN_BIN=$PWD/build/native/bin "build/fuzz/bin/${name}_fuzzer" "${options[@]}" \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/$name-" \
    "$out/work/$name" "fuzz/corpus/$name" >"$out/logs/$name.log" 2>&1 || status=$?
  echo "$status" >"$out/logs/$name.status"
}

for name in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  campaign "$name" &
done
wait

# The new inputs: those the merge adds to a copy of the checked-in corpus.
for name in "${targets[@]}"; do
  mkdir -p "$out/new/$name"
  cp "fuzz/corpus/$name"/* "$out/new/$name/"
  HANDOVER_CHAIN_BIN=$PWD/build/native/bin "build/fuzz/bin/${name}_fuzzer" -merge=1 \
    "$out/new/$name" "$out/work/$name" >"$out/logs/$name.merge.log" 2>&1 || true
  for seed in "fuzz/corpus/$name"/*; do rm -f "$out/new/$name/$(basename "$seed")"; done
done

stat() { grep -o "$2: *[0-9]*" "$1" | tail -1 | grep -o '[0-9]*$' || echo "-"; }
# The RSS of the first status line at or past a tenth of the executions.
early_rss() {
  awk -v total="$2" '/^#[0-9]+\t/ && / rss: / {
      n = substr($1, 2) + 0
      if (n * 10 >= total) { sub(/.* rss: /, ""); sub(/Mb.*/, ""); print; exit } }' "$1"
}
printf '%-13s %12s %8s %6s %7s %14s %9s %5s  %s\n' target executions exec/s cov ft "rss early>end" "peak rss" new finding
for name in "${targets[@]}"; do
  log=$out/logs/$name.log
  # RSS from the status lines: at a tenth of the executions, and at the end.
  executions=$(stat "$log" number_of_executed_units)
  early=$(early_rss "$log" "$executions")
  late=$(grep -o ' rss: [0-9]*Mb' "$log" | tail -1 | grep -o '[0-9]*' || true)
  finding=none
  [[ $(cat "$out/logs/$name.status") == 0 ]] ||
    finding="FOUND: $(grep -o 'Test unit written to .*' "$log" | head -1 | sed 's/Test unit written to //')"
  printf '%-13s %12s %8s %6s %7s %14s %7sMB %5s  %s\n' "$name" "$executions" \
    "$(stat "$log" average_exec_per_sec)" "$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')" \
    "$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')" "${early:-?}>${late:-?}MB" \
    "$(stat "$log" peak_rss_mb)" "$(find "$out/new/$name" -type f | wc -l)" "$finding"
done

echo
echo "The product's line coverage by the checked-in and the new inputs:"
bench/fuzz_coverage.sh fuzz/corpus "$out/new"
