#!/bin/bash
# The product's line coverage reached by fuzz corpora: every fuzzer of a
# checkout, built for source coverage (clang, llvm-profdata, llvm-cov), runs
# each input of its corpus folders once; the chain fuzzer's passes run that
# build's own handover, whose counts are taken too. Prints a table of the
# product's files (handover/ and platform/ outside platform/posix/), the
# total, and the POSIX layer's total apart.
#
# Usage: bench/fuzz_coverage.sh [-s checkout] [-b build folder] CORPUS_ROOT...
#   Each CORPUS_ROOT holds one folder per target (its name without
#   "_fuzzer"); a target's inputs are taken from all of them. Defaults:
#   the checkout this script is in, build/fuzz-coverage, fuzz/corpus.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=
while getopts s:b: option; do
  case $option in
    s) source_dir=$(cd "$OPTARG" && pwd) ;;
    b) build=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
roots=()
for root in "${@:-$source_dir/fuzz/corpus}"; do roots+=("$(cd "$root" && pwd)"); done
build=$(mkdir -p "${build:-$source_dir/build/fuzz-coverage}" && cd "${build:-$source_dir/build/fuzz-coverage}" && pwd)

flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S "$source_dir" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHANDOVER_FUZZ=ON -DHANDOVER_TESTS=OFF -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$build" -j 6 --target fuzzers >/dev/null
# Older checkouts list the programs apart from their fuzzers.
cmake --build "$build" -j 6 --target handover cmd reg >/dev/null

profiles=$build/profiles
rm -rf "$profiles"
mkdir -p "$profiles"
objects=()
for fuzzer in "$build"/bin/*_fuzzer; do
  name=$(basename "$fuzzer" _fuzzer)
  inputs=()
  for root in "${roots[@]}"; do [[ -d $root/$name ]] && inputs+=("$root/$name"); done
  objects+=(-object "$fuzzer")
  ((${#inputs[@]})) || continue
  LLVM_PROFILE_FILE="$profiles/$name-%p.profraw" HANDOVER_CHAIN_BIN=$build/bin \
    "$fuzzer" -runs=0 "${inputs[@]}" >"$profiles/$name.log" 2>&1 ||
    echo "fuzz_coverage.sh: $name failed on its corpus, see $profiles/$name.log" >&2
done
llvm-profdata merge -sparse "$profiles"/*.profraw -o "$profiles/merged.profdata"
cd "$source_dir"
product=$(ls handover/*.cpp platform/*.cpp platform/*.h)
llvm-cov report "$build/bin/handover" "${objects[@]}" -instr-profile "$profiles/merged.profdata" \
  $product | sed 's/ \{2,\}/  /g' | cut -c1-120
echo "platform/posix/:"
llvm-cov report "$build/bin/handover" "${objects[@]}" -instr-profile "$profiles/merged.profdata" \
  platform/posix/*.cpp platform/posix/*.h | tail -1 | sed 's/ \{2,\}/  /g'
