#!/usr/bin/env bash
# Command-line and process-level checks of the game binary, one group per
# ctest test: cli_checks.sh BINARY GROUP [window|no-window]. A build without
# a window skips the cases that open one.
set -uo pipefail
bin=$1
group=$2
window=${3:-window}
work=$(mktemp -d "${TMPDIR:-/tmp}/eg-cli-XXXXXX")
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
failures=0
windowed() { [ "$window" = window ]; }
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect_run NAME STATUS PATTERN [STDIN] -- ARGS...: runs the game and checks
# the exit status and that standard error holds one line matching PATTERN.
expect_run() {
  local name=$1 want=$2 pattern=$3 input=$4
  shift 5
  local err status
  err=$(printf '%b' "$input" | timeout 60 "$bin" "$@" 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq "$want" ] || fail "$name: exit $status, expected $want (stderr: $err)"
  if [ -n "$pattern" ]; then
    grep -Eq -- "$pattern" <<<"$err" || fail "$name: stderr '$err' does not match '$pattern'"
    [ "$(grep -c . <<<"$err")" -le 1 ] || fail "$name: more than one line on stderr: $err"
    [ "${#err}" -le "${maxlen:-200}" ] || fail "$name: error line of ${#err} characters"
  fi
}

case $group in
errors)
  touch "$work/file"
  # name status pattern stdin -- args
  expect_run "script is a directory" 2 "directory" "" -- --headless --script "$work"
  expect_run "seed 2^64" 2 "--seed.*out of range" "" -- --headless --seed 18446744073709551616 --script -
  expect_run "seed 1e20" 2 "--seed.*not a whole number" "" -- --headless --seed 1e20 --script -
  expect_run "seed -1" 2 "--seed.*not a whole number" "" -- --headless --seed -1 --script -
  expect_run "largest seed" 0 "" "expect room == room_menu\n" -- --headless --seed 18446744073709551615 --script -
  expect_run "ground 1e308" 2 "--ground" "" -- --headless --autoplay --ground 1e308
  expect_run "levels 1e308" 2 "--levels" "" -- --headless --autoplay --levels 1e308
  expect_run "bot seed without autoplay" 2 "--bot-seed needs --autoplay" "" -- --headless --bot-seed 3 --script -
  expect_run "bot seed -1" 2 "--bot-seed.*not a whole number" "" -- --headless --autoplay --bot-seed -1
  expect_run "level list with a save dir" 2 "--levels as a list.*without --save-dir" "" -- --headless --autoplay --levels 1-3 --save-dir "$work"
  expect_run "store maybe" 2 "--store must be off, on or profile" "" -- --headless --autoplay --store maybe
  expect_run "balance store maybe" 2 "--store: 'maybe'" "" -- --balance --store off,maybe --out "$work/b"
  expect_run "modes 5" 2 "goes outside 1 to 4" "" -- --balance --modes 5 --out "$work/b"
  printf '[ground 1]\nclock = 5\n' >"$work/t.tune"
  printf 'clock = 5\n' >"$work/t2.tune"
  expect_run "tune outside balance" 2 "--tune belongs to --balance" "" -- --headless --autoplay --tune "$work/t.tune"
  expect_run "tune a bad file" 2 "t2.tune, line 1: 'clock' comes before any section" "" -- --balance --tune "$work/t2.tune" --out "$work/b" < /dev/null
  expect_run "compare a file that is not a report" 2 "is not a balance report's CSV" "" -- --compare "$work/t.tune" "$work/t.tune" --out "$work/c"
  expect_run "mode 5" 2 "--mode.*out of range" "" -- --headless --autoplay --mode 5
  expect_run "levels of 400 digits" 2 "--levels.*out of range" "" -- --headless --autoplay --levels "$(printf '9%.0s' $(seq 400))"
  expect_run "frame 0" 2 "--screenshot-frame" "" -- --screenshot-frame 0
  mkdir -p "$work/locked"
  windowed && expect_run "windowed locked ground" 2 "ground 8 is locked" "" -- --autoplay --ground 8 --no-ads --save-dir "$work/locked"
  expect_run "headless locked ground" 2 "ground 8 is locked" "" -- --headless --autoplay --ground 8 --save-dir "$work/locked"
  # A save value that is not valid UTF-8 is replaced in the JSON of dump.
  mkdir -p "$work/utf8"
  printf '[save1]\ngold=12\nname=\xff\xfe\xc3\n' >"$work/utf8/save.sav"
  out=$(printf 'dump\n' | "$bin" --headless --save-dir "$work/utf8" --script - 2>&1)
  status=$?
  [ "$status" -eq 0 ] || fail "dump of invalid UTF-8: exit $status ($out)"
  grep -q '"name":"\\ufffd' <<<"$out" || grep -q '"name":"�' <<<"$out" ||
    fail "dump of invalid UTF-8: no replacement character in $out"
  # --levels at the top of its range plays on (it used to overflow and stop).
  timeout 3 "$bin" --headless --autoplay --seed 1 --levels 2147483647 >"$work/levels.out" 2>&1
  status=$?
  [ "$status" -eq 124 ] || fail "levels 2147483647: exit $status, expected to play on: $(cat "$work/levels.out")"
  ;;
savedir)
  touch "$work/file"
  long=$work/$(printf 'd%.0s' $(seq 300))
  expect_run "save dir is a file" 2 "cannot use save directory .*file" "" -- --headless --save-dir "$work/file" --script -
  expect_run "save dir under a file" 2 "cannot use save directory" "" -- --headless --save-dir "$work/file/sub" --script -
  maxlen=1000 expect_run "save dir name too long" 2 "cannot use save directory.*too long" "" -- --headless --save-dir "$long" --script -
  expect_run "autoplay save dir is a file" 2 "cannot use save directory" "" -- --headless --autoplay --save-dir "$work/file"
  mkdir -p "$work/ro"
  chmod 555 "$work/ro"
  if [ "$(id -u)" -eq 0 ]; then
    # Root writes anywhere: try as the unprivileged user.
    chmod 755 "$work"
    err=$(setpriv --reuid=65534 --regid=65534 --clear-groups "$bin" --headless --save-dir "$work/ro" --script - </dev/null 2>&1)
    status=$?
  else
    err=$("$bin" --headless --save-dir "$work/ro" --script - </dev/null 2>&1)
    status=$?
  fi
  [ "$status" -eq 2 ] && grep -q "cannot use save directory" <<<"$err" ||
    fail "unwritable save dir: exit $status ($err)"
  # A full disk, where a small file system can be mounted (root, and a
  # system that lets it); skipped elsewhere.
  mkdir -p "$work/full"
  if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=16k tmpfs "$work/full" 2>/dev/null; then
    dd if=/dev/zero of="$work/full/fill" bs=1k count=64 2>/dev/null
    err=$(printf 'expect room == room_menu\n' | "$bin" --headless --save-dir "$work/full" --script - 2>&1)
    status=$?
    umount "$work/full"
    [ "$status" -eq 2 ] && grep -q "cannot use save directory.*No space" <<<"$err" ||
      fail "full disk: exit $status ($err)"
  else
    echo "full disk: skipped (cannot mount a small file system here)"
  fi
  # In a window the game goes on without a usable directory, and says so;
  # a missing one is created.
  if windowed; then
    err=$("$bin" --no-ads --save-dir "$work/file" --screenshot "$work/shot.png" --screenshot-frame 3 2>&1)
    status=$?
    [ "$status" -eq 0 ] && grep -q "cannot use save directory" <<<"$err" ||
      fail "windowed, save dir is a file: exit $status ($err)"
    "$bin" --no-ads --save-dir "$work/win/deeper" --screenshot "$work/shot.png" --screenshot-frame 3 \
      >/dev/null 2>&1
    [ -d "$work/win/deeper" ] || fail "windowed: missing save dir was not created"
  fi
  # A missing directory is created.
  expect_run "missing save dir" 0 "" "expect room == room_menu\n" -- --headless --save-dir "$work/new/deeper" --script -
  [ -d "$work/new/deeper" ] || fail "missing save dir was not created"
  ;;
limits)
  # Under a file-size limit a save fails instead of ending the game: the old
  # file stays whole and the script goes on.
  mkdir -p "$work/fs"
  {
    printf '[save1]\ngold=500\nset=1\n[notes]\n'
    for i in $(seq 400); do printf 'line%d=some text to make the file larger\n' "$i"; done
  } >"$work/fs/save.sav"
  cp "$work/fs/save.sav" "$work/old.sav"
  script='tapon store\nexpect room == room_store\ntapon buy_set\nexpect set == 2\nexpect save(set) == 1\n'
  err=$(printf "$script" | bash -c 'ulimit -f 8; exec "$0" "$@"' "$bin" --headless --seed 1 --save-dir "$work/fs" --script - 2>&1)
  status=$?
  [ "$status" -eq 0 ] || fail "file-size limit: exit $status ($err)"
  cmp -s "$work/fs/save.sav" "$work/old.sav" || fail "file-size limit: the save changed"
  [ -z "$(ls "$work/fs" | grep -v '^save.sav$\|^game.lock$')" ] || fail "file-size limit: left $(ls "$work/fs")"
  # Autoplay whose saves fail says so and ends with 1, not 0.
  err=$(bash -c 'ulimit -f 8; exec "$0" "$@"' "$bin" --headless --autoplay --levels 1 --seed 1 \
    --save-dir "$work/fs" 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 1 ] && grep -q "progress was not saved" <<<"$err" ||
    fail "autoplay with failing saves: exit $status ($err)"
  cmp -s "$work/fs/save.sav" "$work/old.sav" || fail "autoplay, file-size limit: the save changed"
  ;;
lock)
  # One game a save directory: while a first game runs (its script still
  # coming), a second is told and refused, and the first's progress is whole.
  mkdir -p "$work/one"
  printf '[save1]\ngold=500\nset=1\n' >"$work/one/save.sav"
  mkfifo "$work/in"
  "$bin" --headless --seed 1 --save-dir "$work/one" --script - <"$work/in" >"$work/first.out" 2>&1 &
  first=$!
  exec 3>"$work/in"
  printf 'tapon store\nexpect room == room_store\ntapon buy_set\nexpect save(set) == 2\n' >&3
  # (It reads its whole script before it plays; it holds the directory from the start.)
  for _ in $(seq 100); do
    [ -e "$work/one/game.lock" ] && ! flock -n "$work/one/game.lock" true && break
    sleep 0.05
  done
  expect_run "second game, autoplay" 2 "another game is using .*one" "" -- --headless --autoplay \
    --levels 1 --save-dir "$work/one"
  expect_run "second game, script" 2 "another game is using .*one" "" -- --headless \
    --save-dir "$work/one" --script -
  # In a window: told on a card (and on standard error), and nothing played.
  if windowed; then
    err=$("$bin" --no-ads --save-dir "$work/one" --screenshot "$work/shot.png" --screenshot-frame 3 2>&1)
    status=$?
    [ "$status" -eq 2 ] && grep -q "another game is using" <<<"$err" ||
      fail "windowed second game: exit $status ($err)"
    [ ! -e "$work/shot.png" ] || fail "windowed second game: it played"
  fi
  printf 'expect save(set) == 2\n' >&3
  exec 3>&-
  wait "$first" || fail "first game: exit $? ($(cat "$work/first.out"))"
  grep -q "^set=2" "$work/one/save.sav" || fail "first game's save: $(cat "$work/one/save.sav")"
  # Once it has ended, the next game plays.
  expect_run "after the first" 0 "" "" -- --headless --autoplay --levels 1 --save-dir "$work/one"
  ;;
hostile)
  # Files that are not what they should be, in the places the command line
  # names: each read ends at once with a reason; nothing is written over.
  mkdir -p "$work/h"
  mkfifo "$work/h/pipe"
  mkdir "$work/h/dir"
  truncate -s 80M "$work/h/huge"
  ln -s "$work/h/pipe" "$work/h/link"
  expect_run "replay is a pipe" 2 "cannot read replay .*a pipe" "" -- --headless --replay "$work/h/pipe"
  expect_run "replay is a link to a pipe" 2 "a pipe" "" -- --headless --replay "$work/h/link"
  expect_run "replay is huge" 2 "larger than" "" -- --headless --replay "$work/h/huge"
  expect_run "replay is a directory" 2 "a directory" "" -- --headless --replay "$work/h/dir"
  expect_run "script is a pipe" 2 "cannot read script .*a pipe" "" -- --headless --script "$work/h/pipe"
  expect_run "record to a pipe" 1 "is a pipe, not a regular file; not written" "" -- --headless \
    --autoplay --levels 1 --record "$work/h/pipe"
  [ -p "$work/h/pipe" ] || fail "record to a pipe: the pipe was replaced"
  if mknod "$work/h/node" c 1 7 2>/dev/null; then
    expect_run "record to a device" 1 "is a device" "" -- --headless --autoplay --levels 1 \
      --record "$work/h/node"
    [ -c "$work/h/node" ] || fail "record to a device: the node was replaced"
  fi
  # The balance run finds out that it cannot write before it plays.
  mkdir -p "$work/bo/balance.html"
  expect_run "balance into a directory" 2 "balance.html is a directory" "" -- --balance \
    --out "$work/bo"
  # A save that is a pipe or a link to a zero device: autoplay starts from
  # the defaults at once, says why, and leaves the thing alone.
  mkdir -p "$work/s1" "$work/s2"
  mkfifo "$work/s1/save.sav"
  expect_run "save is a pipe" 1 "" "" -- --headless --autoplay --levels 1 --save-dir "$work/s1" \
    --record "$work/s1/r.egr"
  err=$(timeout 5 "$bin" --headless --autoplay --levels 1 --save-dir "$work/s1" 2>&1 >/dev/null)
  grep -q "cannot read the save file .*a pipe" <<<"$err" || fail "save is a pipe: $err"
  [ -p "$work/s1/save.sav" ] || fail "save is a pipe: the pipe was replaced"
  if mknod "$work/zero" c 1 5 2>/dev/null; then
    ln -s "$work/zero" "$work/s2/save.sav"
    err=$(timeout 5 "$bin" --headless --autoplay --levels 1 --save-dir "$work/s2" \
      --record "$work/s2/r.egr" 2>&1 >/dev/null)
    grep -q "cannot read the save file .*a device" <<<"$err" || fail "save links to a device: $err"
    grep -q "^save none" "$work/s2/r.egr" || fail "save links to a device: the replay took it"
  fi
  ;;
signals)
  # The temporary save directory of a headless run goes when it is stopped
  # by a signal, and after a run killed outright, at the next start.
  export TMPDIR=$work/tmp
  mkdir -p "$TMPDIR"
  for sig in TERM INT HUP KILL; do
    printf 'step 100000000\n' | "$bin" --headless --seed 1 --script - >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 100); do
      compgen -G "$TMPDIR/eightgrounds-*" >/dev/null && break
      sleep 0.05
    done
    compgen -G "$TMPDIR/eightgrounds-*" >/dev/null || fail "$sig: no temporary directory seen"
    kill -s "$sig" "$pid"
    wait "$pid" 2>/dev/null
    if [ "$sig" = KILL ]; then
      printf 'expect room == room_menu\n' | "$bin" --headless --script - || fail "run after KILL"
    fi
    left=$(ls "$TMPDIR")
    [ -z "$left" ] || fail "$sig: left $left"
    rm -rf "${TMPDIR:?}"/*
  done
  ;;
saveline)
  # In a window, a save that fails puts a line along the bottom of the
  # screen: white text on the darkened band, where a game whose saves are
  # kept shows none (the same frame of the same autoplay).
  mkdir -p "$work/ok" "$work/bad/save.sav"
  for d in ok bad; do  # both at once: each plays in real time
    "$bin" --no-ads --seed 1 --autoplay --levels 2 --save-dir "$work/$d" \
      --screenshot "$work/$d.png" --screenshot-frame 600 >/dev/null 2>&1 &
  done
  wait
  [ -f "$work/ok.png" ] && [ -f "$work/bad.png" ] || fail "the window runs took no screenshot"
  white() {
    convert "$1" -crop 1136x44+0+596 -colorspace gray -threshold 90% -format "%[fx:mean*1000]" info:
  }
  ok=$(white "$work/ok.png")
  bad=$(white "$work/bad.png")
  awk -v ok="$ok" -v bad="$bad" 'BEGIN { exit !(ok < 5 && bad > 20) }' ||
    fail "the bottom line: white per mille $ok with saves kept, $bad with saves failing"
  ;;
*)
  echo "unknown group $group"
  exit 2
  ;;
esac
[ "$failures" -eq 0 ] || exit 1
echo "all $group checks passed"
