#!/usr/bin/env bash
# Runs a Windows test program under Wine against the Linux virtual board, as a COM port.
# Usage: scripts/wine-board.sh BOARD PORT [board options...] -- program.exe [arguments...]
# PORT is the name the program opens: COMn, or \\.\COMn (which ports above 9 need).
#
# Starts BOARD (the Linux quillon-board) with the given options on a pseudo-terminal, makes sure
# XON/XOFF flow control is off on its slave (Wine keeps the tty's flow control when a program sets
# the line, and 0x11 and 0x13 would then vanish), links the slave into the Wine prefix as COMn,
# and runs the program through scripts/wine-run.sh with QUILLON_TEST_PORT=COMn and
# QUILLON_TEST_TALLY naming a file where the program writes "sent=N received=M": what the
# board should have sent and received. Then stops the board and compares its report with that.
# Exits non-zero when the program fails, the board fails, or the counts differ.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -ge 4 ] || { echo "usage: $0 BOARD COMn [board options...] -- program.exe [arguments...]" >&2; exit 2; }
board="$1"
port="$2"
shift 2
board_args=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  board_args+=("$1")
  shift
done
[ "${1:-}" = -- ] || { echo "$0: no -- before the program" >&2; exit 2; }
shift
[ -x "$board" ] || { echo "$0: no board program at $board (build the ci preset's quillon-board)" >&2; exit 2; }

export WINEPREFIX="${QUILLON_WINEPREFIX:-$root/build/wine-prefix}"
"$root/scripts/wine-run.sh" --prefix-only

work="$(mktemp -d)"
# COMn, or \\.\COMn as ports above 9 are named: the prefix's dosdevices/comn is the port.
device="${port##*\\}"
link="$WINEPREFIX/dosdevices/${device,,}"
board_pid=""
cleanup() {
  [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null && wait "$board_pid" 2>/dev/null
  [ -L "$link" ] && rm -f "$link"
  rm -rf "$work"
}
trap cleanup EXIT

# The board prints its slave device on the first line of its output once the pair is set up.
mkfifo "$work/out"
"$board" "${board_args[@]}" --report-file "$work/report" >"$work/out" 2>"$work/board.log" &
board_pid=$!
slave=""
read -r -t 60 slave <"$work/out" || true
if [ -z "$slave" ] || [ ! -c "$slave" ]; then
  echo "$0: the board did not start:" >&2
  cat "$work/board.log" >&2
  exit 1
fi
# With --wait-open any open of the slave starts the board's stream, so it is left alone: the
# board's pair is raw from the start, and raw mode has no XON/XOFF either way.
case " ${board_args[*]} " in
  *" --wait-open "*) ;;
  *) stty -F "$slave" -ixon -ixoff ;;
esac
ln -sfn "$slave" "$link"

# The far end closing makes wineserver, whose controlling terminal the pty has become, list its
# objects on its own stderr; wine-run.sh starts the server with that output discarded.
status=0
QUILLON_TEST_PORT="$port" QUILLON_TEST_TALLY="Z:$work/tally" \
  "$root/scripts/wine-run.sh" "$@" || status=$?

kill "$board_pid"
board_status=0
wait "$board_pid" || board_status=$?
board_pid=""
if [ "$board_status" -ne 0 ]; then
  echo "$0: the board failed ($board_status):" >&2
  cat "$work/board.log" >&2
  status=1
fi
report="$(cat "$work/report" 2>/dev/null || echo "no report")"
expected="$(cat "$work/tally" 2>/dev/null || echo "no tally")"
echo "board on $port (${board_args[*]}): $report; the program expected: $expected"
if [ "$report" != "$expected" ]; then
  echo "$0: the board's counts differ from the program's" >&2
  status=1
fi
exit "$status"
