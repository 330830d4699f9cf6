#!/usr/bin/env bash
# on-display.sh COMMAND [ARGS...]: runs COMMAND on a virtual X display of its own and returns its
# exit code. Xvfb picks a free display number itself and writes it to a pipe once it accepts
# clients (-displayfd), so runs side by side never race for a number and nothing waits by time.
# -noreset: a server that resets when its last client leaves refuses the next one meanwhile.
set -euo pipefail

dir=$(mktemp -d)
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
number=
read -r number <"$dir/display" || true
if [ -z "$number" ]; then
  echo "on-display: Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"
status=0
"$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "on-display: the command failed ($status) on $DISPLAY; the server said:" >&2
  cat "$dir/xvfb.log" >&2
fi
exit "$status"
