#!/usr/bin/env bash
# Runs the benchmarks of bench/ on one core (start-up and a level's start and
# end on two) and prints the field workload against its hand-written floor.
# Build the release preset first.
#   scripts/bench.sh [extra Google Benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."
bench=build/release/bench/eg_bench
core=${EG_BENCH_CORE:-2}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Runtime and floor interleaved at random, repeated, so that the load of the
# machine falls on both alike. Medians are compared, and the best runs too:
# a shared machine only ever adds time, so the fastest run of each is the
# closest to its own cost. Each size runs in a process of its own, so that
# no size inherits the memory another left behind (a churned large field
# slows a smaller one after it).
sizes="100 1000 10000 100000"
for n in $sizes; do
  taskset -c "$core" "$bench" --benchmark_filter="^BM_Field(Floor)?/$n\$" \
    --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.2 --benchmark_format=json "$@" >"$out/field-$n.json"
done
taskset -c "$core" "$bench" --benchmark_filter='^BM_FieldTurning/' --benchmark_repetitions=5 \
  --benchmark_min_time=0.2 --benchmark_format=json "$@" >"$out/turning.json"
python3 - "$out" $sizes <<'PY'
import glob, json, math, statistics, sys
runs = {}
for path in glob.glob(sys.argv[1] + "/*.json"):
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") == "iteration":
            runs.setdefault(b["run_name"], []).append(b)
sizes = [int(n) for n in sys.argv[2:]]
print("field workload W(N), ms per frame: median and best of the runs")
print(f"{'N':>6} {'runtime':>9} {'floor':>9} {'ratio':>6} {'best':>9} {'floor':>9} {'ratio':>6}"
      f" {'allocs/frame':>13}")
best = {}
for n in sizes:
    w = [b["real_time"] for b in runs[f"BM_Field/{n}"]]
    f = [b["real_time"] for b in runs[f"BM_FieldFloor/{n}"]]
    allocs = max(b.get("allocs/frame", 0) for b in runs[f"BM_Field/{n}"])
    wm, fm = statistics.median(w), statistics.median(f)
    best[n] = (min(w), min(f))
    print(f"{n:>6} {wm:9.4f} {fm:9.4f} {wm / fm:6.2f} {min(w):9.4f} {min(f):9.4f}"
          f" {min(w) / min(f):6.2f} {allocs:13.3g}")
# How the cost grows with the field: 1 is linear.
for lo, hi in zip(sizes, sizes[1:]):
    k = math.log(hi / lo)
    print(f"slope of cost against N, {lo} to {hi} (best runs): runtime"
          f" {math.log(best[hi][0] / best[lo][0]) / k:.2f}, floor"
          f" {math.log(best[hi][1] / best[lo][1]) / k:.2f}")
for n in (1200, 9700):
    t = [b["per instance"] * 1e9 for b in runs[f"BM_FieldTurning/{n}"]]
    print(f"turning creatures, N = {n}: {statistics.median(t):.1f} ns per instance and frame (median)")
PY
taskset -c "$core" "$bench" --benchmark_filter='Hunt|Render' "$@"
# Start-up and a level's start and end as in a window: the picture workers
# run beside the frame on a second core, as they do in the game (on one core
# they take the frame's own time slices, and its worst frame becomes the
# scheduler's).
taskset -c "$core,$((core + 1))" "$bench" --benchmark_filter='Startup|LevelStart' "$@"
# The window: CPU share of a core over a running level's frames, and peak
# memory, of the ground 8 hunt under Xvfb (see window_figures.sh).
scripts/window_figures.sh
# The browser: the simulation in WebAssembly against native like for like,
# the page's frame rate on a throttled phone at three pixel ratios and its
# first frame with pictures (bench/web/measure.mjs). Needs the web build
# (scripts/web.sh --build) and tests/web's npm packages.
if [ -f build/web/site/index.html ] && [ -f build/web/eightgrounds.js ]; then
  node bench/web/measure.mjs
else
  echo "browser figures skipped: build the web preset first (scripts/web.sh --build)"
fi
