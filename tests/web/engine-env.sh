#!/usr/bin/env bash
# Runs a command where every browser engine can draw and play sound: a
# virtual screen (Xvfb; WebKitGTK draws in a real window) and a private
# pulseaudio with a null sink (Firefox starts no audio without a device).
# Both are started here and stopped when the command ends.
# Usage: tests/web/engine-env.sh COMMAND [ARGUMENTS...]
set -euo pipefail
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run PULSE_SERVER=unix:$work/run/pulse.sock
HOME=$work pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no --log-target=stderr \
  --log-level=error --load="module-native-protocol-unix socket=$work/run/pulse.sock auth-anonymous=1" \
  --load="module-null-sink sink_name=eightgrounds_null" 2>"$work/pulse.log" &
pids+=($!)
# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp -noreset >"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "engine-env.sh: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
pactl info >/dev/null 2>&1 || { echo "engine-env.sh: pulseaudio did not start: $(cat "$work/pulse.log")" >&2; exit 1; }
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
status=0
"$@" || status=$?
exit $status
