#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# palisar connect without a client certificate against servers that ask for one
# (gnutls-serv by default) or require one (gnutls-serv -r, openssl s_server -Verify),
# and an unattended certificate file with a wrong password.
# Usage: palisar_client_cert.sh PALISAR
set -euo pipefail
palisar=$1

work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
. "$(dirname "$0")/../support/sserver.sh"

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=localhost \
  -keyout "$work/key.pem" -out "$work/cert.pem" -days 1 2>/dev/null
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=client \
  -addext extendedKeyUsage=clientAuth -keyout "$work/ckey.pem" -out "$work/ccert.pem" -days 1 2>/dev/null
openssl pkcs12 -export -inkey "$work/ckey.pem" -in "$work/ccert.pem" -out "$work/client.p12" -passout pass:pin

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# start_gnutls NAME [gnutls-serv options]: an echo server; sets port. gnutls-serv
# cannot choose its own port, so a taken one is tried again with another.
start_gnutls() {
  local name=$1
  shift
  for _ in 1 2 3 4 5; do
    port=$(free_port)
    gnutls-serv --echo --x509certfile "$work/cert.pem" --x509keyfile "$work/key.pem" -p "$port" "$@" \
      < /dev/null > "$work/$name.log" 2>&1 &
    local pid=$!
    for _ in $(seq 1 100); do
      grep -q "IPv4 .* port $port\.\.\.done" "$work/$name.log" && { pids+=("$pid"); return 0; }
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
  done
  echo "gnutls-serv $name did not start" >&2
  cat "$work/$name.log" >&2
  exit 1
}


printf 'one line for the echo\n' > "$work/in"

# expect_refused TEXT ARGS...: palisar connect ARGS fails (exit 1) saying TEXT.
expect_refused() {
  local text=$1
  shift
  if timeout 60 "$palisar" connect 127.0.0.1 "$port" --tls 117 "$@" < /dev/null > /dev/null 2> "$work/err"; then
    cat "$work/err"; echo "connected where it should not: $*" >&2; exit 1
  fi
  cat "$work/err"
  grep -q "$text" "$work/err" || { echo "missing: $text" >&2; exit 1; }
}

echo "== a server that asks: no certificate is sent, and it accepts"
start_gnutls asks
for mode in --unattended ""; do
  echo "-- ${mode:-attended (the selection cannot be answered here: Cancel)}"
  timeout 60 "$palisar" connect 127.0.0.1 "$port" --tls 117 $mode < "$work/in" > "$work/out" 2> "$work/err"
  cat "$work/err"
  cmp "$work/in" "$work/out"
  grep -q "client certificate problem code 1" "$work/err"
done
if [ -z "$mode" ] && ! grep -q "Select Certificate" "$work/err"; then
  echo "the attended run was never asked" >&2; exit 1
fi

echo "== servers that require one refuse, and say so"
start_gnutls requires -r --priority NORMAL:-VERS-TLS1.3
expect_refused "The host requires a client certificate" --unattended
start_s_server requires "$work/cert.pem" "$work/key.pem" -Verify 1 -verify_return_error -tls1_2
expect_refused "The host requires a client certificate" --unattended
expect_refused "The host requires a client certificate"
# TLS 1.3: the client's part of the handshake ends first, the refusal comes with the first read.
start_s_server requires13 "$work/cert.pem" "$work/key.pem" -Verify 1 -verify_return_error
expect_refused "The host requires a client certificate" --unattended
expect_refused "The host requires a client certificate" --notify --unattended

echo "== unattended with a certificate file it cannot use"
expect_refused "Invalid Password" --unattended --cert "$work/client.p12" --password wrong
expect_refused "The client certificate file cannot be read" --unattended --cert "$work/none.p12" --password pin
echo "all client-certificate cases passed"
