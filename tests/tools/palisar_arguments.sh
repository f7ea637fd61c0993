#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The palisar tool's command-line conventions: wrong arguments and failures, with the
# exit code and the stream each message must use (usage errors 2, failures 1, both on
# standard error with nothing on standard output; results on standard output).
# Usage: palisar_arguments.sh PALISAR
set -uo pipefail
palisar=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VESK_APP_DIR=$work/app   # an empty certificate database
mkdir -p "$VESK_APP_DIR"
printf 'not a certificate\n' > "$work/text"

failures=0
# check RC STREAM PATTERN ARGS...: STREAM (out or err) must match the extended regular
# expression PATTERN, and the other stream must be empty.
check() {
  local rc=$1 stream=$2 pattern=$3
  shift 3
  timeout 20 "$palisar" "$@" </dev/null >"$work/out" 2>"$work/err"
  local got=$?
  local other=err
  [ "$stream" = err ] && other=out
  local why=
  [ "$got" -eq "$rc" ] || why="exit $got, expected $rc"
  grep -Eq -- "$pattern" "$work/$stream" || why="$why; std$stream lacks /$pattern/"
  [ -s "$work/$other" ] && why="$why; std$other is not empty"
  if [ -n "$why" ]; then
    echo "FAIL palisar $*: ${why#; }"
    echo "  stdout: $(cat "$work/out")"
    echo "  stderr: $(cat "$work/err")"
    failures=$((failures + 1))
  else
    echo "ok   palisar $*"
  fi
}

usage='Usage: palisar'
# Usage errors: exit 2, the reason and the command's usage line on standard error.
check 2 err "not expected: nosuch.*|$usage \[OPTIONS\] \[SUBCOMMAND\]" nosuch
check 2 err "^$usage \[OPTIONS\] \[SUBCOMMAND\]" --bogus
check 2 err "^$usage catalogue \[OPTIONS\] ID" catalogue
check 2 err "ID: not a number" catalogue abc
check 2 err "ID: not a number" catalogue 0x10
check 2 err "ID: not in range 0-65535" catalogue 65536
check 2 err "ID: not in range 0-65535" catalogue -1
check 2 err "not expected: 2" catalogue 1 2
check 2 err "^$usage connect \[OPTIONS\] HOST PORT" connect 127.0.0.1
check 2 err "PORT: not in range 1-65535" connect 127.0.0.1 99999
check 2 err "PORT: not in range 1-65535" connect 127.0.0.1 0
check 2 err "PORT: not a number" connect 127.0.0.1 notaport
check 2 err "--tls: not a number" connect 127.0.0.1 23 --tls abc
check 2 err "--timeout: not a number" connect 127.0.0.1 23 --timeout 1.5
check 2 err "--timeout: not in range 0-86400" connect 127.0.0.1 23 --timeout 86401
check 2 err "requires --password" connect 127.0.0.1 23 --cert "$work/text"
check 2 err "^$usage certs \[OPTIONS\] SUBCOMMAND" certs
check 2 err "CATEGORY: nosuch not in" certs list nosuch
check 2 err "INDEX: not a number" certs show trusted abc
check 2 err "INDEX: not a number" certs export trusted abc "$work/out.pem"
check 2 err "--format: der not in" certs export trusted 0 "$work/out.pem" --format der
check 2 err "--password excludes --password-file" certs import "$work/text" --password a --password-file b
check 2 err "CATEGORY: nosuch not in" crl fetch nosuch 0
check 2 err "^$usage crl \[OPTIONS\] SUBCOMMAND" crl
# Failures: exit 1, the reason on standard error.
check 1 err "^palisar: catalogue 1: Rsc Not Loaded$" catalogue 1
check 1 err "^palisar: $work/missing: File not found$" certs show "$work/missing"
check 1 err "^palisar: $work: Is a folder" certs show "$work"
check 1 err "^palisar: $work/text: Holds no certificate" certs show "$work/text"
check 1 err "Trusted CAs: .*trustedCAs/X509CertDB.mep: File not found" certs show trusted 0
check 1 err "Trusted CAs: .*trustedCAs/X509CertDB.mep: File not found" crl fetch trusted 0
check 1 err "^palisar: $work/missing.pem: " certs import "$work/missing.pem"
# Results: exit 0 on standard output; a leading zero is still decimal.
check 0 out "^Fatal Error: Security libraries not inited$" catalogue 022216
check 0 out "^Keyboard Setup error$" catalogue 21000
check 0 out "^palisar [0-9]+\.[0-9]+\.[0-9]+" --version
check 0 out "$usage connect \[OPTIONS\] HOST PORT" connect --help

# The administration without a display says so and names the way out, without a core dump.
echo "== admin without a display"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash -c "$(declare -f check); work='$work' palisar='$palisar'; failures=0
check 1 err '^palisar: admin: No display: .*--offscreen' admin; exit \$failures" || failures=$((failures + 1))
# A display that is named but does not answer (no X server on display 97 here).
echo "== admin with a display that does not answer"
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:97 bash -c "$(declare -f check); work='$work' palisar='$palisar'; failures=0
check 1 err '^palisar: admin: the X display \":97\" does not answer .*--offscreen' admin; exit \$failures" || failures=$((failures + 1))

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
