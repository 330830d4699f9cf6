#!/usr/bin/env bash
# Builds Quillon (Release) and starts it. Pass --19200 to start the 19200-baud program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build
cmake --preset release >/dev/null
cmake --build --preset release

program=build/release/ui/Quillon
[ "${1:-}" = --19200 ] && program=build/release/ui/Quillon-19200
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found; starting Quillon on a virtual one (xvfb-run)." >&2
  scripts/deps.sh display >/dev/null
  exec xvfb-run -a "$program"
fi
exec "$program"
