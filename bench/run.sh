#!/usr/bin/env bash
# Runs corvane-run side by side with rsync and cp on generated trees and prints the ratios of
# their wall times (hyperfine, warm cache) and their peak memory. Not part of the test suite.
#
#   bench/run.sh [--small] [--dir DIR] [--no-million] [--rsync-limit SECONDS] [--clean]
#
#   --small       a tenth of the sizes (10,000 files in 1,000 folders; eight 32 MiB files)
#                 and a tenth of the million cases
#   --dir         where the trees go (default /tmp/corvane-bench; about 7 GB and 2,000,000
#                 inodes at full size)
#   --no-million  leave out the cases (e) and (f), which take several minutes
#   --rsync-limit SECONDS
#                 how long rsync may run on each million case (default 600): rsync on the deep
#                 chain takes far longer; a run cut there counts with its peak memory so far,
#                 which is a lower bound of what it needs
#   --clean       remove the trees afterwards
#
# Cases: (a) first mirror of 100,000 small files in 10,000 folders (1.4 GiB); (b) a run with
# nothing changed; (c) a run after 1 % of the files changed, some deleted and some added;
# (d) eight files of 256 MiB, each side timed to the end of a `sync`; (e) 1,000,000 empty files
# in one folder and (f) in a chain of 2,000 nested folders, the files spread along it: first
# mirror and nothing changed, once each, beside rsync, for time and peak memory.
#
# Every target is printed with its ratio, the ratio of CPU times (user + system) and whether it
# is met. The machine may be shared: CPU ratios suffer less from other load than wall times.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
work=/tmp/corvane-bench
small=0
clean=0
million=1
rsync_limit=600
while [ $# -gt 0 ]; do
  case "$1" in
    --small) small=1 ;;
    --dir) work=$2; shift ;;
    --clean) clean=1 ;;
    --no-million) million=0 ;;
    --rsync-limit) rsync_limit=$2; shift ;;
    *) echo "usage: bench/run.sh [--small] [--dir DIR] [--no-million] [--rsync-limit SECONDS] [--clean]" >&2; exit 2 ;;
  esac
  shift
done

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v rsync >/dev/null || need+=(rsync)
[ -x /usr/bin/time ] || need+=(time)
command -v python3 >/dev/null || need+=(python3)
if [ ${#need[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

build=$root/build-bench
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_GUI=OFF \
    -DCORVANE_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target corvane-run >/dev/null
run=$build/src/cli/corvane-run

if [ $small -eq 1 ]; then
  files=10000 folders=1000 bytes=$((140 << 20)) changed=100 deleted=20 added=20 big=$((32 << 20))
  many=100000 depth=200
else
  files=100000 folders=10000 bytes=$((1400 << 20)) changed=1000 deleted=200 added=200 big=$((256 << 20))
  many=1000000 depth=2000
fi
stamp="$files $folders $bytes $changed $deleted $added $big"
mkdir -p "$work"
if [ "$(cat "$work/stamp" 2>/dev/null)" != "$stamp" ]; then
  echo "Generating trees in $work ..."
  rm -rf "$work"/src "$work"/src-c "$work"/big "$work"/dst "$work"/dst-d
  python3 "$here/make_tree.py" tree "$work/src" --files $files --folders $folders --bytes $bytes
  cp -a "$work/src" "$work/src-c"
  python3 "$here/make_tree.py" mutate "$work/src-c" --changed $changed --deleted $deleted --added $added
  python3 "$here/make_tree.py" big "$work/big" --count 8 --size $big
  echo "$stamp" > "$work/stamp"
fi
if [ $million -eq 1 ] && [ "$(cat "$work/stamp-many" 2>/dev/null)" != "$many $depth" ]; then
  echo "Generating $many empty files in $work/many ..."
  rm -rf "$work/many"
  python3 "$here/make_tree.py" empty "$work/many/flat" --files $many --depth 1
  python3 "$here/make_tree.py" empty "$work/many/deep" --files $many --depth $depth
  echo "$many $depth" > "$work/stamp-many"
fi
echo "Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) (on $(nproc) cores)"
task() {  # task FILE SOURCE TARGET
  printf 'Benchmark\r\n0\r\n%s\r\n%s\r\n0\r\n' "$2" "$3" > "$1"
}
task "$work/a.cvd" "$work/src" "$work/dst"
task "$work/c.cvd" "$work/src-c" "$work/dst"
task "$work/d.cvd" "$work/big" "$work/dst-d"
json=$work/json
mkdir -p "$json"

echo "== (a) first mirror: $files files in $folders folders"
hyperfine -N --style basic --warmup 1 --runs 3 --prepare "sh -c 'rm -rf $work/dst; sync'" \
  --export-json "$json/a.json" \
  -n corvane "$run $work/a.cvd" \
  -n rsync "rsync -a --delete $work/src/ $work/dst/" \
  -n "cp -a" "cp -a $work/src $work/dst"

echo "== the mirror is exact"
rm -rf "$work/dst"
"$run" "$work/a.cvd" >/dev/null
differences=$(rsync -a -n -i --delete "$work/src/" "$work/dst/" | wc -l)
diff -r "$work/src" "$work/dst" >/dev/null && diffs=none || diffs=some
second=$("$run" "$work/a.cvd" | tail -n 1 | cut -f 2)
echo "rsync -n -i lines: $differences; diff -r differences: $diffs; second run: $second"

echo "== (b) nothing changed"
hyperfine -N --style basic --warmup 2 --runs 10 --export-json "$json/b.json" \
  -n corvane "$run $work/a.cvd" \
  -n rsync "rsync -a --delete $work/src/ $work/dst/"

echo "== (c) $changed files changed, $deleted deleted, $added added"
hyperfine -N --style basic --warmup 1 --runs 5 \
  --prepare "sh -c 'rsync -a --delete $work/src/ $work/dst/; sync'" --export-json "$json/c.json" \
  -n corvane "$run $work/c.cvd" \
  -n rsync "rsync -a --delete $work/src-c/ $work/dst/"

echo "== (d) eight files of $((big >> 20)) MiB, each timed to the end of a sync"
hyperfine -N --style basic --warmup 1 --runs 3 --prepare "sh -c 'rm -rf $work/dst-d; sync'" \
  --export-json "$json/d.json" \
  -n corvane "sh -c '$run $work/d.cvd >/dev/null && sync'" \
  -n "cp -a" "sh -c 'cp -a $work/big $work/dst-d && sync'"

echo "== peak memory"
peak() {  # peak KiB, wall and CPU seconds of a command, its processes together
  python3 "$here/peakmem.py" --times "$@"
}
rm -rf "$work/dst"; sync
mem_a_corvane=$(peak "$run" "$work/a.cvd")
mem_b_corvane=$(peak "$run" "$work/a.cvd")
rm -rf "$work/dst"; sync
mem_a_rsync=$(peak rsync -a --delete "$work/src/" "$work/dst/")
mem_b_rsync=$(peak rsync -a --delete "$work/src/" "$work/dst/")
echo "corvane (a) $mem_a_corvane, (b) $mem_b_corvane; rsync (a) $mem_a_rsync, (b) $mem_b_rsync (KiB s s)"

many_results=()
if [ $million -eq 1 ]; then
  # corvane-run under a limit of its address space and time, so that a blowup cannot take the
  # machine down: a run that hits the limit shows as failed.
  limited=(prlimit --as=$((8 << 30)) timeout 1800)
  for shape in flat deep; do
    echo "== ($([ $shape = flat ] && echo e || echo f)) $many empty files, $shape"
    task "$work/many-$shape.cvd" "$work/many/$shape" "$work/many/$shape-dst"
    rm -rf "$work/many/$shape-dst"; sync
    first=$(peak "${limited[@]}" "$run" "$work/many-$shape.cvd") || first="$first failed"
    second=$(peak "${limited[@]}" "$run" "$work/many-$shape.cvd") || second="$second failed"
    rm -rf "$work/many/$shape-dst"; sync
    # rsync cut by its time limit (status 124) is marked "cut": its peak so far stands.
    rsync_limited() {
      local out
      out=$(peak timeout "$rsync_limit" rsync -a --delete "$work/many/$shape/" "$work/many/$shape-dst/") && { echo "$out"; return; }
      if [ $? -eq 124 ]; then echo "$out cut"; else echo "$out failed"; fi
    }
    rfirst=$(rsync_limited)
    rsecond=$(rsync_limited)
    rm -rf "$work/many/$shape-dst"
    echo "corvane first $first, again $second; rsync first $rfirst, again $rsecond (KiB s s)"
    many_results+=("$shape:$first:$second:$rfirst:$rsecond")
  done
fi
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$json" "$mem_a_corvane" "$mem_b_corvane" "$mem_a_rsync" "$mem_b_rsync" \
  "${many_results[@]}" <<'PY'
import json, sys
d = sys.argv[1]
def result(case, name):
    for r in json.load(open(f"{d}/{case}.json"))["results"]:
        if r["command"] == name:
            return r["median"], r["user"] + r["system"]
def measured(text):
    parts = text.split()
    return int(parts[0]), float(parts[1]), float(parts[2]), "failed" in text, "cut" in text
ma, mb, ra, rb = (measured(x) for x in sys.argv[2:6])
print()
print("Ratios of wall times (hyperfine medians) and, beside them, of CPU times (user + system of")
print("all processes), which depend less on what else the machine runs meanwhile. A shared or")
print("busy machine makes every figure noisy.")
print()
header = f"{'target':52} {'corvane':>9} {'peer':>9} {'ratio':>6} {'target':>7} {'':7} {'CPU ratio':>9}"
print(header)
print("-" * len(header))
verdicts = []
def line(what, ours, peer, ratio, cpu, limit, at_least=False, failed=False):
    met = (ratio >= limit) if at_least else (ratio <= limit)
    met = met and not failed
    verdicts.append(met)
    sign = ">=" if at_least else "<="
    cpu_text = f"{cpu:9.2f}" if cpu is not None else f"{'':9}"
    mark = "met" if met else ("FAILED" if failed else "NOT met")
    print(f"{what:52} {ours:9.3f} {peer:9.3f} {ratio:6.2f} {sign + ' ' + str(limit):>7} {mark:7} {cpu_text}")
def timed(what, case, peer, limit, inverse=False):
    (ow, oc), (pw, pc) = result(case, "corvane"), result(case, peer)
    if inverse:  # throughput: the peer's time over ours
        line(what, ow, pw, pw / ow, pc / oc, limit, at_least=True)
    else:
        line(what, ow, pw, ow / pw, oc / pc, limit)
def memory(what, ours, peer, limit=0.6):
    line(what, ours[0] / 1024, peer[0] / 1024, ours[0] / peer[0], None, limit,
         failed=ours[3] or peer[3])
timed("(a) first mirror vs cp -a (s)", "a", "cp -a", 0.6)
timed("(a) first mirror vs rsync (s)", "a", "rsync", 0.45)
timed("(b) nothing changed vs rsync (s)", "b", "rsync", 0.3)
timed("(c) 1 % changed vs rsync (s)", "c", "rsync", 0.4)
timed("(d) large files, throughput vs cp -a (s)", "d", "cp -a", 0.95, inverse=True)
memory("(a) peak memory vs rsync (MiB)", ma, ra)
memory("(b) peak memory vs rsync (MiB)", mb, rb)
shapes = {}
for arg in sys.argv[6:]:
    shape, *runs = arg.split(":")
    shapes[shape] = [measured(r) for r in runs]
for shape, case in (("flat", "(e)"), ("deep", "(f)")):
    if shape not in shapes:
        continue
    first, second, rfirst, rsecond = shapes[shape]
    if rfirst[4] or rsecond[4]:
        print(f"{case} {shape}: rsync was stopped at its time limit; its figures are its peak "
              "memory and time until then (lower bounds)")
    memory(f"{case} {shape}: first mirror, memory vs rsync (MiB)", first, rfirst)
    memory(f"{case} {shape}: nothing changed, memory vs rsync (MiB)", second, rsecond)
    for name, ours, peer in (("first mirror", first, rfirst), ("nothing changed", second, rsecond)):
        print(f"{case + ' ' + shape + ': ' + name + ' time vs rsync (s)':52} {ours[1]:9.3f} "
              f"{peer[1]:9.3f} {ours[1] / peer[1]:6.2f} {'':7} {'':7} {ours[2] / peer[2]:9.2f}")
if "flat" in shapes and "deep" in shapes:
    flat, deep = shapes["flat"], shapes["deep"]
    for i, name in ((0, "first mirror"), (1, "nothing changed")):
        f, g = flat[i], deep[i]
        line(f"(f)/(e) deep vs flat, {name} time (s)", g[1], f[1], g[1] / f[1], g[2] / f[2],
             2.0, failed=f[3] or g[3])
        line(f"(f)/(e) deep vs flat, {name} memory (MiB)", g[0] / 1024, f[0] / 1024,
             g[0] / f[0], None, 2.0, failed=f[3] or g[3])
print()
print(f"{sum(verdicts)} of {len(verdicts)} targets met in this run.")
PY

if [ $clean -eq 1 ]; then rm -rf "$work"; fi
