#!/bin/bash
# Fails unless the code in EXE's .text holds only instructions of the 80386's
# integer set (i386-integer-instructions.txt), so that it runs on every
# processor that Windows 95 ran on. The constructor lists, data that the
# linker places in .text, are left out by their addresses, which SYMBOLS (EXE
# itself by default, or the debug file of a stripped EXE) gives.
#   check_instructions.sh OBJDUMP EXE [SYMBOLS]
set -euo pipefail
export LC_ALL=C
objdump=$1 exe=$2 symbols=${3:-$2}
nm=${objdump%objdump}nm
here=$(dirname "$0")
source "$here/constructor_lists.sh"

read -r text_start text_size < <("$objdump" -h "$exe" | awk '$2 == ".text" { print $4, $3 }')
[[ -n ${text_start:-} ]] || { echo "$exe: no .text section" >&2; exit 1; }
text_end=$(printf '%08x' $((16#$text_start + 16#$text_size)))

# The code: .text less the two lists, as "start stop" ranges in address order.
data=()
for list in ___CTOR_LIST__ ___DTOR_LIST__; do
  words=$(constructor_list "$objdump" "$nm" "$exe" "$symbols" "$list") || { echo "$exe: no readable $list" >&2; exit 1; }
  data+=("$(head -1 <<<"$words") $(tail -1 <<<"$words")")
done
# Addresses of 8 hexadecimal digits compare as strings.
ranges=$(printf '%s\n' "${data[@]}" | sort | awk -v start="$text_start" -v end="$text_end" '
  { if ($1 > start) print start, $1; start = $2 }
  END { if (start < end) print start, end }')

findings=$(while read -r start stop; do
  "$objdump" -d -M intel -j .text --start-address=0x$start --stop-address=0x$stop "$exe"
done <<<"$ranges" | awk -F'\t' -v allowed="$here/i386-integer-instructions.txt" '
  BEGIN {
    while ((getline line < allowed) > 0) if (line !~ /^#/ && line != "") ok[line] = 1
    split("rep repz repnz repe repne lock data16 addr16 cs ds es fs gs ss", list, " ")
    for (i in list) prefix[list[i]] = 1
  }
  # Instruction lines: "  address:<TAB>bytes<TAB>text"; continuation lines carry bytes alone.
  NF >= 3 && $1 ~ /^ *[0-9a-f]+:$/ {
    ++count
    n = split($3, word, " ")
    i = 1
    while (i < n && word[i] in prefix) ++i
    mnemonic = word[i]
    operands = ""
    for (j = i + 1; j <= n; ++j) operands = operands " " word[j]
    why = ""
    if (!(mnemonic in ok)) why = "not an 80386 integer instruction"
    else if (operands ~ /(^|[^a-z])([xyz]?mm[0-9]+|st(\([0-7]\))?)([^a-z0-9]|$)/) why = "an MMX, SSE or x87 register"
    else if (mnemonic == "nop" && operands != "") why = "the multi-byte NOP of the Pentium Pro"
    if (why != "") { sub(/^ +/, "", $1); print $1 " " $3 "  (" why ")" }
  }
  END { print "#count " count + 0 }')
count=$(sed -n 's/^#count //p' <<<"$findings")
findings=$(grep -v '^#count ' <<<"$findings" || true)
if [[ -n $findings ]]; then
  echo "$exe: $(grep -c . <<<"$findings") of its $count instructions are outside the 80386's integer set:" >&2
  head -40 <<<"$findings" >&2
  exit 1
fi
(( count > 0 )) || { echo "$exe: no instructions found in .text" >&2; exit 1; }
echo "$exe: all $count instructions in its $((16#$text_size)) bytes of .text are of the 80386's integer set"
