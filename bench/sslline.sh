#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Instructions of the SSL line against OpenSSL used directly (bench/sslline.cpp), each
# side alone under callgrind on a short run, where wall and CPU time on a shared
# machine are too noisy to decide: only the client's measured functions count
# (LineHandshakes/RawHandshakes, LineBulk/RawBulk), never the set-up or the server.
# Goals: handshake (145-root database) at most 1.2 times the raw client; bulk at least
# 0.99 of its throughput, that is raw instructions / line instructions >= 0.99.
set -euo pipefail
bin="${BUILD_DIR:-build/release}/bin/bench_sslline"
if ! command -v valgrind >/dev/null; then
  echo "valgrind is missing (scripts/setup installs it): instruction counts skipped"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# count NAME FUNCTION ARGS...: the instructions executed inside FUNCTION.
count() {
  local name=$1 function=$2
  shift 2
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect="${function}*" \
    --callgrind-out-file="$work/$name.%p" "$bin" "$@" >/dev/null 2>"$work/$name.log" || {
    echo "callgrind run $name failed:" >&2
    tail -5 "$work/$name.log" >&2
    return 1
  }
  cat "$work/$name".[0-9]* | awk '/^summary:/ {s += $2} END {print s + 0}'
}

report() {  # WHAT LINE RAW GOAL KIND(at-most: line/raw, at-least: raw/line)
  python3 - "$@" <<'PY'
import sys
what, line, raw, goal, kind = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
if line == 0 or raw == 0:
    print(f"{what:44} no instructions counted"); sys.exit()
ratio = line / raw if kind == "at-most" else raw / line
met = ratio <= goal if kind == "at-most" else ratio >= goal
print(f"{what:44} line {line:>14,} raw {raw:>14,}  ratio {ratio:.3f}  "
      f"(goal {kind.replace('-', ' ')} {goal:.2f}: {'met' if met else 'NOT met'})")
PY
}

n=10
line=$(count hs-line LineHandshakes --part=handshake-large --client=line --handshakes=$n --rounds=1)
raw=$(count hs-raw RawHandshakes --part=handshake-large --client=raw --handshakes=$n --rounds=1)
report "instructions, $n handshakes, 145-root db" "$line" "$raw" 1.2 at-most
for direction in send receive; do
  line=$(count "$direction-line" LineBulk --part=bulk --client=line --bulk-mib=16 --rounds=2 --direction=$direction)
  raw=$(count "$direction-raw" RawBulk --part=bulk --client=raw --bulk-mib=16 --rounds=2 --direction=$direction)
  report "instructions, bulk $direction 2 x 16 MiB" "$line" "$raw" 0.99 at-least
done
