#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (under ASan + UBSan) and
# runs each one for a bounded time from the committed corpus in fuzz/corpus.
# A finding fails the run and prints the input that caused it.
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
cmake --build "$build" -j6 --target "${targets[@]/#/fuzz_}"
# The save target writes a file per input: on a memory file system when
# there is one, so that flushing it costs next to nothing.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
status=0
for target in "${targets[@]}"; do
  # The replay reader must never need much memory for a few kilobytes.
  rss=4096
  [ "$target" = replay ] && rss=1024
  work=$(mktemp -d /tmp/eg-fuzz-XXXXXX)
  cp fuzz/corpus/"$target"/* "$work"/
  mkdir -p "$work/found"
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
  rm -rf "$work"
done
exit $status
