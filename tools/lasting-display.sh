#!/usr/bin/env bash
# Starts an Xvfb that lasts as long as the process whose id is given, and prints its display (":N").
# tools/lasting-display.sh owner-pid
set -euo pipefail
owner=${1:?usage: tools/lasting-display.sh owner-pid}

number_file=$(mktemp)
# Xvfb picks a free display number itself and tells it on the descriptor, so parallel runs never collide.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$number_file" </dev/null >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 200); do
  [[ -s $number_file ]] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
number=$(tr -d '\n' <"$number_file")
rm -f "$number_file"
[[ -n $number ]] || {
  kill "$xvfb" 2>/dev/null || true
  echo "lasting-display: Xvfb did not start" >&2
  exit 1
}
# Its own output goes nowhere, so that whoever reads this script's output is not held until the display ends.
(
  while kill -0 "$owner" 2>/dev/null && kill -0 "$xvfb" 2>/dev/null; do sleep 1; done
  kill "$xvfb" 2>/dev/null || true
) </dev/null >/dev/null 2>&1 &
echo ":$number"
