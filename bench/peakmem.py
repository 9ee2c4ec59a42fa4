#!/usr/bin/env python3
"""Runs a command and prints the peak memory of its processes together, in KiB: the sum over
every process of the tree of its own peak (VmHWM), read from /proc while the processes live.
A local rsync is three processes; /usr/bin/time sees only the first.

  peakmem.py [--times] COMMAND [ARGS...]

--times adds the wall time and the CPU time (user + system of the whole tree) in seconds:
"KIB WALL CPU". The exit status is the command's.
"""
import os
import resource
import subprocess
import sys
import time


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(c) for c in f.read().split()]
    except OSError:
        return []


def hwm(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def main():
    args = sys.argv[1:]
    times = bool(args) and args[0] == "--times"
    if times:
        args = args[1:]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL)
    peaks = {}
    while proc.poll() is None:
        todo = [proc.pid]
        while todo:
            pid = todo.pop()
            peaks[pid] = max(peaks.get(pid, 0), hwm(pid))
            todo.extend(children(pid))
        time.sleep(0.005)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    total = sum(peaks.values())
    if times:
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        print(f"{total} {wall:.3f} {cpu:.3f}")
    else:
        print(total)
    return proc.returncode


if __name__ == "__main__":
    sys.exit(main())
