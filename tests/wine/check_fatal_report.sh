#!/bin/bash
# The fatal report of the Windows build: exit code 5, the same addresses on
# every run, each address (an offset from the image's load address) inside the
# image, and each maps back to the function that made the call, with addr2line
# at image base + offset.
#   check_fatal_report.sh WINE-RUN PREFIX PROGRAM ADDR2LINE OBJDUMP
set -euo pipefail
wine_run=$1 prefix=$2 program=$3 addr2line=$4 objdump=$5

run() {
  local status=0
  "$wine_run" "$prefix" "$program" 5 || status=$?
  [[ $status == 5 ]] || { echo "exit code $status, not 5" >&2; exit 1; }
}
first=$(run)
second=$(run)
echo "$first"
[[ $first == "$second" ]] || { echo "the addresses differ between runs:"$'\n'"$second" >&2; exit 1; }

mapfile -t lines < <(printf '%s\n' "$first" | tr -d '\r')
[[ ${lines[0]} =~ ^Runtime\ error\ 5\ at\ 0x([0-9A-F]{8})$ ]] || { echo "bad first line: ${lines[0]}" >&2; exit 1; }
[[ ${lines[1]} == "  0x${BASH_REMATCH[1]}" ]] || { echo "second line is not the failing step: ${lines[1]}" >&2; exit 1; }

base=$("$objdump" -p "$program" | awk '$1 == "ImageBase" { print $2 }')
size=$("$objdump" -p "$program" | awk '$1 == "SizeOfImage" { print $2 }')
# The walk ends where the callers leave the image (the system's DLLs lie above it).
for line in "${lines[@]:1}"; do
  [[ -z $line ]] && break
  (( 16#${line#  0x} < 16#$size )) || { echo "${line#  } lies outside the image (size 0x$size)" >&2; exit 1; }
done
expected=(FailingStep Stage main)
for i in 0 1 2; do
  line=${lines[$((i + 1))]}
  address=$(printf '0x%X' $((16#$base + 16#${line#  0x})))
  function=$("$addr2line" -f -C -e "$program" "$address" | head -1)
  echo "${line#  } -> $address -> $function"
  [[ $function == *"${expected[$i]}"* ]] || { echo "expected ${expected[$i]}" >&2; exit 1; }
done
