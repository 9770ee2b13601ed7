# Sourced by the image checks. The linker puts two lists into .text, each a
# marker word 0xFFFFFFFF, the addresses of the functions to run before the
# entry point (constructors) or at the end, and a word 0: data, not code.
#   constructor_list OBJDUMP NM EXE SYMBOLS NAME
# prints the list NAME's address, then each entry, then the address after its
# end, in hexadecimal, one a line. SYMBOLS holds EXE's symbol table (EXE
# itself, or the debug file of a stripped EXE); EXE holds the bytes.
constructor_list() {
  local objdump=$1 nm=$2 exe=$3 symbols=$4 name=$5 start
  start=$("$nm" "$symbols" | awk -v name="$name" '$3 == name { print $1; exit }')
  [[ -n $start ]] || { echo "no symbol $name in $symbols" >&2; return 1; }
  echo "$start"
  # The list's words from its start on, as the bytes lie in EXE (little-endian).
  "$objdump" -s -j .text --start-address=0x$start --stop-address=$((16#$start + 256)) "$exe" |
    awk -v start=$((16#$start)) '
      /^ [0-9a-f]+ / { for (i = 2; i <= 5 && length($i) == 8; ++i) words[n++] = $i }
      END {
        if (words[0] != "ffffffff") { print "no list marker at " sprintf("%x", start) > "/dev/stderr"; exit 1 }
        for (i = 1; i < n; ++i) {
          w = words[i]
          if (w == "00000000") { printf "%08x\n", start + 4 * (i + 1); exit 0 }
          print substr(w, 7, 2) substr(w, 5, 2) substr(w, 3, 2) substr(w, 1, 2)
        }
        print "no end of the list at " sprintf("%x", start) > "/dev/stderr"; exit 1
      }'
}
