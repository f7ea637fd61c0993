#!/usr/bin/env bash
# Sending through the SSL line as a fraction of openssl s_client, to the same s_server, same run (goal: at least 0.9).
# The rates are bytes per CPU second of the sending client (see bench/sslline.cpp).
set -euo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# Single runs on a shared machine are slowed at random: runs are interleaved and
# each benchmark's best run counts.
"${BUILD_DIR:-build/release}/bin/bench_sslline" --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true --benchmark_format=json \
  --benchmark_out="$out" >/dev/null
python3 - "$out" <<'PY'
import json, sys
rate = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration" and not b.get("error_occurred"):
        name = b["name"].split("/")[0]
        rate[name] = max(rate.get(name, 0), b["bytes_per_second"])
line, peer = rate["BM_SslLineSend"], rate["BM_OpensslClientSend"]
print(f"send over TLS  line {line / 2**30:6.2f} GiB/s  s_client {peer / 2**30:6.2f} GiB/s  ratio {line / peer:.2f}")
print(f"ratio {line / peer:.2f} (goal 0.90): {'met' if line / peer >= 0.9 else 'NOT met'}")
PY
