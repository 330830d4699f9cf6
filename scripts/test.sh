#!/usr/bin/env bash
# Installs what the tests need, builds with warnings as errors and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test
export QT_QPA_PLATFORM=offscreen

echo "== Build and test (warnings are errors)"
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci -j2
