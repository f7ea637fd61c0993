#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# A real TN3270 host behind a real TLS terminator: hercules with a TN3270 console on
# loopback behind stunnel4 with a certificate of a test authority; palisar connect
# with method 117 and server verification against the stored authority receives the
# telnet negotiation (IAC DO TERMINAL-TYPE first), answers it as a 3278 terminal and
# writes a trace whose character column is translated from EBCDIC.
# Usage: palisar_tn3270.sh PALISAR   (exit 77: skipped)
set -euo pipefail
palisar=$1

for tool in hercules stunnel4 openssl python3 xxd; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup installs hercules and stunnel4)"
    exit 77
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  # hercules ignores SIGTERM: every process started here ends by its id with
  # SIGKILL, and is waited for (bounded by the kernel, not by the process).
  for p in "${pids[@]}"; do kill -KILL "$p" 2> /dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

# wait_for FILE TEXT: until FILE holds TEXT, ten seconds at most.
wait_for() {
  for _ in $(seq 1 100); do
    grep -q "$2" "$1" 2> /dev/null && return 0
    sleep 0.1
  done
  echo "no '$2' in $1:" >&2
  cat "$1" >&2
  exit 1
}
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# The test authority and the terminator's certificate for localhost.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=TN3270 Test Root" \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=keyCertSign,cRLSign \
  -keyout ca.key -out ca.pem -days 2 2> /dev/null
openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=localhost \
  -keyout server.key -out server.csr 2> /dev/null
printf 'subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n' > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 1 -extfile server.ext \
  -out server.pem 2> /dev/null
mkdir -p app/security/certificates/trustedCAs
cp ca.pem app/security/certificates/trustedCAs/X509CertDB.mep

# The host: a System/370 with a TN3270 console on loopback and one 3270 device.
console=$(free_port)
cat > hercules.cnf << CNF
ARCHMODE  S/370
MAINSIZE  16
NUMCPU    1
CNSLPORT  127.0.0.1:$console
0700      3270
CNF
hercules -f hercules.cnf -d < /dev/null > hercules.log 2>&1 &
pids+=($!)
wait_for hercules.log "Waiting for console connection on port $console"

# The terminator in front of it.
tls=$(free_port)
cat > stunnel.conf << CNF
foreground = yes
pid =
[tn3270]
accept = 127.0.0.1:$tls
connect = 127.0.0.1:$console
cert = $work/server.pem
key = $work/server.key
CNF
stunnel4 stunnel.conf > stunnel.log 2>&1 &
pids+=($!)
wait_for stunnel.log "Configuration successful"

# The terminal's side of the negotiation, each answer after the host's question
# has had time to come: WILL TERMINAL-TYPE, the type, then EOR and BINARY both ways.
answers() {
  sleep 2; printf '\xff\xfb\x18'
  sleep 1; printf '\xff\xfa\x18\x00IBM-3278-2\xff\xf0'
  sleep 1; printf '\xff\xfb\x19'
  sleep 1; printf '\xff\xfd\x19'
  sleep 1; printf '\xff\xfb\x00'
  sleep 1; printf '\xff\xfd\x00'
  sleep 3
}
answers | VESK_APP_DIR="$work/app" timeout 14 "$palisar" connect localhost "$tls" --tls 117 --verify --unattended \
  --trace "$work/host.trc" --ebcdic > from-host.bin 2> palisar.err || true
cat palisar.err

grep -q 'status 0, problem code 0' palisar.err
grep -q 'host name matches' palisar.err
first=$(head -c 3 from-host.bin | xxd -p)
if [ "$first" != fffd18 ]; then
  echo "the host's first bytes are '$first', not IAC DO TERMINAL-TYPE (fffd18)" >&2
  exit 1
fi
# The trace: a received block with the negotiation, and the host's screen with its
# character column translated from EBCDIC.
grep -aq "Data Received From Host" host.trc
grep -aq "^fffd18 " host.trc
# Dump lines are 16 bytes: the character columns are joined before looking.
if ! LC_ALL=C sed -n 's/^.\{33\} - \(.*\)\r$/\1/p' host.trc | LC_ALL=C tr -d '\n' | LC_ALL=C grep -aq "Hercules"; then
  echo "the trace shows no EBCDIC text translated:" >&2
  cat host.trc >&2
  exit 1
fi
[ "$(stat -c %a host.trc)" = 600 ]
echo "palisar connect to hercules behind stunnel4: all passed"
