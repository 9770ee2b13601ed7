#!/bin/bash
# Fails unless the built package's tables (msiinfo export) say what Wine's
# msiexec can't show, each check beside the Windows Installer documentation
# page that gives the rule:
#   check_msi_tables.sh MSI
set -euo pipefail
export LC_ALL=C
msi=$1
failed=0
fail() { echo "$msi: $*" >&2; failed=1; }
# A table's rows, tab-separated, without the three lines of its header.
rows() { msiinfo export "$msi" "$1" | tail -n +4 | tr -d '\r'; }
# awk with bit(X, B): whether X has the bit of value B (mawk has no and()).
bits() { awk -F'\t' "function bit(x, b) { return int(x / b) % 2 } $1"; }
# The sequence number of action $2 in table $1, empty where it is not there.
sequence() { rows "$1" | awk -F'\t' -v action="$2" '$1 == action { print $3 }'; }

actions=$(rows CustomAction)
# "Custom Action In-Script Execution Options": with msidbCustomActionTypeNoImpersonate
# (2048) a deferred action "executes with no user impersonation. Runs in system
# context", LocalSystem in session 0. Neither handover.exe nor the setup tool may.
programs=$(awk -F'\t' 'tolower($3 $4) ~ /handover\.exe|knxsetup\.exe/ { print $1, $2 }' <<<"$actions")
[[ -n $programs ]] || fail "no custom action runs handover.exe"
ui_execute=$(sequence InstallUISequence ExecuteAction)
while read -r action type; do
  (( (type & 2048) == 0 )) || fail "$action (type $type) runs without impersonation"
  # "InstallUISequence Table": skipped at basic UI and none (/qn), so no program
  # starts where nobody may be signed in; "ExecuteAction Action": after it, the
  # execute sequence has ended, its files and values in place.
  ui=$(sequence InstallUISequence "$action")
  [[ -n $ui && $ui -gt $ui_execute ]] || fail "$action is not in the UI sequence after ExecuteAction"
  [[ -z $(sequence InstallExecuteSequence "$action") ]] || fail "$action is in the execute sequence"
done <<<"$programs"

# "Custom Action Return Processing Options": without msidbCustomActionTypeContinue
# (64) a failed action fails the installation, and "Rollback Installation"
# undoes the package's work. The launcher files are made in the script
# (1024), after the values and files, before InstallFinalize commits.
launcher=$(awk -F'\t' '$1 == "LauncherFiles" { print $2 }' <<<"$actions")
(( ${launcher:-0} & 1024 && !(${launcher:-0} & 64) )) || fail "LauncherFiles (type $launcher) is not deferred and checked"
at=$(sequence InstallExecuteSequence LauncherFiles)
[[ -n $at && $at -gt $(sequence InstallExecuteSequence WriteRegistryValues) &&
   $at -lt $(sequence InstallExecuteSequence InstallFinalize) ]] ||
  fail "LauncherFiles is not between WriteRegistryValues and InstallFinalize"

# "Error Table": the message of error 1722, a failed action, says what to do.
rows Error | grep -q $'^1722\t.*run this setup again' || fail "no message of its own for a failed action (1722)"

# "Upgrade Table", "FindRelatedProducts Action", "RemoveExistingProducts Action":
# an older version of this UpgradeCode is found and removed; a newer one is
# only detected (msidbUpgradeAttributesOnlyDetect, 2), and a launch condition
# refuses the installation then.
version=$(rows Property | awk -F'\t' '$1 == "ProductVersion" { print $2 }')
upgrades=$(rows Upgrade)
older=$(bits '$3 == "'"$version"'" && !bit($5, 2) && !bit($5, 512) { print $7 }' <<<"$upgrades")
newer=$(bits '$2 == "'"$version"'" && bit($5, 2) && !bit($5, 256) { print $7 }' <<<"$upgrades")
[[ -n $older ]] || fail "no Upgrade row removes a version below $version"
[[ -n $newer ]] && rows LaunchCondition | grep -q "^NOT $newer"$'\t' ||
  fail "no launch condition refuses a newer version"
find=$(sequence InstallExecuteSequence FindRelatedProducts)
[[ -n $find && $find -lt $(sequence InstallExecuteSequence LaunchConditions) &&
   -n $(sequence InstallExecuteSequence RemoveExistingProducts) ]] ||
  fail "FindRelatedProducts before LaunchConditions, and RemoveExistingProducts, are not both there"

# "UPGRADINGPRODUCTCODE Property": set while RemoveExistingProducts removes the
# older version. "RemoveFile Table": DirProperty names the folder, so the
# master is deleted only where that property is set: not by an upgrade.
master=$(rows RemoveFile | awk -F'\t' '$3 == "_EF95.LCF" { print $4 }')
setter=$(awk -F'\t' -v p="$master" '$3 == p { print $1 }' <<<"$actions")
rows InstallExecuteSequence | awk -F'\t' -v a="$setter" '$1 == a { print $2 }' |
  grep -q 'NOT UPGRADINGPRODUCTCODE' || fail "the master's folder ($master) is set at an upgrade too"

# "Component Table": a permanent component (msidbComponentAttributesPermanent,
# 16) is never removed, nor the folder its CreateFolder row keeps: the game's
# folder, where it was there before the package.
kept=$(rows CreateFolder | awk -F'\t' '$1 == "INSTALLFOLDER" { print $2 }')
rows Component | bits '$1 == "'"$kept"'" && bit($4, 16) && $5 ~ /EF_FOLDER_THERE/' | grep -q . ||
  fail "no permanent component keeps INSTALLFOLDER where it was there before"

exit $failed
