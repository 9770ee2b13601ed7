#!/bin/bash
# The released handover.exe, as the archive holds it (stripped), runs the whole
# pass under Wine: the end-to-end cases for a set Windows version (the
# platform, the pass with Wine's cmd.exe and reg.exe, the missing-listing
# message), under each of the seven Windows versions Wine can report, each in
# a fresh prefix, with HANDOVER_EXE naming it.
#   whole_pass.sh WINE-RUN PREFIX RELEASE-DIR E2E-TESTS-EXE
set -euo pipefail
wine_run=$(realpath "$1") prefix=$(realpath -m "$2") release=$(realpath "$3") tests=$(realpath "$4")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$release"/handover-*-win32.zip)
# Wine's drive Z: is the root folder.
program=Z:${work//\//\\}\\handover.exe
for version in win95 win98 nt40 win2k winxp win7 win10; do
  if ! output=$(HANDOVER_EXE=$program "$wine_run" "$prefix" --fresh --version "$version" --console \
      "$tests" --gtest_filter='UnderTheSetVersion.*' 2>&1); then
    echo "$output" >&2
    echo "whole_pass.sh: the released handover.exe failed its pass under $version" >&2
    exit 1
  fi
  echo "whole_pass.sh: the released handover.exe passed under $version: $(grep -c '^\[       OK' <<<"$output") cases"
done
