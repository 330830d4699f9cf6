#!/usr/bin/env bash
# Soak run of Quillon's window under Wine: acquisition against the Linux virtual board at line
# rate (38400 baud: 3840 bytes/s), the board mapped into the Wine prefix as a COM port.
# Usage: bench/soak-wine.sh [SECONDS] [--rate BYTES] [--interval MS]   (default 600 s at line rate)
#   --rate and --interval as for bench/soak.sh; the board gets the same rate.
#
# Builds the windows preset's soak.exe and the ci preset's quillon-board, then runs the soak
# through scripts/wine-board.sh, which compares the board's report of what it sent with the
# bytes the soak showed. Under xvfb-run when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
rate=3840
soak_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --rate) rate="${2:-}"; soak_args+=(--rate "$rate"); shift 2 || true ;;
    --interval) soak_args+=(--interval "${2:-}"); shift 2 || true ;;
    *) seconds="$1"; shift ;;
  esac
done
for number in "$seconds" "$rate"; do
  case "$number" in
    '' | *[!0-9]*) echo "usage: $0 [SECONDS] [--rate BYTES] [--interval MS]" >&2; exit 2 ;;
  esac
done
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$seconds" "${soak_args[@]}"
fi

scripts/deps.sh windows
cmake --preset windows >/dev/null
cmake --build --preset windows --target soak
cmake --preset ci >/dev/null
cmake --build --preset ci --target quillon-board

export QUILLON_WINEPREFIX="$PWD/build/wine-prefix"
# The prefix's wineserver outlives the run by 30 s; it ends with the script, before the display.
stop_wine() { WINEPREFIX="$QUILLON_WINEPREFIX" wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT

log="$(mktemp)"
status=0
scripts/wine-board.sh build/ci/tools/quillon-board '\\.\COM18' \
  --pattern --rate "$rate" --count $((seconds * rate)) --wait-open \
  -- build/windows/bench/soak.exe "$seconds" "${soak_args[@]}" 2>&1 | tee "$log" || status=$?
# The board's count, "sent=N" on the script's last line, against the bytes the view showed (the
# Windows program's lines end with a carriage return).
sent="$(sed -n 's/^board on .*: sent=\([0-9]*\) received=.*/\1/p' "$log")"
shown="$(sed -n 's/^bytes shown: *\([0-9]*\).*/\1/p' "$log")"
rm -f "$log"
if [ -n "$sent" ] && [ -n "$shown" ]; then
  echo "bytes sent:        $sent (the board's report)"
  echo "bytes lost:        $((sent - shown))"
fi
[ "$status" -eq 0 ] && echo "soak-wine: OK" || echo "soak-wine: FAILED"
exit "$status"
