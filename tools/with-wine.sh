#!/usr/bin/env bash
# Runs a Windows program under Wine: tools/with-wine.sh program.exe [arguments...]
# The prefix is made once and kept outside the build tree, so later starts take about two seconds. The program's
# output and exit code come through unchanged; without a display it gets a virtual one.
set -euo pipefail

cache=${XDG_CACHE_HOME:-$HOME/.cache}/mirn/wine
template=$cache/template
# Each checkout gets its own prefix, and with it its own server, so that runs of different checkouts never see
# each other's named objects and windows. It is made of hard links to one template, which takes a second.
checkout=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=$cache/prefixes/$(printf %s "$checkout" | md5sum | cut -c1-16)
export WINEARCH=win64 WINEDEBUG=-all
# No menu entries on the host, and no offer to install Mono or Gecko, which nothing here needs. No debugger either: a
# program that crashes ends at once with its exit code, where the debugger that Wine starts would wait for ever.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d;winedbg.exe=d"
# Wine's Recycle Bin is the desktop trash of this folder, which it needs to exist: each prefix has its own, so a
# program under test never fills the user's.
export XDG_DATA_HOME=$WINEPREFIX/data

prepare_prefix() {
  [[ -f $WINEPREFIX/.ready ]] && return
  mkdir -p "$cache/prefixes"
  # Runs started side by side wait for the one that builds the prefix.
  exec 9>"$cache/.lock"
  flock 9
  if [[ ! -f $template/.ready ]]; then
    rm -rf "$template"
    WINEPREFIX=$template wine wineboot --init >/dev/null 2>&1
    WINEPREFIX=$template wineserver -w
    touch "$template/.ready"
  fi
  if [[ ! -f $WINEPREFIX/.ready ]]; then
    rm -rf "$WINEPREFIX"
    # The server writes into its registry files, so those are copies; nothing writes into the other files.
    cp -al "$template" "$WINEPREFIX"
    for file in "$WINEPREFIX"/*.reg; do cp --remove-destination "$template/${file##*/}" "$file"; done
  fi
  flock -u 9
  exec 9>&-
}

start_display() {
  [[ -n ${DISPLAY:-} ]] && return
  numbers=$(mktemp)
  Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$numbers" 2>/dev/null &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$numbers"' EXIT
  for _ in $(seq 100); do
    [[ -s $numbers ]] && break
    sleep 0.05
  done
  [[ -s $numbers ]] || {
    echo "with-wine: Xvfb did not start" >&2
    exit 1
  }
  export DISPLAY=:$(head -n 1 "$numbers")
}

# The server and the services that the first program starts live on, and would hold its output open.
start_session() {
  wineserver </dev/null >/dev/null 2>&1 || true
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

# Whoever ends this script ends the program: with a display of our own in the way, the signal is passed on.
run() {
  [[ -n ${xvfb:-} ]] || exec wine "$@"
  wine "$@" <&0 &
  program=$!
  trap 'kill -TERM "$program" 2>/dev/null || true' TERM INT HUP
  local status=0
  wait "$program" || status=$?
  # A signal ends the wait early, while the program still winds down.
  while kill -0 "$program" 2>/dev/null; do
    status=0
    wait "$program" || status=$?
  done
  exit "$status"
}

(($#)) || {
  echo "usage: tools/with-wine.sh program.exe [arguments...]" >&2
  exit 2
}
prepare_prefix
mkdir -p "$XDG_DATA_HOME"
start_display
start_session
run "$@"
