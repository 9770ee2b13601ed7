#!/usr/bin/env python3
"""What the folder lock costs: how long a second pass started at once waits
(at most one pass's time), and four passes at once beside four in a row.

Each round runs, in a fresh scratch folder each time, one pass alone, two
passes at once, four passes at once and four passes one after another, on
pseudo-terminals with the stand-in interpreter and registry tool.

Usage: bench/concurrent_passes.py [build/native/bin] [rounds]
"""
import os
import shutil
import statistics
import sys
import threading
import time

from pass_overhead import BIN, run_on_terminal, scratch_folder

ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 20


def timed_passes(count, at_once):
    """Runs `count` passes in a new folder; each pass's wall time and the whole span."""
    folder, env = scratch_folder()
    times = [0.0] * count

    def one(i):
        start = time.perf_counter()
        run_on_terminal([os.path.join(BIN, "handover")], folder, env)
        times[i] = time.perf_counter() - start

    start = time.perf_counter()
    if at_once:
        threads = [threading.Thread(target=one, args=(i,)) for i in range(count)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    else:
        for i in range(count):
            one(i)
    span = time.perf_counter() - start
    shutil.rmtree(folder)
    return times, span


def ms(seconds):
    return f"{seconds * 1000:8.1f} ms"


def main():
    alone, waits, at_once, in_a_row = [], [], [], []
    for _ in range(ROUNDS):
        alone.append(timed_passes(1, True)[0][0])
        pair = sorted(timed_passes(2, True)[0])
        # The later of two passes started together runs after the other: its wait.
        waits.append(pair[1] - pair[0])
        at_once.append(timed_passes(4, True)[1])
        in_a_row.append(timed_passes(4, False)[1])
    print(f"rounds: {ROUNDS}")
    print(f"one pass alone:                {ms(statistics.median(alone))} median, {ms(max(alone))} max")
    print(f"second of two passes waits:    {ms(statistics.median(waits))} median, {ms(max(waits))} max")
    print(f"four passes at once, in all:   {ms(statistics.median(at_once))} median, {ms(max(at_once))} max")
    print(f"four passes in a row, in all:  {ms(statistics.median(in_a_row))} median, {ms(max(in_a_row))} max")


if __name__ == "__main__":
    main()
