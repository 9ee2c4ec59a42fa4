#!/usr/bin/env python3
"""Deterministic trees for the benchmarks: the same arguments always give the same names,
sizes, contents and times.

  make_tree.py tree DIR [--files N] [--folders N] [--bytes N] [--seed N]
  make_tree.py mutate DIR [--changed N] [--deleted N] [--added N] [--seed N]
  make_tree.py big DIR [--count N] [--size N]
  make_tree.py empty DIR [--files N] [--depth N]

"empty" makes N empty files: with --depth 1 all in DIR itself; with a greater depth in a chain
of that many nested folders "d/d/d/...", the files spread evenly along it. Everything is made
relative to open folders, so a chain longer than the system's path limit works too.
"""
import argparse
import os
import random
import sys

BASE_TIME = 1_600_000_000  # seconds; every file gets a time after it


def pool(seed, size=16 << 20):
    """One random block from which file contents are sliced."""
    return random.Random(seed).randbytes(size)


def write(path, data, ns):
    with open(path, "wb") as f:
        f.write(data)
    os.utime(path, ns=(ns, ns))


def folder_names(folders):
    """Two levels: top folders, each with the same number of sub-folders."""
    top = max(1, round(folders ** 0.5))
    per_top = max(0, (folders - top) // top)
    names = []
    for t in range(top):
        names.append(f"d{t:03d}")
        for s in range(per_top):
            names.append(f"d{t:03d}/s{s:03d}")
    return names


def make_tree(root, files, folders, total_bytes, seed):
    rnd = random.Random(seed)
    data = pool(seed)
    names = folder_names(folders)
    for name in names:
        os.makedirs(os.path.join(root, name), exist_ok=True)
    mean = total_bytes / max(1, files)
    for i in range(files):
        folder = names[i % len(names)]
        size = int(rnd.uniform(0, 2 * mean))
        offset = rnd.randrange(0, len(data) - size) if size < len(data) else 0
        ns = (BASE_TIME + i) * 1_000_000_000 + rnd.randrange(1_000_000_000)
        write(os.path.join(root, folder, f"f{i:06d}.dat"), data[offset:offset + size], ns)
    for name in reversed(names):
        os.utime(os.path.join(root, name), ns=(BASE_TIME * 10**9, BASE_TIME * 10**9))


def all_files(root):
    found = []
    for folder, dirs, names in os.walk(root):
        dirs.sort()
        for n in sorted(names):
            found.append(os.path.join(folder, n))
    return found


def mutate(root, changed, deleted, added, seed):
    rnd = random.Random(seed + 1)
    data = pool(seed + 1, 1 << 20)
    files = all_files(root)
    picked = rnd.sample(files, min(len(files), changed + deleted))
    later = (BASE_TIME + 10_000_000) * 1_000_000_000
    for i, path in enumerate(picked[:changed]):
        size = rnd.randrange(1, 32768)
        write(path, data[:size], later + i)
    for path in picked[changed:]:
        os.remove(path)
    folders = sorted({os.path.dirname(p) for p in files})
    for i in range(added):
        folder = folders[rnd.randrange(len(folders))] if i % 10 else os.path.join(root, f"new{i:04d}")
        os.makedirs(folder, exist_ok=True)
        size = rnd.randrange(1, 32768)
        write(os.path.join(folder, f"added{i:05d}.dat"), data[:size], later + i)


def make_big(root, count, size):
    os.makedirs(root, exist_ok=True)
    block = pool(99, 8 << 20)
    for i in range(count):
        path = os.path.join(root, f"big{i}.bin")
        with open(path, "wb") as f:
            left = size
            while left > 0:
                n = min(left, len(block))
                f.write(block[:n])
                left -= n
        os.utime(path, ns=(BASE_TIME * 10**9, BASE_TIME * 10**9))


def make_empty(root, files, depth):
    os.makedirs(root, exist_ok=True)
    levels = max(1, depth)
    per_level = files // levels
    extra = files % levels
    ns = BASE_TIME * 10**9
    fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    number = 0
    try:
        for level in range(levels):
            if level > 0:
                try:
                    os.mkdir("d", dir_fd=fd)
                except FileExistsError:
                    pass
                sub = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
                os.close(fd)
                fd = sub
            for _ in range(per_level + (1 if level < extra else 0)):
                name = f"f{number:07d}"
                os.close(os.open(name, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644, dir_fd=fd))
                os.utime(name, ns=(ns, ns), dir_fd=fd)
                number += 1
    finally:
        os.close(fd)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("what", choices=["tree", "mutate", "big", "empty"])
    parser.add_argument("dir")
    parser.add_argument("--files", type=int, default=100_000)
    parser.add_argument("--folders", type=int, default=10_000)
    parser.add_argument("--bytes", type=int, default=1_400 << 20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--changed", type=int, default=1_000)
    parser.add_argument("--deleted", type=int, default=200)
    parser.add_argument("--added", type=int, default=200)
    parser.add_argument("--count", type=int, default=8)
    parser.add_argument("--size", type=int, default=256 << 20)
    parser.add_argument("--depth", type=int, default=1)
    a = parser.parse_args()
    if a.what == "tree":
        make_tree(a.dir, a.files, a.folders, a.bytes, a.seed)
    elif a.what == "mutate":
        mutate(a.dir, a.changed, a.deleted, a.added, a.seed)
    elif a.what == "big":
        make_big(a.dir, a.count, a.size)
    else:
        make_empty(a.dir, a.files, a.depth)
    return 0


if __name__ == "__main__":
    sys.exit(main())
