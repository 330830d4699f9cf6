#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them all, printing their tables.
# Extra arguments go to every benchmark program, e.g. --benchmark_repetitions=3.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test
export QT_QPA_PLATFORM=offscreen

echo "== Build (bench preset, Release)"
cmake --preset bench >/dev/null
cmake --build --preset bench

for program in link_bench ports_bench ui_bench display_bench; do
  echo "== $program"
  # The offscreen platform says once per window that it cannot size windows; that is no result.
  build/bench/bench/$program "$@" 2> >(grep -v 'propagateSizeHints' >&2)
done
