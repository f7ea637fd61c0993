#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# palisar connect against a socat echo service on 127.0.0.1, in both modes, with a trace.
# Usage: palisar_connect.sh PALISAR
set -euo pipefail
palisar=$1
command -v socat >/dev/null || { echo "socat is missing (scripts/setup installs it)" >&2; exit 1; }

work=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

# An echo service on a free port: socat exits at once when the port is taken.
for _ in $(seq 1 20); do
  port=$((20000 + RANDOM % 30000))
  socat TCP4-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork PIPE &
  pid=$!
  sleep 0.3
  kill -0 "$pid" 2>/dev/null && break
  pid=
done
[ -n "$pid" ] || { echo "no free port for the echo service" >&2; exit 1; }

head -c 300000 /dev/urandom > "$work/in"
for mode in "" --notify; do
  for host in 127.0.0.1 localhost; do
    echo "== $host ${mode:-blocking}"
    timeout 60 "$palisar" connect $host $port $mode < "$work/in" > "$work/out"
    cmp "$work/in" "$work/out"
  done
done

# The trace: a title block, then one data block per block sent or received, whose
# dump lines give back exactly the bytes that went each way.
head -c 5000 /dev/urandom > "$work/small"
for mode in "" --notify; do
  echo "== trace ${mode:-blocking}"
  timeout 60 "$palisar" connect 127.0.0.1 $port $mode --trace "$work/t.trc" < "$work/small" > "$work/out"
  cmp "$work/small" "$work/out"
  python3 - "$work/t.trc" "$work/small" "${mode:-blocking}" <<'PY'
import re, sys
trace, data, mode = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read(), sys.argv[3]
title, stamp, rest = trace.split(b"\r\n", 2)
assert title.startswith(b"palisar connect 127.0.0.1 "), title
assert re.fullmatch(rb".+, \d\d/\d\d/\d{4} - \d\d:\d\d:\d\d h", stamp), stamp
header = re.compile(rb"\r\nData (Sent To|Received From) Host  - (\d+)  bytes:\r\n")
got = {b"Sent To": b"", b"Received From": b""}
at = 0
while at < len(rest):
    m = header.match(rest, at)
    assert m, rest[at:at + 80]
    size, at = int(m.group(2)), m.end()
    block = b""
    while len(block) < size:
        line = rest[at:rest.index(b"\r\n", at)]
        n = min(16, size - len(block))
        assert len(line) == 36 + n and line[33:36] == b" - ", line
        block += bytes.fromhex(line[:33].decode())
        at += len(line) + 2
    got[m.group(1)] += block
assert got[b"Sent To"] == data, "sent blocks differ from the input"
assert got[b"Received From"] == data, "received blocks differ from the echo"
print("trace", mode, "ok:", len(trace), "bytes")
PY
done

# A refused connect reports its number and fails.
closed=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
for mode in "" --notify; do
  if "$palisar" connect 127.0.0.1 "$closed" $mode < /dev/null 2> "$work/err"; then
    echo "a refused connect succeeded" >&2; exit 1
  fi
  grep -q "Connection refused (10061)" "$work/err"
done
echo "palisar connect: all passed"
