#!/usr/bin/env bash
# Soak run of acquisition against the virtual board at line rate; not part of CI.
# Usage: bench/soak.sh [SECONDS]   (default 600: ten minutes)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test
cmake --preset bench >/dev/null
cmake --build --preset bench --target soak quillon-board
QT_QPA_PLATFORM=offscreen build/bench/bench/soak "${1:-600}" 2> >(grep -v 'propagateSizeHints' >&2)
