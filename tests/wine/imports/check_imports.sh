#!/bin/bash
# Fails unless EXE loads on every 32-bit Windows from Windows 95 on: it imports
# only from KERNEL32.dll and msvcrt.dll; each KERNEL32 function is exported by
# the KERNEL32.DLL of Windows 95 (windows95-kernel32-exports.txt) and by Wine's
# kernel32.dll, which stands for the NT family; no msvcrt function is newer than
# the runtime of Windows 98; the PE header asks for Windows 4.0 at most; and the
# imports are exactly the reviewed list EXPECTED ("DLL function" lines).
#   check_imports.sh OBJDUMP EXE EXPECTED WINE-KERNEL32
set -euo pipefail
export LC_ALL=C  # one sort order, whatever the locale
objdump=$1 exe=$2 expected=$3 wine_kernel32=$4
here=$(dirname "$0")
failed=0
fail() { echo "$exe: $*" >&2; failed=1; }

dump=$("$objdump" -p "$exe")
# "DLL function" for each import, the DLL's name as the import table spells it.
imports=$(awk '/^\tDLL Name: / { dll = $3; next }
               dll != "" && /^\t[0-9a-f]+\t/ { print dll, $NF; next }
               /^$/ { dll = "" }' <<<"$dump" | sort)
[[ -n $imports ]] || fail "no imports found"

while read -r dll; do
  case ${dll^^} in
    KERNEL32.DLL | MSVCRT.DLL) ;;
    *) fail "imports from $dll, which not every Windows has" ;;
  esac
done < <(cut -d' ' -f1 <<<"$imports" | sort -u)

win95=$(grep -v '^#' "$here/windows95-kernel32-exports.txt")
wine=$("$objdump" -p "$wine_kernel32" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
       awk '/^\t\[/ { print $NF }')
[[ -n $wine ]] || fail "no exports found in $wine_kernel32"
while read -r function; do
  grep -qxF "$function" <<<"$win95" || fail "imports KERNEL32 $function, which Windows 95 lacks"
  grep -qxF "$function" <<<"$wine" || fail "imports KERNEL32 $function, which the NT family (Wine's kernel32.dll) lacks"
done < <(awk 'toupper($1) == "KERNEL32.DLL" { print $2 }' <<<"$imports")

newer=$(grep -v '^#' "$here/msvcrt-newer-than-windows98.txt")
while read -r function; do
  if grep -qE -f <(printf '%s\n' "$newer") <<<"$function"; then
    fail "imports msvcrt $function, which the runtime of Windows 98 lacks"
  fi
done < <(awk 'toupper($1) == "MSVCRT.DLL" { print $2 }' <<<"$imports")

for field in OSystem Subsystem; do
  major=$(awk -v f="Major${field}Version" '$1 == f { print $2 }' <<<"$dump")
  minor=$(awk -v f="Minor${field}Version" '$1 == f { print $2 }' <<<"$dump")
  (( major * 100 + minor <= 400 )) || fail "its PE header asks for ${field/OSystem/OS} version $major.$minor, above 4.0"
done

if ! difference=$(diff <(grep -v '^#' "$expected") <(printf '%s\n' "$imports")); then
  fail "imports differ from the reviewed list $expected (< listed, > imported):"$'\n'"$difference"
fi
exit "$failed"
