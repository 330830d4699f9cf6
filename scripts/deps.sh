#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Quillon need, when missing.
# Usage: scripts/deps.sh [build|test]   (build: compiler, CMake, Qt; test: also test tools)
set -euo pipefail

build_pkgs=(g++ cmake ninja-build pkg-config qt6-base-dev fonts-dejavu-core)
# llvm: llvm-symbolizer, which names functions and lines in the fuzz targets' sanitizer reports.
test_pkgs=(googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev llvm
           xvfb xauth)

want=("${build_pkgs[@]}")
if [ "${1:-build}" = test ]; then want+=("${test_pkgs[@]}"); fi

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
