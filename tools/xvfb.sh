# Sourced by the scripts that start a display of their own. start_xvfb NAME starts an Xvfb of 1920 x 1080, like
# the desktop that the window tests assume, and sets xvfb_pid and xvfb_display (":N"); it says NAME in its error.
start_xvfb() {
  local number_file number
  number_file=$(mktemp)
  # Xvfb picks a free display number itself and tells it on the descriptor, so parallel runs never collide.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$number_file" </dev/null >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [[ -s $number_file ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  number=$(tr -d '\n' <"$number_file")
  rm -f "$number_file"
  if [[ -z $number ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    echo "$1: Xvfb did not start" >&2
    return 1
  fi
  xvfb_display=:$number
}
