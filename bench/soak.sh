#!/usr/bin/env bash
# Soak run of acquisition against the virtual board, at line rate unless told; not part of CI.
# Usage: bench/soak.sh [SECONDS] [--rate BYTES] [--interval MS]   (default 600 s at line rate)
#   Four hours of line rate (55 MB, 1.7 million lines) in about eight minutes:
#   bench/soak.sh 480 --rate 115200 --interval 10
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test
cmake --preset bench >/dev/null
cmake --build --preset bench --target soak quillon-board
QT_QPA_PLATFORM=offscreen build/bench/bench/soak "${@:-600}" 2> >(grep -v 'propagateSizeHints' >&2)
