#!/usr/bin/env bash
# Installs what the tests need, builds with warnings as errors and runs every test suite, then
# runs them again under AddressSanitizer and UndefinedBehaviorSanitizer, then fuzzes, then
# builds and checks the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test
export QT_QPA_PLATFORM=offscreen

echo "== Format (clang-format, the checked-in .clang-format)"
scripts/format-check.sh

echo "== Build and test (warnings are errors)"
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci -j2

# Any report fails its test: the code is built with -fno-sanitize-recover=all, and the asan test
# preset sets ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS (tests/sanitizers/lsan.supp).
echo "== Build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan -j2

echo "== Windows programs (mingw-w64) and their tests under Wine"
scripts/windows.sh test

echo "== Fuzz (30 s per target)"
scripts/fuzz.sh 30

echo "== Debian package (build, contents, lintian)"
scripts/check-deb.sh
