#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Throughput of the line as a fraction of plain blocking sockets, same run (goal: at least 0.9).
# The rates are bytes per CPU second of the process, both ends included (see bench/line.cpp).
set -euo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# Other work on a shared machine slows single runs at random: the runs are interleaved
# and each benchmark's best run counts.
"${BUILD_DIR:-build/release}/bin/bench_line" --benchmark_repetitions=10 \
  --benchmark_enable_random_interleaving=true --benchmark_format=json \
  --benchmark_out="$out" >/dev/null
python3 - "$out" <<'PY'
import json, sys
rate = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        name = b["name"].split("/")[0]
        rate[name] = max(rate.get(name, 0), b["bytes_per_second"])
rows = [("send, blocking", "BM_LineSend", "BM_PlainSend"),
        ("send, notified", "BM_LineSendNotified", "BM_PlainSend"),
        ("receive, blocking", "BM_LineRecv", "BM_PlainRecv")]
worst = min(rate[line] / rate[plain] for _, line, plain in rows)
for label, line, plain in rows:
    print(f"{label:18} line {rate[line] / 2**30:6.2f} GiB/s  plain {rate[plain] / 2**30:6.2f} GiB/s  ratio {rate[line] / rate[plain]:.2f}")
print(f"worst ratio {worst:.2f} (goal 0.90): {'met' if worst >= 0.9 else 'NOT met'}")
PY
