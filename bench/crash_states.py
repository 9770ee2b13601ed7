#!/usr/bin/env python3
"""Crash-state explorer: does a pass cut by power loss at any instant heal?

It records the file operations of one whole native pass in a scratch folder,
the tool's and those of every interpreter and registry-tool child (strace -f),
then builds, for every point between two of those operations, the folder as
the disk would hold it after power loss there, and runs a normal pass in it.
A state is whole when, after that pass, _EF95.LCF and EF95.LCF both hold the
120-byte master, no _EF95.LCH is left, and the edition's four values are in
the registry as a clean pass writes them.

Two models of what the disk holds after power loss:
  (a) metadata in order: every create, truncation, rename and delete up to
      the cut is there, in order; a file's data only as it stood at its last
      flush (fsync) before the cut, so a file never flushed is empty;
  (b) as (a), but a file keeps the size it had grown to: data that was not
      flushed reads as zeros (a 120-byte file of zeros, say).
Files in the folder before the pass are taken as on the disk.

  bench/crash_states.py [--bin DIR] [--models a,b] [--show-failure]

--bin names the programs' folder (handover, cmd, reg.exe; default
build/native/bin). It prints one line a model: states, whole, time; with
--show-failure, the files of the first state that is not whole. Exit code 1
when a state is not whole. Needs strace and script (util-linux).
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

MASTER = (b"RUN = . ef95.dat\r\n\r\n"
          b"SKU1 = 4608  SOFTWARE\\Kessmoor\\Emberfall Windows 95 Edition\r\n"
          b"SKU2 = 28160 SOFTWARE\\Kessmoor\\KNXAPI\r\n")
GAME_KEY = r"HKLM\SOFTWARE\Quelbrook Media\QM Games\Ironholder Warfare The Silver Ledger"
EDITION_KEY = r"HKLM\SOFTWARE\Kessmoor\Emberfall Windows 95 Edition"
VALUES = ["FolderPath", "InstallPath", "ShardlineInstalled", "VexwallInstalled"]
TRACED = ("openat,open,creat,write,pwrite64,writev,ftruncate,truncate,rename,renameat,"
          "renameat2,unlink,unlinkat,fsync,fdatasync,dup2,dup3")

LINE = re.compile(r"^(\d+) +(\w+)\((.*)\) += (-?\d+)")
HEX = re.compile(r'"((?:\\x[0-9a-f]{2})*)"')
FD = re.compile(r"(-?\d+|AT_FDCWD)<((?:\\x[0-9a-f]{2})*)>")


def unhex(text):
    return bytes.fromhex(text.replace("\\x", ""))


def environment(bin_dir, folder):
    """A pass's environment; Windows' drives are in "drives" beside the folder."""
    env = {"PATH": bin_dir + ":/usr/bin:/bin", "COMSPEC": os.path.join(bin_dir, "cmd"),
           "HANDOVER_REGISTRY": os.path.join(folder, "registry.reg"), "TERM": "dumb",
           "HANDOVER_DRIVES": os.path.join(os.path.dirname(folder), "drives")}
    if "HOME" in os.environ:
        env["HOME"] = os.environ["HOME"]
    return env


def on_terminal(command, folder, env):
    """Runs `command` (a shell text) on a pseudo-terminal of its own in `folder`."""
    return subprocess.run(["script", "-qec", command, "/dev/null"], cwd=folder, env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=60).returncode


def reg(folder, env, *args):
    return subprocess.run(["reg.exe", *args], cwd=folder, env=env, capture_output=True,
                          timeout=60).stdout


def values(folder, env):
    return [reg(folder, env, "query", EDITION_KEY, "/v", v).split(b"\n")[4:5] for v in VALUES]


def record(bin_dir, folder):
    """The folder's files before the pass and the traced operations on them."""
    env = environment(bin_dir, folder)
    reg(folder, env, "add", GAME_KEY, "/v", "ef_folder", "/d", "C:\\Games\\Ironholder\\", "/f")
    # The folder is there: the pass registers no other.
    os.makedirs(os.path.join(env["HANDOVER_DRIVES"], "c:", "Games", "Ironholder"), exist_ok=True)
    before = {name: read(os.path.join(folder, name)) for name in os.listdir(folder)}
    trace = os.path.join(os.path.dirname(folder), "pass.trace")
    on_terminal(f"strace -f -qq -y -xx -s 65536 -o {trace} -e trace={TRACED} handover",
                folder, env)
    with open(trace, encoding="ascii") as lines:
        return before, operations(lines, folder), values(folder, env)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def operations(lines, folder):
    """The trace as ("create"|"truncate"|"write"|"flush"|"rename"|"unlink", ...)
    steps on names in `folder`, in the order they completed."""
    prefix = folder.encode() + b"/"
    described = {}  # (pid, fd) -> [name, offset, appends]

    def name_of(path):
        if path.startswith(prefix):
            path = path[len(prefix):]
        return None if b"/" in path else path.decode("latin-1")

    steps = []
    for line in lines:
        match = LINE.match(line)
        if match is None or int(match.group(4)) < 0:
            continue
        pid, call, args, result = match.group(1), match.group(2), match.group(3), match.group(4)
        strings = [unhex(s) for s in HEX.findall(args)]
        fds = [(fd, unhex(path)) for fd, path in FD.findall(args)]
        if call in ("openat", "open", "creat"):
            name = name_of(strings[0])
            if name is None:
                continue
            steps.append(("create", name))  # no-op when it is there already
            if "O_TRUNC" in args or call == "creat":
                steps.append(("truncate", name, 0))
            described[(pid, result)] = [name, 0, "O_APPEND" in args]
        elif call in ("dup2", "dup3"):
            old = described.get((pid, fds[0][0]))
            if old is not None:
                described[(pid, fds[1][0])] = old
        elif call in ("write", "pwrite64"):
            fd, path = fds[0]
            name = name_of(path)
            if name is None:
                continue
            data = strings[0][:int(result)]
            state = described.setdefault((pid, fd), [name, None, True])
            if call == "pwrite64":
                offset = int(args.rsplit(",", 1)[1])
            else:
                offset = None if state[2] or state[1] is None else state[1]
                state[1] = (state[1] or 0) + len(data)
            steps.append(("write", name, offset, data))
        elif call in ("ftruncate", "truncate"):
            name = name_of(fds[0][1] if call == "ftruncate" else strings[0])
            if name is not None:
                steps.append(("truncate", name, int(args.rsplit(",", 1)[1])))
        elif call in ("fsync", "fdatasync"):
            name = name_of(fds[0][1])
            if name is not None:
                steps.append(("flush", name))
        elif call.startswith("rename"):
            names = [name_of(s) for s in strings]
            if None not in names:
                steps.append(("rename", names[0], names[1]))
        elif call.startswith("unlink"):
            name = name_of(strings[0])
            if name is not None:
                steps.append(("unlink", name))
    return steps


class Disk:
    """Files by name; each file's written data and the data as last flushed."""

    def __init__(self, before):
        self.files = {name: {"data": bytearray(b), "flushed": bytes(b)} for name, b in before.items()}

    def apply(self, step):
        kind, name = step[0], step[1]
        if kind == "create":
            if name in self.files:
                return False
            self.files[name] = {"data": bytearray(), "flushed": b""}
        elif kind == "truncate":
            f = self.files[name]
            size = step[2]
            f["data"] = bytearray(bytes(f["data"][:size]).ljust(size, b"\0"))
            f["flushed"] = f["flushed"][:size]
        elif kind == "write":
            f = self.files.setdefault(name, {"data": bytearray(), "flushed": b""})
            offset = len(f["data"]) if step[2] is None else step[2]
            data = step[3]
            if offset > len(f["data"]):
                f["data"].extend(b"\0" * (offset - len(f["data"])))
            f["data"][offset:offset + len(data)] = data
        elif kind == "flush":
            f = self.files[name]
            f["flushed"] = bytes(f["data"])
        elif kind == "rename":
            self.files[step[2]] = self.files.pop(name)
        elif kind == "unlink":
            del self.files[name]
        return True

    def after_power_loss(self, model):
        held = {}
        for name, f in self.files.items():
            if model == "a":
                held[name] = f["flushed"]
            else:
                size = len(f["data"])
                held[name] = f["flushed"][:size].ljust(size, b"\0")
        return held


def states(before, steps):
    """The folder under each model after each step that changes it (the first: before any).
    An open of a file that is there already changes nothing and makes no new state."""
    disk = Disk(before)
    cuts = [{m: disk.after_power_loss(m) for m in "ab"}]
    for step in steps:
        if disk.apply(step):
            cuts.append({m: disk.after_power_loss(m) for m in "ab"})
    return cuts


def whole(bin_dir, held, expected, scratch):
    """Runs a pass in a folder holding `held`; the faults found, none when whole."""
    folder = tempfile.mkdtemp(dir=scratch)
    for name, data in held.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    env = environment(bin_dir, folder)
    faults = []
    if on_terminal("handover", folder, env) != 0:
        faults.append("the pass did not end with exit code 0")
    for name in ("_EF95.LCF", "EF95.LCF"):
        path = os.path.join(folder, name)
        if not os.path.exists(path) or read(path) != MASTER:
            faults.append(f"{name} is not the master")
    if os.path.exists(os.path.join(folder, "_EF95.LCH")):
        faults.append("_EF95.LCH is left")
    if values(folder, env) != expected:
        faults.append("the four values are not as a clean pass writes them")
    shutil.rmtree(folder)
    return faults


def show(held):
    for name in sorted(held):
        data = held[name]
        shown = data if len(data) <= 40 else data[:40] + b"..."
        print(f"    {name:18} {len(data):4} bytes  {shown!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bin", default="build/native/bin")
    parser.add_argument("--models", default="a,b")
    parser.add_argument("--show-failure", action="store_true")
    options = parser.parse_args()
    bin_dir = os.path.abspath(options.bin)
    for tool in ("strace", "script"):
        if shutil.which(tool) is None:
            sys.exit(f"crash_states: {tool} is missing (apt-get install strace util-linux)")
    scratch = tempfile.mkdtemp(prefix="handover-crash-")
    started = time.monotonic()
    folder = os.path.join(scratch, "recorded")
    os.mkdir(folder)
    before, steps, expected = record(bin_dir, folder)
    if not all(lines and v.encode() in lines[0] for v, lines in zip(VALUES, expected)):
        sys.exit("crash_states: the recorded pass did not write the four values")
    cuts = states(before, steps)
    print(f"{len(steps)} operations recorded, {len(cuts)} points to cut")
    failing = 0
    for model in options.models.split(","):
        model_started = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
            results = list(pool.map(lambda cut: whole(bin_dir, cut[model], expected, scratch), cuts))
        bad = [i for i, faults in enumerate(results) if faults]
        failing += len(bad)
        print(f"model ({model}): {len(cuts)} states, {len(cuts) - len(bad)} whole, "
              f"{time.monotonic() - model_started:.1f} s")
        if bad and options.show_failure:
            print(f"  state {bad[0]} (after {bad[0]} changes) as its files:")
            show(cuts[bad[0]][model])
            print("  after the next pass: " + "; ".join(results[bad[0]]))
    shutil.rmtree(scratch)
    print(f"total {time.monotonic() - started:.1f} s")
    return 1 if failing else 0


if __name__ == "__main__":
    sys.exit(main())
