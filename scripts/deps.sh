#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Quillon need, when missing.
# Usage: scripts/deps.sh [build|display|test]
#   build: compiler, CMake, Qt; display: also a virtual display; test: also the test tools.
set -euo pipefail

# fonts-wine: the Tahoma that the main window is designed with.
build_pkgs=(g++ cmake ninja-build pkg-config qt6-base-dev fonts-dejavu-core fonts-wine)
# llvm: llvm-symbolizer, which names functions and lines in the fuzz targets' sanitizer reports.
# libx11-dev: the start-up benchmark watches the display for the window.
test_pkgs=(googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev llvm libx11-dev)
display_pkgs=(xvfb xauth)

want=("${build_pkgs[@]}")
case "${1:-build}" in
  build) ;;
  display) want+=("${display_pkgs[@]}") ;;
  test) want+=("${display_pkgs[@]}" "${test_pkgs[@]}") ;;
  *) echo "usage: $0 [build|display|test]" >&2; exit 2 ;;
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
