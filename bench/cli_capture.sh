#!/usr/bin/env bash
# A capture of quillon-cli beside `head -c` reading the same kind of terminal into a file: the
# virtual board sends its pattern through a pseudo-terminal as fast as the terminal takes it,
# and each reader copies BYTES of it into a file. Prints, per round, the wall time, the CPU time
# (user + system) and the peak resident memory of each reader, and checks that each file holds
# exactly the pattern's first BYTES bytes.
# Usage: bench/cli_capture.sh [BYTES] [ROUNDS] [FOLDER]
#   BYTES   default 33554432 (32 MiB); ROUNDS default 5; FOLDER for the files, default a
#   scratch folder under /tmp (removed at the end).
# Needs build/ci (cmake --build build/ci --target quillon-cli quillon-board) and GNU time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bytes="${1:-33554432}"
rounds="${2:-5}"
build="${QUILLON_BUILD:-$root/build/ci}"
cli="$build/cli/quillon-cli"
board="$build/tools/quillon-board"
work="$(mktemp -d)"
folder="${3:-$work}"
board_pid=""
cleanup() {
  if [ -n "$board_pid" ]; then kill "$board_pid" 2>/dev/null || true; wait "$board_pid" 2>/dev/null || true; fi
  rm -rf "$work"
  rm -f "$folder/cli.bin" "$folder/head.bin"
}
trap cleanup EXIT

# The pattern's first BYTES bytes: 16-byte records, a 64-bit big-endian record number and its
# complement (tools/BoardPattern.h).
python3 - "$bytes" "$work/expected.bin" <<'PY'
import struct, sys
count, path = int(sys.argv[1]), sys.argv[2]
with open(path, "wb") as out:
    records = (count + 15) // 16
    step = 65536
    written = 0
    for first in range(0, records, step):
        chunk = b"".join(struct.pack(">QQ", r, ~r & 0xFFFFFFFFFFFFFFFF)
                         for r in range(first, min(first + step, records)))
        chunk = chunk[:count - written]
        out.write(chunk)
        written += len(chunk)
PY

# Starts a board that sends BYTES once the device is opened; sets $device.
start_board() {
  mkfifo "$work/out"
  "$board" --pattern --rate 1000000000 --count "$bytes" --wait-open >"$work/out" 2>/dev/null &
  board_pid=$!
  read -r device <"$work/out"
  rm -f "$work/out"
}
stop_board() {
  kill "$board_pid"
  wait "$board_pid" || true
  board_pid=""
}

# GNU time writes "wall user system maxrss_kib" of the reader to $work/time.
timed=(/usr/bin/time -f "%e %U %S %M" -o "$work/time")

check() {
  cmp -s "$1" "$work/expected.bin" || { echo "!! $1 differs from the pattern ($(stat -c %s "$1") bytes)" >&2; exit 1; }
}

printf '%-6s %-12s %8s %8s %8s %10s\n' round reader wall_s user_s sys_s maxrss_kib
for round in $(seq 1 "$rounds"); do
  start_board
  "${timed[@]}" "$cli" receive --count "$bytes" --out "$folder/cli.bin" "$device" >/dev/null
  read -r wall user sys rss <"$work/time"
  stop_board
  check "$folder/cli.bin"
  printf '%-6s %-12s %8s %8s %8s %10s\n' "$round" quillon-cli "$wall" "$user" "$sys" "$rss"
  start_board
  "${timed[@]}" head -c "$bytes" <"$device" >"$folder/head.bin"
  read -r wall user sys rss <"$work/time"
  stop_board
  check "$folder/head.bin"
  printf '%-6s %-12s %8s %8s %8s %10s\n' "$round" "head -c" "$wall" "$user" "$sys" "$rss"
done
