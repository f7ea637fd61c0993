#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# palisar connect --tls against openssl s_server -rev on 127.0.0.1, in both modes.
# Usage: palisar_connect_tls.sh PALISAR
set -euo pipefail
palisar=$1

work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
. "$(dirname "$0")/../support/sserver.sh"

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=localhost \
  -keyout "$work/key.pem" -out "$work/cert.pem" -days 1 2>/dev/null


printf 'first line\nsecond line of the host\nlast\n' > "$work/in"
printf 'enil tsrif\ntsoh eht fo enil dnoces\ntsal\n' > "$work/want"

start_s_server modern "$work/cert.pem" "$work/key.pem"
for mode in "" --notify; do
  echo "== ${mode:-blocking}"
  timeout 60 "$palisar" connect 127.0.0.1 "$port" --tls 117 $mode < "$work/in" > "$work/out" 2> "$work/err"
  cat "$work/err"
  cmp "$work/want" "$work/out"
  grep -q "SSL established" "$work/err"
  grep -q 'server certificate: subject "localhost", issuer "localhost", status 52, problem code 1' "$work/err"
  grep -q "Version:" "$work/err"
done

# An old protocol fails with the line's own text and a non-zero exit.
if timeout 60 "$palisar" connect 127.0.0.1 "$port" --tls 132 < /dev/null 2> "$work/err"; then
  echo "an SSL 3 handshake succeeded" >&2; exit 1
fi
grep -q "SSL protocol error" "$work/err"

# Server verification, unattended, against the certificate database of an
# application directory: refused without the authority, accepted with it.
app="$work/app"
mkdir -p "$app/security/certificates/trustedCAs"
echo "== verify, untrusted"
if VESK_APP_DIR="$app" timeout 60 "$palisar" connect localhost "$port" --tls 117 --verify --unattended \
     < /dev/null 2> "$work/err"; then
  cat "$work/err"; echo "an untrusted server was accepted" >&2; exit 1
fi
cat "$work/err"
grep -Eq "server certificate problem [2-8]," "$work/err"
echo "== verify, trusted"
cp "$work/cert.pem" "$app/security/certificates/trustedCAs/X509CertDB.mep"
VESK_APP_DIR="$app" timeout 60 "$palisar" connect localhost "$port" --tls 117 --verify --unattended \
  < "$work/in" > "$work/out" 2> "$work/err"
cat "$work/err"
cmp "$work/want" "$work/out"
grep -q 'status 0, problem code 0' "$work/err"

# TLS 1.0 only when asked for, against a host that offers nothing newer.
start_s_server old "$work/cert.pem" "$work/key.pem" -tls1 -cipher DEFAULT@SECLEVEL=0
echo "== TLS 1.0"
timeout 60 "$palisar" connect 127.0.0.1 "$port" --tls 210 < "$work/in" > "$work/out" 2> "$work/err"
cmp "$work/want" "$work/out"
if timeout 60 "$palisar" connect 127.0.0.1 "$port" --tls 117 < /dev/null 2> "$work/err"; then
  echo "the negotiating method accepted TLS 1.0" >&2; exit 1
fi
grep -q "SSL protocol error" "$work/err"
# Misbehaving hosts behind a relay (TLS 1.2, so the relay sees the record types):
# a record cut short fails with its own text, a close without close_notify after a
# whole record is a normal end with all the data.
start_s_server relayed "$work/cert.pem" "$work/key.pem" -tls1_2
relay() {
  : > "$work/relay-$1.log"
  python3 "$(dirname "$0")/../support/misbehavingpeer.py" "$1" "$port" > "$work/relay-$1.log" &
  pids+=($!)
  for _ in $(seq 1 100); do
    relay_port=$(sed -n 's/^PORT \([0-9]*\)$/\1/p' "$work/relay-$1.log")
    [ -n "$relay_port" ] && return 0
    sleep 0.1
  done
  echo "the relay $1 did not start" >&2; exit 1
}
relay cut
for mode in "" --notify; do
  echo "== cut record ${mode:-blocking}"
  if timeout 60 "$palisar" connect 127.0.0.1 "$relay_port" --tls 117 $mode < "$work/in" > "$work/out" 2> "$work/err"; then
    cat "$work/err"; echo "a cut record passed for a clean end" >&2; exit 1
  fi
  grep -q "SSL connection truncated" "$work/err"
  [ ! -s "$work/out" ]
done
relay close
for mode in "" --notify; do
  echo "== close without close_notify ${mode:-blocking}"
  printf 'first line\n' | timeout 60 "$palisar" connect 127.0.0.1 "$relay_port" --tls 117 $mode > "$work/out" 2> "$work/err"
  [ "$(cat "$work/out")" = "enil tsrif" ]
done

# A host that accepts and never speaks: --timeout ends the handshake in time.
relay silent
for mode in "" --notify; do
  echo "== silent host ${mode:-blocking}"
  start=$(date +%s%N)
  if timeout 60 "$palisar" connect 127.0.0.1 "$relay_port" --tls 117 --timeout 2 $mode < /dev/null 2> "$work/err"; then
    cat "$work/err"; echo "a silent host completed a handshake" >&2; exit 1
  fi
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  grep -q "SSL handshake timed out" "$work/err"
  [ "$took" -lt 3500 ] || { echo "the time-out took ${took} ms" >&2; exit 1; }
done

echo "palisar connect --tls: all passed"
