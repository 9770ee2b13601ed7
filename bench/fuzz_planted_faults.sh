#!/bin/bash
# How fast the fuzzers catch a planted fault: each fault below goes into its
# own copy of this checkout, whose fuzz build runs the one target meant to
# catch it from the checked-in seeds (or, with "empty", from no input at all,
# which shows what fuzzing finds beyond the seeds), at most six at once.
# Prints the target and the seconds it took, or MISSED after the time limit.
#
# Usage: bench/fuzz_planted_faults.sh [seconds per fault, default 120] [seeds|empty] [work folder]
set -euo pipefail
cd "$(dirname "$0")/.."
limit=${1:-120}
start_from=${2:-seeds}
work=$(mkdir -p "${3:-build/planted}" && cd "${3:-build/planted}" && pwd)

# name | target | file | the line's text | what it becomes
faults=(
  "append_read_as_truncate|cmd_parser|standins/cmd/command_line.cpp|command.output = append ? Output::Append : Output::Truncate;|command.output = Output::Truncate;"
  "repeated_switch_accepted|reg_args|standins/reg/command_line.cpp|if (given[which].given) {|if (given[which].given \&\& false) {"
  "cursor_limit_32768|cursor_reply|platform/posix/console_model.cpp|if (value > 32767) return false;|if (value > 32768) return false;"
  "backspace_at_column_1|console|platform/console_screen.cpp|if (ConsoleState.cursorColumn > ConsoleState.areaLeft) --ConsoleState.cursorColumn;|--ConsoleState.cursorColumn;"
  "line_cap_9|lookup|handover/install_folder.cpp|} while (QueryLineCount < kQueryLineSlots &&|} while (QueryLineCount < kQueryLineSlots - 1 \&\&"
  "trailing_backslashes_kept_single|chain|handover/edition_registration.cpp|ReadFolderEnd(folder, ansiPage).backslashes, kFolderSuffix);|0, kFolderSuffix);"
)

escape() { printf '%s' "$1" | sed 's/[][\.*^$/]/\\&/g'; }

for fault in "${faults[@]}"; do
  IFS='|' read -r name target file from to <<<"$fault"
  tree=$work/$name
  rm -rf "$tree"
  mkdir -p "$tree/source"
  git ls-files -z | xargs -0 cp --parents -t "$tree/source"
  sed -i "s/$(escape "$from")/$to/" "$tree/source/$file"
  if cmp -s "$file" "$tree/source/$file"; then
    echo "fuzz_planted_faults.sh: $name: the line is not in $file any more" >&2
    exit 1
  fi
  cmake -S "$tree/source" -B "$tree/build" -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHANDOVER_FUZZ=ON -DHANDOVER_TESTS=OFF >/dev/null
  cmake --build "$tree/build" -j 6 --target "${target}_fuzzer" handover cmd reg >/dev/null
done

run() {
  local name=$1 target=$2 tree=$work/$1 start status=0
  rm -rf "$tree/corpus"
  mkdir -p "$tree/corpus"
  [[ $start_from == empty ]] || cp "fuzz/corpus/$target"/* "$tree/corpus/"
  local options=(-max_total_time="$limit" -max_len=4096)
  [[ $target == chain ]] && options=(-max_total_time="$limit" -max_len=302)
  [[ -f fuzz/dict/$target.dict ]] && options+=(-dict="fuzz/dict/$target.dict")
  start=$(date +%s.%N)
  "$tree/build/bin/${target}_fuzzer" "${options[@]}" -artifact_prefix="$tree/" "$tree/corpus" \
    >"$tree/fuzz.log" 2>&1 || status=$?
  local seconds runs
  seconds=$(echo "$(date +%s.%N) - $start" | bc)
  runs=$(grep -o '^#[0-9]*' "$tree/fuzz.log" | tail -1 | tr -d '#' || true)
  if ((status != 0)); then
    printf '%-34s %-13s caught in %6.1f s, after about %s runs\n' "$name" "$target" "$seconds" "${runs:-0}"
  else
    printf '%-34s %-13s MISSED in %s s\n' "$name" "$target" "$limit"
  fi
}

for fault in "${faults[@]}"; do
  IFS='|' read -r name target _ <<<"$fault"
  while (($(jobs -rp | wc -l) >= 6)); do wait -n || true; done
  run "$name" "$target" &
done
wait
