#!/usr/bin/env bash
# A capture of quillon-cli beside `head -c` reading the same kind of terminal into a file: the
# virtual board sends its pattern through a pseudo-terminal as fast as the terminal takes it,
# and each reader copies BYTES of it into a file. Prints, per round, the wall time, the CPU time
# (user + system) and the peak resident memory of each reader, and checks that each file holds
# exactly the pattern's first BYTES bytes.
# Usage: bench/cli_capture.sh [BYTES] [ROUNDS] [FOLDER]
#   BYTES   default 33554432 (32 MiB); ROUNDS default 5; FOLDER for the files, default a
#   scratch folder under /tmp (removed at the end).
# Needs build/ci (cmake --build build/ci --target quillon-cli quillon-board) and python3.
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

# Runs the reader and writes "wall user system maxrss_kib" of it to $work/time, from the
# kernel's accounting of the child (microseconds; GNU time rounds to 10 ms).
cat >"$work/timed.py" <<'PY'
import resource, subprocess, sys, time
out = sys.argv[1]
before = resource.getrusage(resource.RUSAGE_CHILDREN)
start = time.monotonic()
# GNU time reports the peak memory of the reader alone (this script's own counts that of the
# forked copy of Python before the reader starts).
status = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out + ".rss"] + sys.argv[2:]).returncode
wall = time.monotonic() - start
after = resource.getrusage(resource.RUSAGE_CHILDREN)
rss = int(open(out + ".rss").read().split()[-1])
with open(out, "w") as f:
    f.write("%.3f %.3f %.3f %d\n" % (wall, after.ru_utime - before.ru_utime,
                                    after.ru_stime - before.ru_stime, rss))
sys.exit(status)
PY
timed=(python3 "$work/timed.py" "$work/time")

check() {
  cmp -s "$1" "$work/expected.bin" || { echo "!! $1 differs from the pattern ($(stat -c %s "$1") bytes)" >&2; exit 1; }
}

printf '%-6s %-12s %8s %8s %8s %8s %10s\n' round reader wall_s user_s sys_s cpu_s maxrss_kib
row() { printf '%-6s %-12s %8s %8s %8s %8.3f %10s\n' "$1" "$2" "$3" "$4" "$5" "$(echo "$4 + $5" | bc)" "$6"; }
for round in $(seq 1 "$rounds"); do
  start_board
  "${timed[@]}" "$cli" receive --count "$bytes" --out "$folder/cli.bin" "$device" >/dev/null
  read -r wall user sys rss <"$work/time"
  stop_board
  check "$folder/cli.bin"
  row "$round" quillon-cli "$wall" "$user" "$sys" "$rss"
  start_board
  "${timed[@]}" head -c "$bytes" <"$device" >"$folder/head.bin"
  read -r wall user sys rss <"$work/time"
  stop_board
  check "$folder/head.bin"
  row "$round" "head -c" "$wall" "$user" "$sys" "$rss"
done
