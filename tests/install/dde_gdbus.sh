#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# A script's view of a running DDE-style server: gdbus walks the introspection and makes
# one-shot calls (request, poke, execute, an unknown item, an unknown topic), each a whole
# conversation on the server's side. The server is the example server (item "Greeting");
# what a poke changes is put back, so that the server answers as before afterwards.
# Usage: dde_gdbus.sh SERVICE TOPIC   (the server runs on the session bus)
set -uo pipefail
service=$1
topic=$2
lower() { tr '[:upper:]' '[:lower:]' <<<"$1"; }
dest=vesk.dde.s$(lower "$service")   # both names are plain letters and digits here
path=/vesk/dde/t$(lower "$topic")
failures=0

# call EXIT PATTERN PATH METHOD ARGS...: gdbus's exit status and what it prints.
call() {
  local rc=$1 pattern=$2 at=$3
  shift 3
  local out
  out=$(timeout 20 gdbus call --session --dest "$dest" --object-path "$at" --method "$@" 2>&1)
  local got=$?
  if [ "$got" -ne "$rc" ] || ! grep -Eq -- "$pattern" <<<"$out"; then
    echo "FAIL gdbus call $at $*: exit $got (expected $rc): $out"
    failures=$((failures + 1))
  else
    echo "ok   gdbus call $at $* -> $out"
  fi
}
# introspect PATH PATTERN [ABSENT]: the data matches PATTERN and lacks ABSENT.
introspect() {
  local out
  out=$(timeout 20 gdbus introspect --session --dest "$dest" --object-path "$1" 2>&1)
  if ! grep -Eq -- "$2" <<<"$out" || { [ -n "${3:-}" ] && grep -Fq -- "$3" <<<"$out"; }; then
    echo "FAIL gdbus introspect $1: wanted /$2/${3:+ without $3}: $out"
    failures=$((failures + 1))
  else
    echo "ok   gdbus introspect $1"
  fi
}

introspect /vesk/dde "node ${path##*/} "
introspect "$path" "Request\(in  s item," org.freedesktop.DBus.Properties
original=$(timeout 20 gdbus call --session --dest "$dest" --object-path "$path" \
  --method vesk.dde.Topic.Request Greeting | sed -n "s/^('\(.*\)',)$/\1/p")
[ -n "$original" ] || { echo "FAIL no greeting to begin with"; failures=$((failures + 1)); }
call 0 '^\(\)$' "$path" vesk.dde.Topic.Poke Greeting "Hello from a shell"
call 0 "^\('Hello from a shell',\)$" "$path" vesk.dde.Topic.Request greeting
call 0 '^\(\)$' "$path" vesk.dde.Topic.Poke Greeting "$original"
call 1 vesk.dde.Error.NotProcessed "$path" vesk.dde.Topic.Request NoSuchItem
call 1 vesk.dde.Error.NotProcessed "$path" vesk.dde.Topic.Execute "[no such command]"
call 1 org.freedesktop.DBus.Error.UnknownObject /vesk/dde/tnosuchtopic vesk.dde.Topic.Request Greeting
call 1 org.freedesktop.DBus.Error.UnknownObject /vesk/dde/tnosuchtopic \
  org.freedesktop.DBus.Properties.GetAll vesk.dde.Topic

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
