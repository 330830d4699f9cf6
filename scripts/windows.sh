#!/usr/bin/env bash
# Builds the Windows programs with mingw-w64 on Debian; with "test" also runs their tests under
# Wine (a prefix of their own, build/wine-prefix, and a virtual display when there is none).
# Usage: scripts/windows.sh [build|test]
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-build}"
scripts/deps.sh windows
cmake --preset windows >/dev/null
cmake --build --preset windows

[ "$mode" = test ] || exit 0
# The serial suites under Wine talk to the Linux virtual board, which the ci preset builds.
cmake --preset ci >/dev/null
cmake --build --preset ci --target quillon-board
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset windows -j2
fi
ctest --preset windows -j2
