#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Download throughput of the download window as a fraction of the curl command's, same server and file, same run (goal: at least 0.9).
set -euo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# Other work on a shared machine slows single runs at random: the runs are interleaved
# and each side's best run counts.
"${BUILD_DIR:-build/release}/bin/bench_download" --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true --benchmark_format=json \
  --benchmark_out="$out" >/dev/null
python3 - "$out" <<'PY'
import json, sys
rate = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration" and "error_occurred" not in b:
        name = b["name"].split("/")[0]
        rate[name] = max(rate.get(name, 0), b["bytes_per_second"])
window, curl = rate.get("BM_DownloadWindow", 0), rate.get("BM_CurlCommand", 0)
if not window or not curl:
    sys.exit("a side of the comparison failed: " + json.dumps(rate))
ratio = window / curl
print(f"256 MiB over HTTP  window {window / 2**20:7.1f} MiB/s  curl {curl / 2**20:7.1f} MiB/s  ratio {ratio:.2f}")
print(f"ratio {ratio:.2f} (goal 0.90): {'met' if ratio >= 0.9 else 'NOT met'}")
PY
