#!/bin/bash
# The package that BUILD-MSI (installers/msi/build-msi, or the release's
# msi/build-msi) makes around HANDOVER-EXE and the stand-in setup tool
# SETUP-EXE, installed as an installer author would, from a shell:
# `wine msiexec /i PACKAGE /qn /l*v LOG`, then removed with `wine msiexec /x`,
# in a fresh prefix (64-bit with --win64) on a virtual X display. Once with
# Wine's reg.exe and once with the tests' listing tool (LISTING-TOOL-DIR)
# first on WINEPATH, each with the recorded folder there before the
# installation and made by it; and once with no folder recorded. Each case
# reads back the four values in the 32-bit view, the three files, the setup
# tool's start, msiexec's exit codes and log, and that the removal leaves none
# of them. Skipped (77) where wixl or msibuild is missing, unless
# HANDOVER_REQUIRE_WINDOWS=1.
#   msi_install.sh WINE-RUN PREFIX BUILD-MSI HANDOVER-EXE SETUP-EXE LISTING-TOOL-DIR [--win64]
set -euo pipefail

# Wine's drive Z: is the root folder.
windows_path() { local path; path=$(realpath "$1"); echo "Z:${path//\//\\}"; }

if [[ $1 != --in-prefix ]]; then
  wine_run=$1 prefix=$2 build_msi=$3 handover=$4 setup=$5 listing=$6
  shift 6
  for tool in wixl msibuild; do
    if ! command -v $tool >/dev/null; then
      echo "msi_install.sh: $tool is missing (apt-get install wixl msitools)" >&2
      [[ ${HANDOVER_REQUIRE_WINDOWS:-0} == 1 ]] && exit 1
      exit 77
    fi
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  "$build_msi" "$handover" "$setup" "$work/handover.msi"
  status=0
  "$wine_run" "$prefix" --fresh "$@" --display --script "$(realpath "$0")" --in-prefix \
    "$(windows_path "$work/handover.msi")" "$(windows_path "$listing")" || status=$?
  exit $status
fi

# In the fresh prefix, its server running on the display.
package=$2 listing=$3
source_key='HKLM\SOFTWARE\Quelbrook Media\QM Games\Ironholder Warfare The Silver Ledger'
vendor_key='HKLM\SOFTWARE\Kessmoor'
edition_key='HKLM\SOFTWARE\Kessmoor\Emberfall Windows 95 Edition'
folder='C:\Games\Ironholder\'
game=$WINEPREFIX/drive_c/Games/Ironholder
log=$WINEPREFIX/drive_c/msiexec.log
launcher=$'RUN = . ef95.dat\r\n\r\nSKU1 = 4608  SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition\r\nSKU2 = 28160 SOFTWARE\\Kessmoor\\KNXAPI\r\n'
win64=0
[[ -d $WINEPREFIX/drive_c/windows/syswow64 ]] && win64=1
failures=0

# The values of `key` in the registry view `view` (32 or 64), one line each, sorted.
values() { wine reg query "$1" "/reg:$2" 2>/dev/null | tr -d '\r' | grep '^    ' | sort; }

# msiexec with `verb` (/i or /x) on the package, its log in `log`, with
# `environment` added; msiexec's exit code, of which Wine passes on the low 8 bits.
msiexec() {
  local verb=$1
  shift
  rm -f "$log"
  local status=0
  env "$@" wine msiexec "$verb" "$package" /qn /l*v 'C:\msiexec.log' >&2 || status=$?
  echo $status
}

fail() { echo "  FAILED: $*"; failures=$((failures + 1)); }

# install_case NAME REGISTRY-TOOL FOLDER STRINGS: REGISTRY-TOOL wines or
# listing; FOLDER there (before the installation) or made (by it); STRINGS
# yes when FolderPath and InstallPath are to be there.
install_case() {
  local name=$1 tool=$2 there=$3 strings=$4 started=$SECONDS environment=()
  echo "case $name"
  wine reg add "$source_key" /v ef_folder /d "$folder" /f /reg:32 >/dev/null 2>&1
  [[ $there == made ]] || mkdir -p "$game"
  [[ $tool == wines ]] || environment=("WINEPATH=$listing")

  local status
  status=$(msiexec /i "${environment[@]}")
  [[ $status == 0 ]] || fail "msiexec /i ended with $status: $(cat "$log")"
  grep -qxF "Property(S): INSTALLFOLDER = $folder" "$log" || fail "the log names another INSTALLFOLDER"
  grep -qE '^Action ended .*: Handover\. Return value 1\.$' "$log" || fail "the log shows no Handover action"

  local waited
  for ((waited = 0; waited < 200; ++waited)); do
    [[ -s $game/setup.log ]] && break
    sleep 0.1
  done
  [[ $(cat "$game/setup.log" 2>/dev/null) == started ]] || fail "the setup tool was not started once"
  local file
  for file in _EF95.LCF EF95.LCF; do
    [[ $(cat "$game/$file" 2>/dev/null; echo .) == "$launcher." ]] || fail "$file is not the launcher file"
  done
  [[ -f $game/_EF95.LCK && ! -s $game/_EF95.LCK ]] || fail "_EF95.LCK is not there, empty"
  [[ ! -e $game/tsl_temp.txt && ! -e $game/_EF95.LCH ]] || fail "tsl_temp.txt or _EF95.LCH is left"

  local expected=""
  [[ $strings == no ]] || expected+="    FolderPath    REG_SZ    $folder
    InstallPath    REG_SZ    $folder\\EF95.EXE
"
  expected+="    ShardlineInstalled    REG_DWORD    0x1
    VexwallInstalled    REG_DWORD    0x1"
  local found
  found=$(values "$edition_key" 32)
  [[ $found == "$(sort <<<"$expected")" ]] || fail "the 32-bit view holds"$'\n'"$found"
  if [[ $win64 == 1 ]]; then
    [[ -z $(values "$edition_key" 64) ]] || fail "the 64-bit view holds values"
  fi

  status=$(msiexec /x)
  [[ $status == 0 ]] || fail "msiexec /x ended with $status: $(cat "$log")"
  wine reg query "$vendor_key" /reg:32 >/dev/null 2>&1 && fail "$vendor_key is left: $(values "$edition_key" 32)"
  local left
  left=$(ls -A "$game" 2>/dev/null || true)
  [[ $left == setup.log ]] || fail "the game folder holds: $left"

  rm -rf "$game"
  wine reg delete "$source_key" /f /reg:32 >/dev/null 2>&1 || true
  echo "  $((SECONDS - started)) s"
}

install_case WinesRegFolderThere wines there yes
install_case ListingToolFolderThere listing there yes
# The package writes the strings only where the folder was there before it:
# Wine's reg.exe ends the pass with 40 and leaves them unwritten, the listing
# tool lets the pass write them (0).
install_case WinesRegFolderMadeByThePackage wines made no
install_case ListingToolFolderMadeByThePackage listing made yes

echo "case NoRecordedFolder"
started=$SECONDS
# The launch condition ends the installation: ERROR_INSTALL_FAILURE, 1603.
status=$(msiexec /i)
[[ $status == $((1603 & 255)) ]] || fail "msiexec /i ended with $status, not 1603"
wine reg query "$vendor_key" /reg:32 >/dev/null 2>&1 && fail "$vendor_key was made"
[[ -z $(ls -A "$WINEPREFIX/drive_c/Games" 2>/dev/null) && ! -e $WINEPREFIX/drive_c/Emberfall ]] ||
  fail "a folder was made"
echo "  $((SECONDS - started)) s"

[[ $failures == 0 ]] || { echo "msi_install.sh: $failures failed"; exit 1; }
echo "msi_install.sh: every case passed"
