#!/usr/bin/env bash
# The Windows programs, cross-built with mingw-w64 on Debian, their packages and their tests.
# Usage: scripts/windows.sh [build|package|test]
#   build    Quillon.exe and Quillon-19200.exe (and the test programs) in build/windows
#   package  also the zip and the 64-bit installer, in build/windows/packages
#   test     also runs the test suites under Wine (a prefix of their own, build/wine-prefix, and a
#            virtual display when there is none), then installs, starts and uninstalls the
#            installer's programs there
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-build}"
case "$mode" in
  build | package | test) ;;
  *) echo "usage: $0 [build|package|test]" >&2; exit 2 ;;
esac

scripts/deps.sh windows
# The tests' windows, and the Wine desktop that the test programs share, need one display for
# the whole run: a virtual one when there is none.
if [ "$mode" = test ] && [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$mode"
fi
cmake --preset windows >/dev/null
cmake --build --preset windows
[ "$mode" = build ] && exit 0

# The window programs exist once the Win32 backend of the widget layer is built; the
# command-line program always.
programs=()
grep -q '^QUILLON_BUILD_UI:BOOL=ON' build/windows/CMakeCache.txt && programs=(Quillon.exe Quillon-19200.exe)

rm -rf build/windows/packages
cpack --preset windows
zip=$(ls build/windows/packages/Quillon-*-win64.zip)
installer=${zip%.zip}.exe
# The zip holds one folder with the programs (the console program quillon-cli.exe among them), the README and the licence, and nothing else.
documents=(README.md)
[ -f LICENSE ] && documents+=(LICENSE)
top=$(basename "$zip" .zip)
expected=$(printf '%s\n' "${programs[@]}" quillon-cli.exe "${documents[@]}" | sed "s|^|$top/|" | sort)
listed=$(cmake -E tar tf "$zip" | sort)
if [ "$listed" != "$expected" ]; then
  printf 'The zip holds:\n%s\nexpected:\n%s\n' "$listed" "$expected" >&2
  exit 1
fi
echo "$zip: $(echo $listed)"
echo "$installer: $(file -b "$installer")"
[ "$mode" = package ] && exit 0

# The serial suites under Wine talk to the Linux virtual board, which the ci preset builds.
cmake --preset ci >/dev/null
# cli_test runs quillon-cli.exe through its table of cases from Linux (cli_wine_test).
cmake --build --preset ci --target quillon-board cli_test

# The prefixes' wineservers and desktops outlive the test programs by 30 s; they end with the
# run, before its virtual display does (the others are those of the 192-dpi suites and of code
# page 932).
stop_wine() {
  for prefix in build/wine-prefix build/windows/wine-prefix-192dpi build/windows/wine-prefix-cp932; do
    # -k fails where the server has ended already, which is no failure of the run; under set -e
    # an unguarded failure here would end the run with it.
    if [ -d "$prefix" ]; then WINEPREFIX="$PWD/$prefix" wineserver -k 2>/dev/null || true; fi
  done
}
trap stop_wine EXIT
ctest --preset windows -j2
if [ ${#programs[@]} -eq 0 ]; then
  echo "No window programs in this build: the installer test is left out"
  exit 0
fi
scripts/wine-install-test.sh "$installer" build/windows/tests/start_check.exe
