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

source "$(dirname "$0")/xvfb.sh"
start_xvfb with-display || exit 1
started+=("$xvfb_pid")
export DISPLAY=$xvfb_display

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
