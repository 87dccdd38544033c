#!/usr/bin/env bash
# Runs a command on a display: the one there is, or else a fresh Xvfb with openbox, which end with the command.
# The screen is 1920 x 1080, like the desktop that the window tests assume.
set -euo pipefail
(($#)) || {
  echo "usage: tools/with-display.sh command [argument...]" >&2
  exit 2
}
[[ -z ${DISPLAY:-} ]] || exec "$@"

started=()
stop_started() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_started EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# Xvfb picks a free display number itself and tells it on the descriptor, so parallel runs never collide.
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$number_file" 2>/dev/null &
started+=($!)
for _ in $(seq 100); do
  [[ -s $number_file ]] && break
  kill -0 "${started[0]}" 2>/dev/null || break
  sleep 0.05
done
number=$(tr -d '\n' <"$number_file")
rm -f "$number_file"
[[ -n $number ]] || {
  echo "with-display: Xvfb did not start" >&2
  exit 1
}
export DISPLAY=:$number

openbox --sm-disable >/dev/null 2>&1 &
started+=($!)
# Windows mapped before the window manager runs keep no frame and no focus.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done

# No session bus: GLib would start one per program, which outlives it.
[[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus
"$@" &
command=$!
started=("$command" "${started[@]}")
status=0
wait "$command" || status=$?
exit "$status"
