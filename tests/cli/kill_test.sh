#!/usr/bin/env bash
# Kills a headless game at random moments while it writes its save file,
# again and again, and checks after every kill that the save parses and holds
# the values of one whole write (never a mix of two), that keys the game does
# not write are kept, and that no temporary file is left after the next start.
#   kill_test.sh BINARY [KILLS, default 300] [SECONDS at most, default 60]
set -uo pipefail
bin=$1
kills=${2:-300}
budget=${3:-60}
dir=$(mktemp -d "${TMPDIR:-/tmp}/eg-kill-XXXXXX")
trap 'rm -rf "$dir"' EXIT
# Each lightning strike bought costs 10 gold and writes "gold" and "set"
# together, so gold + 10 * set stays what it was in every whole save.
printf '[save1]\ngold=1000000000\nset=1\nkill=77\n[notes]\nmarker=kept\n' >"$dir/save.sav"
total=$((1000000000 + 10))
script=$dir/buy.egs
{
  echo "tapon store"
  for _ in $(seq 3000); do echo "tapon buy_set"; done
} >"$script"

check() {
  awk -v total="$total" '
    /^\[/ { section = $0; next }
    section == "[save1]" && /^gold=/ { gold = substr($0, 6); g++ }
    section == "[save1]" && /^set=/ { set = substr($0, 5); s++ }
    section == "[save1]" && /^kill=77$/ { k++ }
    section == "[notes]" && /^marker=kept$/ { m++ }
    END {
      if (g != 1 || s != 1 || k != 1 || m != 1) { print "keys missing or doubled"; exit 1 }
      if (gold + 10 * set != total) { print "gold " gold " and set " set " are from two writes"; exit 1 }
    }' "$dir/save.sav"
}

start=$SECONDS
done_kills=0
temps=0
writes_seen=0
last_set=1
while [ "$done_kills" -lt "$kills" ] && [ $((SECONDS - start)) -lt "$budget" ]; do
  "$bin" --headless --seed 1 --save-dir "$dir" --script "$script" >/dev/null 2>&1 &
  pid=$!
  sleep "0.0$((RANDOM % 60 + 10))"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  done_kills=$((done_kills + 1))
  if ! why=$(check); then
    echo "FAIL after kill $done_kills: $why"
    cat -v "$dir/save.sav" | head -n 20
    exit 1
  fi
  set_now=$(awk -F= '/^set=/ { print $2 }' "$dir/save.sav")
  [ "$set_now" != "$last_set" ] && writes_seen=$((writes_seen + 1))
  last_set=$set_now
  compgen -G "$dir/save.sav.tmp*" >/dev/null && temps=$((temps + 1))
done
# The next start tidies away what the last kill left.
printf 'expect room == room_menu\n' | "$bin" --headless --save-dir "$dir" --script - || exit 1
left=$(ls "$dir" | grep -v '^save.sav$' | grep -v '^buy.egs$' | grep -v '^game.lock$')
if [ -n "$left" ]; then
  echo "FAIL: left after the next start: $left"
  exit 1
fi
echo "$done_kills kills in $((SECONDS - start))s; the save moved on in $writes_seen of them," \
  "$temps left a temporary file (removed at the next start); $((last_set - 1)) strikes bought"
[ "$done_kills" -ge 100 ] || { echo "FAIL: only $done_kills kills in the time"; exit 1; }
