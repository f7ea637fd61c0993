# SPDX-License-Identifier: Apache-2.0
# Shell helper for tests that talk to a local openssl s_server. Source it after setting
# `work` (a scratch folder) and `pids` (an array the test's cleanup kills).
#
# start_s_server NAME CERT KEY [s_server options]: starts `openssl s_server -rev` on
# 127.0.0.1 at a port of the kernel's choosing, logs to $work/NAME.log, adds its pid to
# pids and sets port. Ends the test (exit 1, with the log) when it has not started in 10 s.
start_s_server() {
  local name=$1 cert=$2 key=$3
  shift 3
  openssl s_server -accept 127.0.0.1:0 -cert "$cert" -key "$key" -rev "$@" \
    < /dev/null > "$work/$name.log" 2>&1 &
  pids+=($!)
  port=
  for _ in $(seq 1 100); do
    port=$(sed -n 's/^ACCEPT 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/$name.log")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "s_server $name did not start" >&2
  cat "$work/$name.log" >&2
  exit 1
}
