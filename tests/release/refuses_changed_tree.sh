#!/bin/bash
# The release target refuses to package a tree whose tracked files differ from
# its last commit, and says why; the tree is put back as it was afterwards.
#   refuses_changed_tree.sh TREE   (a clone whose build/release is configured)
set -euo pipefail
tree=$(realpath "$1")
fail() { echo "refuses_changed_tree.sh: $*" >&2; exit 1; }

echo "a change not committed" >>"$tree/README.md"
trap 'git -C "$tree" checkout -q -- README.md' EXIT
if log=$(cmake --build "$tree/build/release" --target release 2>&1); then
  fail "the release was made from a changed tree"
fi
grep -q "release: refused, because tracked files have uncommitted changes" <<<"$log" ||
  fail "refused without saying why: $log"
grep -q "M README.md" <<<"$log" || fail "the changed file is not named: $log"
echo "refuses_changed_tree.sh: the release refuses a tree with uncommitted changes"
