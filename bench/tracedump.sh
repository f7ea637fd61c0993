#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Dumps the same 16 MiB of random bytes with our trace writer and with xxd, each
# into a file, and prints the speed ratio (goal: at least 2).
set -euo pipefail
BUILD_DIR=${BUILD_DIR:-build/release}
program="$BUILD_DIR/bin/bench_tracedump"
command -v xxd >/dev/null || { echo "tracedump: xxd is missing (scripts/setup installs it)" >&2; exit 1; }
[ -x "$program" ] || { echo "tracedump: $program is missing (build with -DVESK_BUILD_BENCH=ON)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c $((16 * 1024 * 1024)) /dev/urandom > "$work/input"

# xxd: the best of five runs, in milliseconds.
best_xxd=
for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  xxd "$work/input" > "$work/xxd.out"
  end=$(date +%s%N)
  ms=$(( (end - start) / 1000000 ))
  if [ -z "$best_xxd" ] || [ "$ms" -lt "$best_xxd" ]; then best_xxd=$ms; fi
done

# Ours: the benchmark's own minimum over its repetitions, in milliseconds.
VESK_BENCH_INPUT="$work/input" "$program" --benchmark_repetitions=5 \
  --benchmark_format=json --benchmark_out="$work/ours.json" --benchmark_out_format=json >/dev/null
ours=$(python3 - "$work/ours.json" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
print(min(b["real_time"] for b in runs))
PY
)

python3 - "$best_xxd" "$ours" <<'PY'
import sys
xxd, ours = float(sys.argv[1]), float(sys.argv[2])
print(f"16 MiB dump: trace writer {ours:.1f} ms, xxd {xxd:.1f} ms")
print(f"trace writer speed / xxd speed: {xxd / ours:.2f}  (goal: at least 2.00)")
PY
