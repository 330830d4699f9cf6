#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset) and runs each for a bounded time on a fresh copy
# of its seed corpus, then prints each target's figures. Fails if any target found a fault.
# Usage: scripts/fuzz.sh [seconds per target, default 30]
# The committed seeds in fuzz/corpus/ are never written to: the working corpus of a target is
# build/fuzz/corpus-<name>, a crashing input lands in build/fuzz/artifacts-<name>/ and the whole
# libFuzzer output in build/fuzz/<name>.log.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [seconds per target, default 30]" >&2
  exit 2
fi
targets=(convert modestring hexdump)
# An input that runs this long counts as a hang, a fault like a crash.
per_input_timeout=10
out=build/fuzz

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# One line of libFuzzer's last status report, e.g. "#5231 DONE cov: 415 ft: 773 corp: 43/257b".
field() {  # field <name> <status line>: the value after "<name>: "
  sed -n "s/.* $1: \([^ ]*\).*/\1/p" <<<"$2"
}

rows=()
failed=()
for name in "${targets[@]}"; do
  target="${name}_fuzz"
  corpus="$out/corpus-$name"
  artifacts="$out/artifacts-$name"
  log="$out/$name.log"
  rm -rf "$corpus" "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  cp fuzz/corpus/"$name"/* "$corpus"/

  echo "-- $target: ${seconds} s on a copy of fuzz/corpus/$name"
  status=0
  # libFuzzer stops itself after max_total_time; the outer limit only guards against a wedge.
  timeout --kill-after=10 "$((seconds + 120))" \
    "$out/fuzz/$target" -max_total_time="$seconds" -timeout="$per_input_timeout" \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1 || status=$?

  done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE ' "$log" | tail -n 1 || true)"
  execs_per_s="$(sed -n 's/^stat::average_exec_per_sec:[[:space:]]*//p' "$log" | tail -n 1)"
  if [ "$status" -ne 0 ] || [ -z "$done_line" ]; then
    failed+=("$target")
    echo "!! $target failed (exit $status); last lines of $log:" >&2
    tail -n 40 "$log" >&2
    for input in "$artifacts"/*; do
      [ -e "$input" ] && echo "   input kept; replay it with: $out/fuzz/$target $input" >&2
    done
    rows+=("$target|$seconds|${execs_per_s:--}|-|-|-|FAULT (exit $status)")
    continue
  fi
  rows+=("$target|$seconds|$execs_per_s|$(field cov "$done_line")|$(field ft "$done_line")|$(field corp "$done_line")|ok")
done

echo
printf '%-16s %7s %8s %6s %6s %12s  %s\n' target seconds exec/s cov ft "corpus" result
for row in "${rows[@]}"; do
  IFS='|' read -r t s e c f k r <<<"$row"
  printf '%-16s %7s %8s %6s %6s %12s  %s\n' "$t" "$s" "$e" "$c" "$f" "$k" "$r"
done
echo "(cov: code edges reached, ft: coverage features, corpus: inputs/bytes at the end)"

if [ ${#failed[@]} -ne 0 ]; then
  echo "Fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
