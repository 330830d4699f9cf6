#!/usr/bin/env bash
# Start-up time of Quillon against a bare Qt 6 window built the same way (Release), from exec
# to the window mapped, on a virtual X display; not part of CI.
# Usage: bench/startup.sh [RUNS]   (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test
cmake --preset bench >/dev/null
cmake --build --preset bench --target Quillon bare_window startup
xvfb-run -a -s "-screen 0 1280x1024x24" \
  build/bench/bench/startup "${1:-10}" build/bench/ui/Quillon build/bench/bench/bare_window
