#!/usr/bin/env bash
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

# A refused connect reports its number and fails.
closed=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
for mode in "" --notify; do
  if "$palisar" connect 127.0.0.1 "$closed" $mode < /dev/null 2> "$work/err"; then
    echo "a refused connect succeeded" >&2; exit 1
  fi
  grep -q "Connection refused (10061)" "$work/err"
done
echo "palisar connect: all passed"
