#!/usr/bin/env bash
# Builds the Debian package build/deb/quillon_<version>_amd64.deb: the programs built with
# Debian's hardening flags (dpkg-buildflags), installed under /usr and packed by CPack, with the
# dependencies dpkg-shlibdeps finds. Prints the package's path on the last line.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh package >&2

out=build/deb
# All of Debian's hardening, as a package built with debhelper and hardening=+all gets it.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS_CXX="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS_ALL="$(dpkg-buildflags --get LDFLAGS)"
# Build type None: the flags are Debian's alone, as in a Debian build.
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DQUILLON_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS="$CFLAGS_CXX" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS_ALL" >&2
cmake --build "$out" >&2
rm -f "$out"/quillon_*.deb
(cd "$out" && cpack -G DEB >&2)
ls "$out"/quillon_*_amd64.deb
