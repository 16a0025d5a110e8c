#!/usr/bin/env bash
# Runs the benchmarks of bench/ on one core and prints the field workload
# against its hand-written floor. Build the release preset first.
#   scripts/bench.sh [--render] [extra Google Benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."
bench=build/release/bench/eg_bench
core=${EG_BENCH_CORE:-2}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# Runtime and floor interleaved at random, repeated, so that the load of the
# machine falls on both alike; medians are compared.
taskset -c "$core" "$bench" --benchmark_filter='Field' --benchmark_repetitions=9 \
  --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 \
  --benchmark_report_aggregates_only=true --benchmark_format=json "$@" >"$out"
python3 - "$out" <<'PY'
import json, sys
runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
print("field workload W(N), median ms per frame")
print(f"{'N':>6} {'runtime':>9} {'floor':>9} {'ratio':>6} {'allocs/frame':>13}")
for n in (100, 1000, 10000):
    w, f = runs[f"BM_Field/{n}"], runs[f"BM_FieldFloor/{n}"]
    print(f"{n:>6} {w['real_time']:9.4f} {f['real_time']:9.4f} {w['real_time']/f['real_time']:6.2f}"
          f" {w.get('allocs/frame', 0):13.3g}")
PY
taskset -c "$core" "$bench" --benchmark_filter='Hunt|Render' "$@"
# Start-up and a level's start and end as in a window: the picture workers
# run beside the frame on a second core, as they do in the game (on one core
# they take the frame's own time slices, and its worst frame becomes the
# scheduler's).
taskset -c "$core,$((core + 1))" "$bench" --benchmark_filter='Startup|LevelStart' "$@"
