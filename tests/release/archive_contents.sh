#!/bin/bash
# The release archive of the version in CMakeLists.txt holds handover.exe and
# README.txt, in that order and nothing else; the README is Windows text
# titled with the version; handover.exe carries that version and the asInvoker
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
[[ $members == "handover.exe README.txt " ]] || fail "members: $members"
cmake -E tar xf "$archive"

[[ $(head -1 README.txt) == "# handover $version"$'\r' ]] || fail "README title: $(head -1 README.txt)"
[[ $(grep -c $'\r$' README.txt) == $(wc -l <README.txt) ]] || fail "README.txt has lines without CR LF"

resources=$(i686-w64-mingw32-windres -i handover.exe -O rc)
for expected in "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
    "VALUE \"OriginalFilename\", \"handover.exe\"" 'requestedExecutionLevel level=""asInvoker""'; do
  grep -qF "$expected" <<<"$resources" || fail "no $expected in handover.exe's resources"
done
echo "archive_contents.sh: handover-$version-win32.zip holds handover.exe $version and README.txt"
