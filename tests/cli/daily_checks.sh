#!/usr/bin/env bash
# The daily hunt from the command line: its options' errors, a replay whose
# start was edited refused by the replay runner, and the career's save left
# as it was by a daily run. daily_checks.sh BINARY
set -uo pipefail
bin=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/eg-daily-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect_err NAME STATUS PATTERN -- ARGS...
expect_err() {
  local name=$1 want=$2 pattern=$3
  shift 4
  local err status
  err=$(timeout 60 "$bin" "$@" 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq "$want" ] || fail "$name: exit $status, expected $want ($err)"
  grep -Eq -- "$pattern" <<<"$err" || fail "$name: '$err' does not match '$pattern'"
}

expect_err "impossible date" 2 "--date must be a date" -- --headless --autoplay --daily --date 2027-02-29
expect_err "date without daily" 2 "--date needs --daily" -- --headless --autoplay --date 2027-01-05
expect_err "daily with a ground" 2 "--daily plays the day's own" -- --headless --autoplay --daily --ground 2
expect_err "daily with a seed" 2 "--daily plays the day's own" -- --headless --autoplay --daily --seed 3
expect_err "headless daily alone" 2 "needs --autoplay" -- --headless --daily

# A day's run, and the same run with its start save given gold and a valid
# checksum: the first replays to the run's own hash, the second is refused.
"$bin" --headless --autoplay --daily --date 2027-01-05 --record "$work/run.egr" >"$work/run.json" ||
  fail "daily autoplay: exit $?"
played=$(sed -E 's/.*"hash":"([0-9a-f]+)".*/\1/' "$work/run.json")
replayed=$("$bin" --headless --replay "$work/run.egr" --hash | tail -1)
[ "$replayed" = "{\"hash\":\"$played\"}" ] || fail "daily replay: $replayed, played $played"
python3 - "$work/run.egr" "$work/forged.egr" <<'PY'
import sys
text = open(sys.argv[1]).read().replace("> gold=0\n", "> gold=90000\n", 1)
head = text[: text.rindex("\nend ") + 1]
end = text[len(head):].split()
signed = head + "end " + end[1] + " "
h = 0xCBF29CE484222325
for b in signed.encode():
    h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
open(sys.argv[2], "w").write(signed + "%016x\n" % h)
PY
expect_err "edited daily start" 2 "start save is not the daily start of 2027-01-05" -- --headless --replay "$work/forged.egr"

# The career's save is the same byte for byte after daily runs in its
# directory, and daily.ini beside it holds the days' bests and the streak.
mkdir -p "$work/player"
printf '[save1]\ngold=1234\nkill=77\ndiem1=5000\nset=9\n' >"$work/player/save.sav"
cp "$work/player/save.sav" "$work/career.sav"
for date in 2027-01-05 2027-01-06; do
  "$bin" --headless --autoplay --daily --date "$date" --save-dir "$work/player" >"$work/$date.json" ||
    fail "daily run of $date in the player's directory: exit $?"
done
cmp -s "$work/player/save.sav" "$work/career.sav" || fail "the career's save changed in a daily run"
for date in 2027-01-05 2027-01-06; do
  score=$(sed -E 's/.*"score":([0-9]+).*/\1/' "$work/$date.json")
  grep -qx "$date=$score" "$work/player/daily.ini" || fail "daily.ini lacks $date=$score"
done
grep -qx "days=2" "$work/player/daily.ini" || fail "daily.ini: no streak of 2 days"

# The board client's TLS libraries are not part of the game as loaded: they
# come with its network module, opened only when a board server is used.
if command -v ldd >/dev/null; then
  linked=$(ldd "$bin" | grep -E 'lib(ssl|crypto|cpp-httplib)\.' || true)
  [ -z "$linked" ] || fail "the game itself links the network's libraries: $linked"
fi
# Without the module beside the game, a run for the board is kept for later
# with the reason, and nothing is lost.
mkdir -p "$work/alone" "$work/nomodule"
cp "$bin" "$work/alone/eightgrounds"
printf '[settings]\nname=Module Tester\n' >"$work/nomodule/settings.ini"
err=$(timeout 120 "$work/alone/eightgrounds" --headless --autoplay --daily --date 2027-01-05 \
  --server http://127.0.0.1:9 --save-dir "$work/nomodule" 2>&1 >/dev/null)
grep -q "kept to be sent later.*cannot load the network module" <<<"$err" ||
  fail "no module: the run is not said to be kept for that reason: $err"
grep -qx "run 2027-01-05" "$work/nomodule/daily_queue.txt" 2>/dev/null ||
  fail "no module: the run is not in the queue"

[ "$failures" -eq 0 ] && echo "all daily checks passed"
[ "$failures" -eq 0 ]
