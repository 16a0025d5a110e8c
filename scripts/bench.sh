#!/usr/bin/env bash
# Runs the benchmarks of bench/ on one core (start-up and a level's start and
# end on two) and prints the field workload against its hand-written floor.
# Build the release preset first.
#   scripts/bench.sh [extra Google Benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."
bench=build/release/bench/eg_bench
core=${EG_BENCH_CORE:-2}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# Runtime and floor interleaved at random, repeated, so that the load of the
# machine falls on both alike. Medians are compared, and the best runs too:
# a shared machine only ever adds time, so the fastest run of each is the
# closest to its own cost.
taskset -c "$core" "$bench" --benchmark_filter='Field' --benchmark_repetitions=15 \
  --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 \
  --benchmark_format=json "$@" >"$out"
python3 - "$out" <<'PY'
import json, statistics, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        runs.setdefault(b["run_name"], []).append(b)
print("field workload W(N), ms per frame: median and best of the runs")
print(f"{'N':>6} {'runtime':>9} {'floor':>9} {'ratio':>6} {'best':>9} {'floor':>9} {'ratio':>6}"
      f" {'allocs/frame':>13}")
for n in (100, 1000, 10000):
    w = [b["real_time"] for b in runs[f"BM_Field/{n}"]]
    f = [b["real_time"] for b in runs[f"BM_FieldFloor/{n}"]]
    allocs = max(b.get("allocs/frame", 0) for b in runs[f"BM_Field/{n}"])
    wm, fm = statistics.median(w), statistics.median(f)
    print(f"{n:>6} {wm:9.4f} {fm:9.4f} {wm / fm:6.2f} {min(w):9.4f} {min(f):9.4f}"
          f" {min(w) / min(f):6.2f} {allocs:13.3g}")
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
