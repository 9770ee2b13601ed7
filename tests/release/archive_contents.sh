#!/bin/bash
# The release archive of the version in CMakeLists.txt holds handover.exe,
# README.txt, LICENSE.txt, the repository's NSIS include and example
# installer and its WiX source and build script, in that order and nothing
# else. README.txt is
# Windows text titled with the version, for users: no link (the archive holds
# nothing to link to), no developer command, and the full tables of exit
# codes and of the tool's lines; LICENSE.txt is the repository's LICENSE.
# handover.exe carries that version and the asInvoker
# manifest in its resources. (tools/test checks its imports, as for every build.)
#   archive_contents.sh RELEASE-DIR SOURCE-DIR
set -euo pipefail
release=$(realpath "$1") source=$(realpath "$2")
fail() { echo "archive_contents.sh: $*" >&2; exit 1; }

version=$(sed -n 's/^project(handover VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
[[ -n $version ]] || fail "no version in CMakeLists.txt"
archive=$release/handover-$version-win32.zip
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
members=$(cmake -E tar tf "$archive" | tr '\n' ' ')
[[ $members == "handover.exe README.txt LICENSE.txt handover.nsh example.nsi handover.wxs build-msi " ]] ||
  fail "members: $members"
cmake -E tar xf "$archive"
for file in nsis/handover.nsh nsis/example.nsi msi/handover.wxs msi/build-msi; do
  cmp -s "${file#*/}" "$source/installers/$file" || fail "${file#*/} is not the repository's installers/$file"
done
[[ -x build-msi ]] || fail "build-msi is not executable"

[[ $(head -1 README.txt) == "# handover $version"$'\r' ]] || fail "README title: $(head -1 README.txt)"
for text in README.txt LICENSE.txt; do
  [[ $(grep -c $'\r$' $text) == $(wc -l <$text) ]] || fail "$text has lines without CR LF"
done
tr -d '\r' <LICENSE.txt | cmp -s - "$source/LICENSE" || fail "LICENSE.txt is not the repository's LICENSE"
readme=$(tr -d '\r' <README.txt)
! grep -nE '\]\(|docs/' <<<"$readme" || fail "README.txt links to what the archive doesn't hold"
! grep -nE 'tools/(demo|test)|cmake |ctest|git |apt-get' <<<"$readme" || fail "README.txt shows a developer command"
# The full tables of docs/exit-codes-and-lines.md, found by their first
# column's heading, stand in README.txt as they are there.
table() { awk -v head="| $1 |" 'index($0, head) == 1 { on = 1 } on && !/^\|/ { exit } on'; }
tables=$source/docs/exit-codes-and-lines.md
for head in "Exit code" "The line"; do
  [[ -n $(table "$head" <"$tables") ]] || fail "docs/exit-codes-and-lines.md has no table headed \"$head\""
  [[ $(table "$head" <<<"$readme") == "$(table "$head" <"$tables")" ]] ||
    fail "README.txt's table headed \"$head\" is not docs/exit-codes-and-lines.md's"
done

resources=$(i686-w64-mingw32-windres -i handover.exe -O rc)
for expected in "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
    "VALUE \"OriginalFilename\", \"handover.exe\"" 'requestedExecutionLevel level=""asInvoker""'; do
  grep -qF "$expected" <<<"$resources" || fail "no $expected in handover.exe's resources"
done
echo "archive_contents.sh: handover-$version-win32.zip holds handover.exe $version, README.txt, LICENSE.txt, handover.nsh, example.nsi, handover.wxs and build-msi"
