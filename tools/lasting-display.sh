#!/usr/bin/env bash
# Starts an Xvfb that lasts as long as the process whose id is given, and prints its display (":N").
# tools/lasting-display.sh owner-pid
set -euo pipefail
owner=${1:?usage: tools/lasting-display.sh owner-pid}
source "$(dirname "$0")/xvfb.sh"

start_xvfb lasting-display || exit 1
# Its own output goes nowhere, so that whoever reads this script's output is not held until the display ends.
(
  while kill -0 "$owner" 2>/dev/null && kill -0 "$xvfb_pid" 2>/dev/null; do sleep 1; done
  kill "$xvfb_pid" 2>/dev/null || true
) </dev/null >/dev/null 2>&1 &
echo "$xvfb_display"
