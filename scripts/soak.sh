#!/usr/bin/env bash
# A long run under the sanitizers: the built-in player over all eight grounds
# for about FRAMES frames in all, then random taps, drags and keys in every
# room. Any sanitizer report or unexpected exit fails it.
#   scripts/soak.sh [FRAMES, default 1000000] [BINARY]
# Without BINARY it builds an optimised ASan + UBSan game in build/soak (the
# debug build of the suite would take several times as long). A round's eight
# games run side by side, as many at once as there are cores (EG_JOBS sets
# it): the same games, seeds and frames as one after the other.
set -uo pipefail
cd "$(dirname "$0")/.."
target=${1:-1000000}
bin=${2:-}
jobs=${EG_JOBS:-$(nproc)}
[ "$jobs" -le 6 ] || jobs=6
if [ -z "$bin" ]; then
  scripts/setup.sh
  cmake -S . -B build/soak -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEG_WERROR=ON \
    -DEG_SANITIZE=ON -DEG_WITH_SDL=OFF -DEG_BUILD_TESTS=OFF -DEG_BUILD_BENCH=OFF >/dev/null &&
    cmake --build build/soak -j"$jobs" --target eightgrounds || exit 1
  bin=build/soak/eightgrounds
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "SOAK FAILED: $*"
  exit 1
}
frames=0
round=0
start=$SECONDS
# One ground's game of a round: its output, errors and exit status in
# $work/gGROUND.
play_ground() {
  local ground=$1 dir=$work/g$1
  mkdir -p "$dir"
  # A save whose score opens every ground.
  [ -e "$dir/save.sav" ] || printf '[save1]\ndiem1=7000000\n' >"$dir/save.sav"
  local status=0
  "$bin" --headless --autoplay --seed "$((round * 10 + ground))" --ground "$ground" \
    --levels 25 --save-dir "$dir" >"$dir.out" 2>"$dir.err" || status=$?
  echo "$status" >"$dir.status"
}
while [ "$frames" -lt "$target" ]; do
  round=$((round + 1))
  running=0
  for ground in 1 2 3 4 5 6 7 8; do
    if [ "$running" -ge "$jobs" ]; then
      wait -n
      running=$((running - 1))
    fi
    play_ground "$ground" &
    running=$((running + 1))
  done
  wait
  for ground in 1 2 3 4 5 6 7 8; do
    status=$(cat "$work/g$ground.status" 2>/dev/null || echo 99)
    # The built-in player may run out of time on a hard level (exit 1); a
    # sanitizer report or a crash is a failure.
    if [ "$status" -gt 1 ] || grep -q "Sanitizer\|runtime error" "$work/g$ground.err"; then
      cat "$work/g$ground.err"
      fail "ground $ground, round $round: exit $status"
    fi
    n=$(awk -F'"frames":' '{ split($2, a, ","); s += a[1] } END { print s + 0 }' "$work/g$ground.out")
    frames=$((frames + n))
  done
done
echo "autoplay: $frames frames over 8 grounds in $round rounds, $((SECONDS - start))s"

# Random input in every room the game has.
rooms=$(grep -rhoE '"room_[a-z0-9_]+"' src | tr -d '"' | sort -u)
scripts=0
for room in $rooms; do
  printf 'goto %s\n' "$room" | "$bin" --headless --script - >/dev/null 2>&1 || continue
  for seed in 1 2 3; do
    RANDOM=$((seed * 7919 + ${#room}))
    {
      echo "goto $room"
      echo "step 75"
      for _ in $(seq 250); do
        x=$((RANDOM % 1200 - 30)) y=$((RANDOM % 700 - 30))
        case $((RANDOM % 8)) in
        0 | 1 | 2) echo "tap $x $y $((RANDOM % 12 + 1))" ;;
        3) echo "press $x $y"; echo "step 2"; echo "move $((RANDOM % 1136)) $y"; echo "step 3"; echo "release" ;;
        4) echo "key $(((RANDOM % 5 == 0) ? 8 : (RANDOM % 2 ? 98 : 97)))" ;;
        5) echo "key $((RANDOM % 2 ? 16 : 38))" ;;
        *) echo "step $((RANDOM % 20 + 1))" ;;
        esac
      done
      echo "dump"
    } >"$work/taps.egs"
    if ! "$bin" --headless --seed "$seed" --script "$work/taps.egs" >/dev/null 2>"$work/err" ||
      grep -q "Sanitizer\|runtime error" "$work/err"; then
      cat "$work/err"
      cp "$work/taps.egs" "soak-failed-$room-$seed.egs"
      fail "random taps in $room (seed $seed); script kept as soak-failed-$room-$seed.egs"
    fi
    scripts=$((scripts + 1))
  done
done
echo "random taps: $scripts scripts over $(wc -w <<<"$rooms") candidate rooms; total $((SECONDS - start))s"
