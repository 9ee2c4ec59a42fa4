#!/usr/bin/env bash
# The window against the headless runner: a backup of 100,000 small files (collection and
# execution into an empty target) through the window under QT_QPA_PLATFORM=offscreen, driven
# by bench/window/window_bench.cpp, and the same job in corvane-run. Reports the wall times,
# their ratio and the longest time the window's event loop went without running.
# Not part of the test suite.
#
#   bench/window.sh [--files N] [--runs N] [--dir DIR] [--clean]
#
# Targets: the window's job at most 1.05 x corvane-run's; no event-loop gap over 50 ms; each is
# printed as met or NOT met.
# The driver's --headless run (the engine alone on a thread, beside an event loop that only
# measures itself) shows what the machine's own load costs: on a busy machine that part of
# the gaps is the scheduler's, not the window's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
work=/tmp/corvane-window-bench
files=100000
runs=3
clean=0
while [ $# -gt 0 ]; do
  case "$1" in
    --files) files=$2; shift ;;
    --runs) runs=$2; shift ;;
    --dir) work=$2; shift ;;
    --clean) clean=1 ;;
    *) echo "usage: bench/window.sh [--files N] [--runs N] [--dir DIR] [--clean]" >&2; exit 2 ;;
  esac
  shift
done

build=$root/build-bench-window
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF \
    >/dev/null
fi
cmake --build "$build" --target corvane-window-bench >/dev/null
driver=$build/bench/window/corvane-window-bench
runner=
if cmake --build "$build" --target corvane-run >/dev/null 2>&1 && [ -x "$build/src/cli/corvane-run" ]; then
  runner=$build/src/cli/corvane-run
fi

# The tree: small files (0 to 2 KiB) in 1,000 folders of two levels; made once per size.
mkdir -p "$work"
if [ "$(cat "$work/stamp" 2>/dev/null)" != "$files" ]; then
  echo "Generating $files files in $work/src ..."
  rm -rf "$work/src"
  python3 - "$work/src" "$files" <<'PY'
import os, random, sys
root, files = sys.argv[1], int(sys.argv[2])
rnd = random.Random(7)
block = rnd.randbytes(4096)
folders = [f"d{t:02d}/s{s:02d}" for t in range(40) for s in range(25)]
for f in folders:
    os.makedirs(os.path.join(root, f), exist_ok=True)
for i in range(files):
    path = os.path.join(root, folders[i % len(folders)], f"file{i:06d}.dat")
    size = rnd.randrange(0, 2048)
    with open(path, "wb") as out:
        out.write(block[:size])
    os.utime(path, ns=(1_600_000_000_000_000_000 + i * 1000, 1_600_000_000_000_000_000 + i * 1000))
PY
  echo "$files" > "$work/stamp"
fi
printf 'Window benchmark\r\n0\r\n%s\r\n%s\r\n0\r\n' "$work/src" "$work/dst" > "$work/task.cvd"

# The program keeps its settings below HOME: a home of its own for the runs.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/home/.runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen

ms() { date +%s%3N; }
fresh() { rm -rf "$work/dst"; sync; cat "$work/src"/d00/s00/* >/dev/null; }

# One unmeasured run each to warm the caches.
fresh; "$driver" "$work/task.cvd" >/dev/null
window_totals=() gaps=() runner_totals=() headless_totals=() idle_gaps=() ratios=()
gui_cpus=() window_cpus=() runner_cpus=()
TIMEFORMAT='%3R %3U %3S'
field() { sed -E "s/.*$1=([0-9]+).*/\1/" <<<"$2"; }
for run in $(seq "$runs"); do
  fresh
  line=$("$driver" "$work/task.cvd")
  echo "window   run $run: $line"
  window_totals+=("$(field total_ms "$line")")
  gaps+=("$(field max_gap_ms "$line")")
  gui_cpus+=("$(field gui_cpu_ms "$line")")
  window_cpus+=("$(field cpu_ms "$line")")
  if [ -n "$runner" ]; then
    fresh
    start=$(ms)
    times=$( { time "$runner" "$work/task.cvd" >/dev/null 2>&1; } 2>&1 )
    end=$(ms)
    cpu=$(awk '{printf "%d", ($2 + $3) * 1000}' <<<"$times")
    echo "runner   run $run: total_ms=$((end - start)) cpu_ms=$cpu"
    runner_totals+=("$((end - start))")
    runner_cpus+=("$cpu")
    ratios+=("$(awk "BEGIN {printf \"%.3f\", ${window_totals[-1]} / $((end - start))}")")
  fi
  fresh
  line=$("$driver" --headless "$work/task.cvd")
  echo "headless run $run: $line"
  headless_totals+=("$(sed -E 's/.*total_ms=([0-9]+).*/\1/' <<<"$line")")
  idle_gaps+=("$(sed -E 's/.*max_gap_ms=([0-9]+).*/\1/' <<<"$line")")
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
max() { printf '%s\n' "$@" | sort -n | tail -n 1; }
w=$(median "${window_totals[@]}")
h=$(median "${headless_totals[@]}")
echo "== $files files, median of $runs runs"
verdict() { awk "BEGIN {print ($1) ? \"met\" : \"NOT met\"}"; }
gap=$(max "${gaps[@]}")
echo "window:   ${w} ms, longest event-loop gap ${gap} ms (target: <= 50 ms: $(verdict "$gap <= 50"))"
echo "          CPU: the window's thread $(median "${gui_cpus[@]}") ms, the whole process $(median "${window_cpus[@]}") ms"
echo "headless: ${h} ms (the engine alone, in the driver); window/headless = $(awk "BEGIN {printf \"%.2f\", $w / $h}")"
echo "          an idle event loop beside it: longest gap $(max "${idle_gaps[@]}") ms (what the machine's load costs any loop)"
if [ -n "$runner" ]; then
  r=$(median "${runner_totals[@]}")
  echo "runner:   ${r} ms (corvane-run); window/runner = $(awk "BEGIN {printf \"%.2f\", $w / $r}")"
  rc=$(median "${runner_cpus[@]}")
  echo "          CPU: $rc ms; window/runner = $(awk "BEGIN {printf \"%.2f\", $(median "${window_cpus[@]}") / $rc}")"
  # Each window run is followed at once by a runner run: the ratio of such a pair suffers less
  # from the machine's changing load than the ratio of the medians, so the target is judged on it.
  paired=$(median "${ratios[@]}")
  echo "          median of the pairs' ratios: $paired (target: <= 1.05: $(verdict "$paired <= 1.05"))"
else
  echo "runner:   corvane-run is not built in this tree"
fi
[ $clean -eq 1 ] && rm -rf "$work"
exit 0
