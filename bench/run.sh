#!/usr/bin/env bash
# Runs corvane-run side by side with rsync and cp on generated trees and prints the ratios of
# their wall times (hyperfine, warm cache) and their peak memory. Not part of the test suite.
#
#   bench/run.sh [--small] [--dir DIR] [--clean]
#
#   --small   a tenth of the sizes (10,000 files in 1,000 folders; eight 32 MiB files)
#   --dir     where the trees go (default /tmp/corvane-bench; about 7 GB at full size)
#   --clean   remove the trees afterwards
#
# Cases: (a) first mirror of 100,000 small files in 10,000 folders (1.4 GiB); (b) a run with
# nothing changed; (c) a run after 1 % of the files changed, some deleted and some added;
# (d) eight files of 256 MiB.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
work=/tmp/corvane-bench
small=0
clean=0
while [ $# -gt 0 ]; do
  case "$1" in
    --small) small=1 ;;
    --dir) work=$2; shift ;;
    --clean) clean=1 ;;
    *) echo "usage: bench/run.sh [--small] [--dir DIR] [--clean]" >&2; exit 2 ;;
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
else
  files=100000 folders=10000 bytes=$((1400 << 20)) changed=1000 deleted=200 added=200 big=$((256 << 20))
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

echo "== (d) eight files of $((big >> 20)) MiB"
hyperfine -N --style basic --warmup 1 --runs 3 --prepare "sh -c 'rm -rf $work/dst-d; sync'" \
  --export-json "$json/d.json" \
  -n corvane "$run $work/d.cvd" \
  -n "cp -a" "cp -a $work/big $work/dst-d"

echo "== peak memory"
rss() {  # the maximum resident set size of /usr/bin/time -v, in KiB
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}'
}
rm -rf "$work/dst"; sync
mem_a_corvane=$(rss "$run" "$work/a.cvd")
mem_b_corvane=$(rss "$run" "$work/a.cvd")
rm -rf "$work/dst"; sync
mem_a_rsync=$(python3 "$here/peakmem.py" rsync -a --delete "$work/src/" "$work/dst/")
mem_b_rsync=$(python3 "$here/peakmem.py" rsync -a --delete "$work/src/" "$work/dst/")
mem_a_rsync_time=$(rss rsync -a --delete "$work/src/" "$work/dst.time/"); rm -rf "$work/dst.time"

python3 - "$json" "$mem_a_corvane" "$mem_b_corvane" "$mem_a_rsync" "$mem_b_rsync" "$mem_a_rsync_time" <<'PY'
import json, sys
d = sys.argv[1]
def result(case, name):
    for r in json.load(open(f"{d}/{case}.json"))["results"]:
        if r["command"] == name:
            return r["mean"], r["user"] + r["system"]
ma, mb, ra, rb, rat = (int(x) for x in sys.argv[2:])
print()
print("Wall time is what the targets speak of; CPU time (user + system, all processes) is")
print("shown beside it because it depends less on what else the machine runs meanwhile.")
print()
print(f"{'case':34} {'corvane':>8} {'peer':>8} {'ratio':>6} {'target':>7}   {'CPU ratio':>9}")
def row(what, case, peer, inverse=False, target=""):
    (ow, oc), (pw, pc) = result(case, "corvane"), result(case, peer)
    ratio, cpu = (pw / ow, pc / oc) if inverse else (ow / pw, oc / pc)
    print(f"{what:34} {ow:8.3f} {pw:8.3f} {ratio:6.2f} {target:>7}   {cpu:9.2f}")
row("(a) first mirror vs rsync (s)", "a", "rsync", target="<= 0.5")
row("(a) first mirror vs cp -a (s)", "a", "cp -a", target="<= 1.1")
row("(b) nothing changed vs rsync (s)", "b", "rsync", target="<= 0.5")
row("(c) 1 % changed vs rsync (s)", "c", "rsync", target="<= 0.5")
row("(d) throughput vs cp -a (s)", "d", "cp -a", inverse=True, target=">= 0.9")
print(f"{'(a) peak memory vs rsync (MiB)':34} {ma/1024:8.1f} {ra/1024:8.1f} {ma/ra:6.2f} {'<= 1.0':>7}")
print(f"{'(b) peak memory vs rsync (MiB)':34} {mb/1024:8.1f} {rb/1024:8.1f} {mb/rb:6.2f} {'<= 1.0':>7}")
print(f"(rsync's peak memory is the sum over its processes; /usr/bin/time -v sees {rat/1024:.1f} MiB")
print(" of (a) in its first one)")
PY

if [ $clean -eq 1 ]; then rm -rf "$work"; fi
