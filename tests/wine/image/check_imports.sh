#!/bin/bash
# Fails unless EXE loads and starts on every 32-bit Windows from Windows 95 on,
# with nothing but its own code:
# - it imports from KERNEL32.dll alone (a fresh Windows 95 has no C runtime DLL);
# - no W function (the Windows 95 family exports them but does not implement them);
# - each function is exported by the KERNEL32.DLL of Windows 95
#   (windows95-kernel32-exports.txt) and is in the reviewed list EXPECTED, whose
#   releases are Windows 95 and NT 4.0 at the latest; the imports are exactly that list;
# - the PE header asks for Windows 4.0 at most;
# - no TLS directory and empty constructor lists: nothing runs before its entry point.
# SYMBOLS (EXE itself by default, or the debug file of a stripped EXE) gives the
# lists' addresses.
#   check_imports.sh OBJDUMP EXE EXPECTED [SYMBOLS]
set -euo pipefail
export LC_ALL=C  # one sort order, whatever the locale
objdump=$1 exe=$2 expected=$3 symbols=${4:-$2}
nm=${objdump%objdump}nm
here=$(dirname "$0")
source "$here/constructor_lists.sh"
failed=0
fail() { echo "$exe: $*" >&2; failed=1; }

dump=$("$objdump" -p "$exe")
# "DLL function" for each import, the DLL's name as the import table spells it.
imports=$(awk '/^\tDLL Name: / { dll = $3; next }
               dll != "" && /^\t[0-9a-f]+\t/ { print dll, $NF; next }
               /^$/ { dll = "" }' <<<"$dump" | sort)
[[ -n $imports ]] || fail "no imports found"

while read -r dll; do
  [[ ${dll^^} == KERNEL32.DLL ]] || fail "imports from $dll, which a fresh Windows 95 lacks"
done < <(cut -d' ' -f1 <<<"$imports" | sort -u)

functions=$(awk 'toupper($1) == "KERNEL32.DLL" { print $2 }' <<<"$imports")
win95=$(grep -v '^#' "$here/windows95-kernel32-exports.txt")
reviewed=$(grep -v '^#' "$expected")
while read -r function; do
  [[ -n $function ]] || continue
  [[ $function != *W ]] || fail "imports KERNEL32 $function, a W function, which the Windows 95 family does not implement"
  grep -qxF "$function" <<<"$win95" || fail "imports KERNEL32 $function, which Windows 95 lacks"
  grep -q "^$function " <<<"$reviewed" || fail "imports KERNEL32 $function, which the reviewed list lacks"
done <<<"$functions"
# The reviewed list itself: every function documented by Windows 95 and NT 4.0.
awk '!/^#/ && !($2 == "Windows" && $3 == "95" && $4 == "NT" && $5 ~ /^(3\.1|3\.5|3\.51|4\.0)$/) {
       print "reviewed list: " $1 " is not documented by Windows 95 and NT 4.0: " $0; bad = 1 }
     END { exit bad }' "$expected" >&2 || failed=1

for field in OSystem Subsystem; do
  major=$(awk -v f="Major${field}Version" '$1 == f { print $2 }' <<<"$dump")
  minor=$(awk -v f="Minor${field}Version" '$1 == f { print $2 }' <<<"$dump")
  (( major * 100 + minor <= 400 )) || fail "its PE header asks for ${field/OSystem/OS} version $major.$minor, above 4.0"
done

# Data directory entry 9: the TLS directory, whose callbacks run before the entry point.
tls=$(awk '$1 == "Entry" && $2 == "9" { print $4 }' <<<"$dump")
[[ ${tls:-00000000} == 00000000 ]] || fail "has a TLS directory (its callbacks run before the entry point)"

for list in ___CTOR_LIST__ ___DTOR_LIST__; do
  if ! words=$(constructor_list "$objdump" "$nm" "$exe" "$symbols" "$list"); then
    fail "no readable $list"
    continue
  fi
  entries=$(sed '1d;$d' <<<"$words" | grep -c . || true)
  (( entries == 0 )) || fail "its $list names $entries function(s) to run around the entry point, which nothing runs without a runtime: a global needs a constructor"
done

if ! difference=$(diff <(awk '{ print $1 }' <<<"$reviewed") <(printf '%s\n' "$functions")); then
  fail "imports differ from the reviewed list $expected (< listed, > imported):"$'\n'"$difference"
fi
[[ $failed == 0 ]] && echo "$exe: imports $(grep -c . <<<"$functions") functions, all from KERNEL32.dll and the reviewed list; no TLS directory, no constructors"
exit "$failed"
