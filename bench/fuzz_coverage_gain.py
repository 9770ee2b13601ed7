#!/usr/bin/env python3
"""Picks, from a folder of new fuzz inputs, those that reach lines or branches
of the project's code (handover/, platform/ and standins/) that the target's
checked-in corpus does not, one by one, each only if it still adds some, and
copies them into fuzz/corpus/<target>/ as campaign-<hash>.

It runs the coverage build of bench/fuzz_coverage.sh (build it first by
running that script) on one input at a time.

Usage: bench/fuzz_coverage_gain.py TARGET NEW_FOLDER [coverage build, default build/fuzz-coverage]
"""
import glob
import hashlib
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent


def project_sources():
    patterns = ["handover/*.cpp", "platform/*.cpp", "platform/*.h", "platform/posix/*.cpp",
                "platform/posix/*.h", "standins/*/*.cpp", "standins/*/*.h"]
    return sorted(path for pattern in patterns for path in glob.glob(str(ROOT / pattern)))


def reached(build, target, inputs):
    """The (file, line) and (file, line, branch) of our code reached by running `inputs` once."""
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, LLVM_PROFILE_FILE=f"{work}/%p.profraw", HANDOVER_CHAIN_BIN=f"{build}/bin")
        subprocess.run([f"{build}/bin/{target}_fuzzer", "-runs=0", *map(str, inputs)], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        subprocess.run(["llvm-profdata", "merge", "-sparse", *glob.glob(f"{work}/*.profraw"),
                        "-o", f"{work}/all.profdata"], check=True)
        lcov = subprocess.run(["llvm-cov", "export", "-format=lcov", f"{build}/bin/handover",
                               "-object", f"{build}/bin/{target}_fuzzer",
                               f"-instr-profile={work}/all.profdata", *project_sources()],
                              capture_output=True, text=True, check=True).stdout
    points = set()
    source = ""
    for line in lcov.splitlines():
        if line.startswith("SF:"):
            source = line[3:]
        elif line.startswith("DA:"):
            number, count = line[3:].split(",")[:2]
            if int(count) > 0:
                points.add((source, number))
        elif line.startswith("BRDA:"):
            number, block, branch, taken = line[5:].split(",")
            if taken not in ("-", "0"):
                points.add((source, number, block, branch))
    return points


def main():
    target, new = sys.argv[1], pathlib.Path(sys.argv[2])
    build = pathlib.Path(sys.argv[3] if len(sys.argv) > 3 else ROOT / "build/fuzz-coverage").resolve()
    corpus = ROOT / "fuzz/corpus" / target
    have = reached(build, target, [corpus])
    added = 0
    for path in sorted(new.iterdir(), key=lambda p: p.stat().st_size):
        gain = reached(build, target, [path]) - have
        if not gain:
            continue
        have |= gain
        name = "campaign-" + hashlib.sha1(path.read_bytes()).hexdigest()[:12]
        shutil.copyfile(path, corpus / name)
        added += 1
        print(f"{target}: {name} adds {len(gain)} lines or branches")
    print(f"{target}: {added} inputs added to {corpus}")


if __name__ == "__main__":
    main()
