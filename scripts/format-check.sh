#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format makes of it with the
# checked-in .clang-format. Fix with: scripts/format-check.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ "${1:-}" == "--fix" ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "format-check: the files above need clang-format (scripts/format-check.sh --fix)" >&2
  exit 1
fi
echo "format-check: ${#files[@]} files formatted"
