#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Quillon need, when missing.
# Usage: scripts/deps.sh [build|display|package|test|windows]
#   build: compiler, CMake, Qt, the icon renderer; display: also a virtual display;
#   package: also the Debian packaging tools; test: also the test tools, the packaging tools and
#   what the Windows build and its tests need; windows: the Windows build and its tests alone.
set -euo pipefail

# fonts-wine: the Tahoma that the main window is designed with.
# librsvg2-bin: rsvg-convert, which renders the icon's bitmap sizes from ui/quillon.svg.
build_pkgs=(g++ cmake ninja-build pkg-config qt6-base-dev fonts-dejavu-core fonts-wine librsvg2-bin)
# dpkg-dev: dpkg-shlibdeps and dpkg-buildflags; file: CPack's DEB generator finds the ELF files;
# groff-base: the check of the manual pages.
package_pkgs=(dpkg-dev file lintian groff-base)
# llvm: llvm-symbolizer, which names functions and lines in the fuzz targets' sanitizer reports.
# libx11-dev: the start-up benchmark watches the display for the window.
# clang-format: the format check, with the checked-in .clang-format. libxcb1-dev: the X11 suite
# plays another client of the display.
test_pkgs=(googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev llvm libx11-dev
           clang-format libxcb1-dev)
# qt6-base-private-dev: the accessibility suite switches Qt's accessibility on through Qt's
# platform interface. at-spi2-core, dbus-daemon (dbus-run-session), python3-pyatspi: the data
# view read over AT-SPI by a client of its own, on a session bus of the test's own.
test_pkgs+=(qt6-base-private-dev at-spi2-core dbus-daemon python3-pyatspi python3-gi)
# orca: what the screen reader says of a field, read from its debug output; x11-utils: xwininfo
# and gir1.2-gtk-3.0: Gdk, which give the window the input focus where no window manager does.
test_pkgs+=(orca x11-utils gir1.2-gtk-3.0)
# time, bc: bench/cli_capture.sh reads a reader's peak memory with GNU time and adds up CPU times.
test_pkgs+=(time bc)
# xxd: the dump that Display binary's benchmark is timed beside.
test_pkgs+=(xxd)
# xdotool: keys and clicks for the screenshots of dialogs in docs/ (docs/DEVELOPING.md).
display_pkgs=(xvfb xauth xdotool)
# The Windows programs: cross compiler, Wine to run their tests, Tahoma for the prefix, and
# makensis for the installer (file checks that it is a 64-bit program), and locales, whose
# ja_JP source the suite of a double-byte code page compiles (localedef).
windows_pkgs=(g++-mingw-w64-x86-64-posix wine wine64 fonts-wine nsis file locales)

want=("${build_pkgs[@]}")
case "${1:-build}" in
  build) ;;
  display) want+=("${display_pkgs[@]}") ;;
  package) want+=("${package_pkgs[@]}") ;;
  test) want+=("${display_pkgs[@]}" "${test_pkgs[@]}" "${package_pkgs[@]}" "${windows_pkgs[@]}") ;;
  windows) want+=("${display_pkgs[@]}" "${windows_pkgs[@]}") ;;
  *) echo "usage: $0 [build|display|package|test|windows]" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
