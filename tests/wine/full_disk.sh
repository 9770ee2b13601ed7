#!/bin/bash
# The full-disk passes under Wine, in a folder on a small tmpfs mounted here:
#   full_disk.sh WINE_RUN PREFIX WINE_E2E_TESTS
# Where mount is refused the test is skipped (exit code 77), unless
# HANDOVER_REQUIRE_CHECKS=1 (CI) makes that a failure.
set -euo pipefail
wine_run=$1 prefix=$2 tests=$3

# 1 MB beside the two copies of the setup tool the test puts there, whose
# size depends on the build.
setup_kb=$(( $(stat -c %s "$(dirname "$tests")/KNXSETUP.EXE") / 1024 + 1 ))
disk=$(mktemp -d /tmp/handover-full-disk.XXXXXX)
if ! mount -t tmpfs -o size=$((1024 + 2 * setup_kb))k tmpfs "$disk" 2>/dev/null; then
  rmdir "$disk"
  if [[ ${HANDOVER_REQUIRE_CHECKS:-0} == 1 ]]; then
    echo "full_disk.sh: mount refused, but the full-disk test is required" >&2
    exit 1
  fi
  echo "full_disk.sh: SKIPPED: mount refused (the full-disk test needs root and a mountable tmpfs)"
  exit 77
fi
trap 'umount -l "$disk"; rmdir "$disk"' EXIT

HANDOVER_FULL_DISK="Z:${disk//\//\\}" "$wine_run" "$prefix" --fresh --console "$tests" \
  --gtest_filter='FullDiskUnderWine.*'
