#!/usr/bin/env python3
"""Wall time of a whole pass beside the sum of its commands run alone.

Runs the native handover on a pseudo-terminal (answering the terminal's cursor
query as a terminal would) in a scratch folder with the stand-in interpreter
and registry tool, then runs the same command texts straight through the
stand-in interpreter. Goal: the tool itself adds under 5%.

Usage: bench/pass_overhead.py [build/native/bin] [runs]
"""
import os
import pty
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BIN = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/native/bin")
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 50
SOURCE_KEY = r"HKEY_LOCAL_MACHINE\SOFTWARE\Quelbrook Media\QM Games\Ironholder Warfare The Silver Ledger"
EDITION = r'reg.exe add "HKEY_LOCAL_MACHINE\SOFTWARE\Kessmoor\Emberfall Windows 95 Edition" /v '
FOLDER = "C:\\Games\\Ironholder"
COMMANDS = [
    '/C reg.exe query "' + SOURCE_KEY + '" /v ef_folder >tsl_temp.txt',
    "/C del tsl_temp.txt >nul",
    "/C " + EDITION + 'FolderPath /t REG_SZ /d "' + FOLDER + '" /f',
    "/C " + EDITION + 'InstallPath /t REG_SZ /d "' + FOLDER + '\\EF95.EXE" /f',
    "/C " + EDITION + "ShardlineInstalled /t REG_DWORD /d 0x1 /f",
    "/C " + EDITION + "VexwallInstalled /t REG_DWORD /d 0x1 /f",
    "/C if not exist _EF95.LCF echo RUN = . ef95.dat> _EF95.LCH",
    "/C if not exist _EF95.LCF echo.>> _EF95.LCH",
    "/C if not exist _EF95.LCF echo SKU1 = 4608  SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition>> _EF95.LCH",
    "/C if not exist _EF95.LCF echo SKU2 = 28160 SOFTWARE\\Kessmoor\\KNXAPI>> _EF95.LCH",
    "/C if not exist _EF95.LCF ren _EF95.LCH _EF95.LCF",
    "/C del EF95.LCF",
    "/C copy _EF95.LCF EF95.LCF",
    "/C start KNXSETUP.EXE",
]


def run_on_terminal(argv, cwd, env):
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execve(argv[0], argv, env)
    while True:
        try:
            data = os.read(master, 4096)
        except OSError:
            break
        if not data:
            break
        if b"\x1b[6n" in data:
            os.write(master, b"\x1b[1;1R")
    os.close(master)
    return os.waitpid(pid, 0)[1]


def median_times(actions):
    """Runs the actions in turn, RUNS rounds, so load changes hit them alike."""
    samples = [[] for _ in actions]
    for _ in range(RUNS):
        for action, times in zip(actions, samples):
            start = time.perf_counter()
            action()
            times.append(time.perf_counter() - start)
    return [statistics.median(times) for times in samples]


def scratch_folder():
    """A new folder with the folder recorded in its own registry file and a
    setup tool that ends at once; returns it and the environment of a pass."""
    folder = tempfile.mkdtemp(prefix="handover-bench-")
    # Windows' drives in the folder too (C: is "c:"), with the recorded folder
    # there, so the pass writes all four values.
    env = {"PATH": BIN + ":/usr/bin:/bin", "COMSPEC": os.path.join(BIN, "cmd"),
           "HANDOVER_REGISTRY": os.path.join(folder, "registry.reg"),
           "HANDOVER_DRIVES": os.path.join(folder, "drives")}
    os.makedirs(os.path.join(folder, "drives", "c:", "Games", "Ironholder"))
    subprocess.run([os.path.join(BIN, "reg.exe"), "add", SOURCE_KEY, "/v", "ef_folder", "/t", "REG_SZ",
                    "/d", FOLDER, "/f"], env=env, check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(folder, "KNXSETUP.EXE"), "w") as setup:
        setup.write("#!/bin/sh\nexit 0\n")
    os.chmod(os.path.join(folder, "KNXSETUP.EXE"), 0o755)
    return folder, env


def main():
    folder, env = scratch_folder()
    interpreter = os.path.join(BIN, "cmd")
    quiet = [(os.POSIX_SPAWN_OPEN, 1, "/dev/null", os.O_WRONLY, 0),
             (os.POSIX_SPAWN_OPEN, 2, "/dev/null", os.O_WRONLY, 0)]
    os.chdir(folder)
    def run_commands():
        for command in COMMANDS:
            # posix_spawn, as the tool's own runner does, so both sides pay the same start cost.
            child = os.posix_spawn(interpreter, ["-", command], env, file_actions=quiet)
            os.waitpid(child, 0)
    pass_time, harness_time, commands_time = median_times([
        lambda: run_on_terminal([os.path.join(BIN, "handover")], folder, env),
        # What opening a terminal and starting any program costs this harness.
        lambda: run_on_terminal(["/bin/true"], folder, env),
        run_commands,
    ])
    os.chdir("/")
    shutil.rmtree(folder)

    own = pass_time - harness_time - commands_time
    print(f"whole pass on a terminal:  {pass_time * 1000:8.2f} ms (median of {RUNS})")
    print(f"terminal harness alone:    {harness_time * 1000:8.2f} ms (/bin/true on the same terminal)")
    print(f"its {len(COMMANDS)} commands alone:     {commands_time * 1000:8.2f} ms")
    print(f"the tool itself adds:      {own * 1000:8.2f} ms = {own / commands_time * 100:+.1f} % (goal: under 5%)")


if __name__ == "__main__":
    main()
