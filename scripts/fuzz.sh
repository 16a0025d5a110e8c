#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (under ASan + UBSan) and
# runs each one for a bounded time from the committed corpus in fuzz/corpus.
# A finding fails the run and prints the input that caused it. A fuzzer uses
# one core: as many targets run at once as there are cores (EG_JOBS sets it),
# each for its full time.
#   scripts/fuzz.sh [SECONDS per target, default 60] [TARGET...]
# (targets: save harness cli replay; all when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(save harness cli replay)
scripts/setup.sh
need=(clang libclang-rt-dev)
scripts/install-packages.sh "${need[@]}"
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DEG_FUZZ=ON -DEG_SANITIZE=ON -DEG_WITH_SDL=OFF -DEG_BUILD_TESTS=OFF -DEG_BUILD_BENCH=OFF \
  >/dev/null
jobs=${EG_JOBS:-$(nproc)}
[ "$jobs" -le 6 ] || jobs=6
cmake --build "$build" -j"$jobs" --target "${targets[@]/#/fuzz_}"
# The save target writes a file per input: on a memory file system when
# there is one, so that flushing it costs next to nothing.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
runs=$(mktemp -d /tmp/eg-fuzz-runs-XXXXXX)
trap 'rm -rf "$runs"' EXIT

# One target from its corpus; its report goes to $runs/TARGET.report and its
# exit status to $runs/TARGET.status.
fuzz_one() {
  local target=$1 rss=4096 status=0
  # The replay reader must never need much memory for a few kilobytes.
  [ "$target" = replay ] && rss=1024
  local work
  work=$(mktemp -d /tmp/eg-fuzz-XXXXXX)
  cp fuzz/corpus/"$target"/* "$work"/
  mkdir -p "$work/found"
  {
    echo "== fuzz_$target for ${seconds}s"
    if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb="$rss" \
      -max_len=4096 -print_final_stats=1 -artifact_prefix="$work/found/" "$work" \
      >"$work/log" 2>&1; then
      status=1
      tail -n 60 "$work/log"
      for f in "$work"/found/*; do
        [ -e "$f" ] || continue
        echo "-- input that failed ($f), as text and as bytes:"
        cat -v "$f"
        echo
        od -A d -c "$f" | head -n 40
      done
    else
      grep -aE "stat::number_of_executed_units|stat::peak_rss_mb|cov:" "$work/log" | tail -n 3
    fi
  } >"$runs/$target.report"
  echo "$status" >"$runs/$target.status"
  rm -rf "$work"
}

running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$target" &
  running=$((running + 1))
done
wait
status=0
for target in "${targets[@]}"; do
  cat "$runs/$target.report"
  [ "$(cat "$runs/$target.status" 2>/dev/null)" = 0 ] || status=1
done
exit $status
