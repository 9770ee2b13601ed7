#!/bin/bash
# Runs the command forms the tool uses through the stand-in interpreter and
# through Wine's cmd.exe, each on the same starting files in a folder of its
# own, and checks that both leave the same files, byte for byte.
#   compare_interpreters.sh NATIVE-BIN WINE-RUN PREFIX WINDOWS-BIN WORK-FOLDER
set -euo pipefail
native_bin=$1 wine_run=$2 prefix=$3 windows_bin=$4 work=$5

if [[ ! -x $native_bin/cmd || ! -x $native_bin/reg.exe || ! -x $native_bin/fake_setup ]]; then
  echo "compare_interpreters: no native stand-ins in $native_bin (build the native preset first)" >&2
  exit 1
fi
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
failures=0

source_key='"HKEY_LOCAL_MACHINE\SOFTWARE\Quelbrook Media\QM Games\Ironholder Warfare The Silver Ledger"'
launcher=(
  '/C if not exist _EF95.LCF echo RUN = . ef95.dat> _EF95.LCH'
  '/C if not exist _EF95.LCF echo.>> _EF95.LCH'
  '/C if not exist _EF95.LCF echo SKU1 = 4608  SOFTWARE\Kessmoor\Emberfall Windows 95 Edition>> _EF95.LCH'
  '/C if not exist _EF95.LCF echo SKU2 = 28160 SOFTWARE\Kessmoor\KNXAPI>> _EF95.LCH'
  '/C if not exist _EF95.LCF ren _EF95.LCH _EF95.LCF'
  '/C del EF95.LCF'
  '/C copy _EF95.LCF EF95.LCF'
  '/C start KNXSETUP.EXE'
)

# The command texts of one case: one per line in $work/<case>.commands.
commands() {
  local name=$1
  shift
  printf '%s\n' "$@" >"$work/$name.commands"
}

# The starting files of one case go into both folders through this.
put() { printf '%b' "$3" >"$work/$1/native/$2"; printf '%b' "$3" >"$work/$1/windows/$2"; }

run_case() {
  local name=$1 starts_setup=$2
  local native=$work/$name/native windows=$work/$name/windows
  cp "$native_bin/fake_setup" "$native/KNXSETUP.EXE"
  cp "$windows_bin/KNXSETUP.EXE" "$windows/KNXSETUP.EXE"
  local text
  while IFS= read -r text; do
    (cd "$native" && PATH=$native_bin:$PATH HANDOVER_REGISTRY=$work/$name/registry.reg \
      exec -a - "$native_bin/cmd" "$text") >/dev/null 2>&1 </dev/null || true
  done <"$work/$name.commands"
  (cd "$windows" && "$wine_run" "$prefix" "$windows_bin/run_commands.exe" \
    "Z:${work//\//\\}\\$name.commands" "Z:${windows_bin//\//\\}\\listing-reg") >/dev/null 2>&1 </dev/null
  if [[ $starts_setup == 1 ]]; then
    for _ in $(seq 300); do
      [[ -s $native/setup.log && -s $windows/setup.log ]] && break
      sleep 0.1
    done
    sleep 0.3
  fi
  rm -f "$native/KNXSETUP.EXE" "$windows/KNXSETUP.EXE"
  if diff -r "$native" "$windows" >"$work/$name.diff"; then
    echo "same files: $name"
  else
    echo "DIFFERENT FILES: $name"
    cat "$work/$name.diff"
    for file in "$native"/* "$windows"/*; do [[ -f $file ]] && { echo "--- $file"; od -c "$file" | head -20; }; done
    failures=$((failures + 1))
  fi
}

new_case() { mkdir -p "$work/$1/native" "$work/$1/windows"; }

new_case launcher_first_run
commands launcher_first_run "${launcher[@]}"
run_case launcher_first_run 1

new_case launcher_master_present
put launcher_master_present _EF95.LCF 'RUN = . edited.dat\r\n'
put launcher_master_present EF95.LCF 'stale\r\n'
put launcher_master_present _EF95.LCH 'left over\r\n'
commands launcher_master_present "${launcher[@]}"
run_case launcher_master_present 1

new_case launcher_leftover_build
put launcher_leftover_build _EF95.LCH 'left over from an interrupted run\r\n'
commands launcher_leftover_build "${launcher[@]}"
run_case launcher_leftover_build 1

new_case query_redirection
commands query_redirection \
  "/C reg.exe add $source_key /v ef_folder /t REG_SZ /d \"C:\\Games\\Iron Holder\" /f >nul" \
  "/C reg.exe query $source_key /v ef_folder >tsl_temp.txt" \
  '/C echo kept >kept.txt'
run_case query_redirection 0

new_case query_then_delete
commands query_then_delete \
  "/C reg.exe query $source_key /v ef_folder >tsl_temp.txt" \
  '/C del tsl_temp.txt >nul' \
  '/C del tsl_temp.txt >nul'
run_case query_then_delete 0

new_case guards
put guards guard.txt 'here\r\n'
commands guards \
  '/C if not exist guard.txt echo never> guarded.txt' \
  '/C if not exist guard.txt echo.>> guarded.txt' \
  '/C if not exist missing.txt echo  two  blanks> written.txt' \
  '/C if not exist missing.txt echo.>>written.txt'
run_case guards 0

new_case failures
put failures source.txt 'source\r\n'
put failures target.txt 'target\r\n'
commands failures \
  '/C ren missing.txt other.txt' \
  '/C ren source.txt target.txt' \
  '/C del missing.txt' \
  '/C copy missing.txt copied.txt' \
  '/C copy source.txt fresh.txt'
run_case failures 0

# A read-only file (no write permission, as Wine keeps the attribute): del
# refuses it and it stays.
new_case read_only_delete
put read_only_delete locked.txt 'kept\r\n'
chmod a-w "$work/read_only_delete/native/locked.txt" "$work/read_only_delete/windows/locked.txt"
commands read_only_delete '/C del locked.txt' '/C del locked.txt >nul'
run_case read_only_delete 0

if [[ $failures -gt 0 ]]; then
  echo "$failures case(s) left different files" >&2
  exit 1
fi
rm -rf "$work"
