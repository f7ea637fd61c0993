# SPDX-License-Identifier: Apache-2.0
# Runs a test program where looking up a name never ends by itself: the resolver asks a
# name server on 127.0.0.1 that reads the questions and never answers.
# Usage: bash silentresolver.sh PROGRAM [ARGUMENT...]
#
# The run happens in private user, mount and network namespaces of its own (its own
# loopback interface, on which port 53 is free), with a hosts configuration of its own
# mounted over the system's; nothing outside the run sees any of it. The program finds
# VESK_SILENT_RESOLVER=1 in its environment. Exit 77 (skipped) when this machine allows
# no such namespaces; 1 when the program fails or skips its tests.
set -u
program=$1
shift

if ! unshare --user --map-root-user --mount --net true 2>/dev/null; then
  echo "skipped: this machine allows no private user, mount and network namespace (unshare)" >&2
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'hosts: dns\n' > "$work/nsswitch.conf"
# One try, a few seconds: the lookups the program gives up on end soon after.
printf 'nameserver 127.0.0.1\noptions timeout:3 attempts:1\n' > "$work/resolv.conf"
cat > "$work/server.py" <<'EOF'
import socket, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 53))
print("READY", flush=True)
s.settimeout(1.0)
end = time.monotonic() + 120
while time.monotonic() < end:
    try:
        s.recv(4096)
    except OSError:
        pass
EOF
cat > "$work/inner.sh" <<'EOF'
work=$1
shift
ip link set lo up || exit 1
mount --bind "$work/nsswitch.conf" /etc/nsswitch.conf || exit 1
mount --bind "$work/resolv.conf" /etc/resolv.conf || exit 1
python3 "$work/server.py" > "$work/server.log" 2>&1 &
server=$!
for _ in $(seq 1 100); do
  grep -q READY "$work/server.log" && break
  sleep 0.1
done
grep -q READY "$work/server.log" || { echo "the silent name server did not start" >&2; cat "$work/server.log" >&2; exit 1; }
VESK_SILENT_RESOLVER=1 "$@"
status=$?
kill "$server"
wait "$server" 2>/dev/null
exit $status
EOF

status=0
unshare --user --map-root-user --mount --net bash "$work/inner.sh" "$work" "$program" "$@" > "$work/out.log" 2>&1 ||
  status=1
cat "$work/out.log"
if grep -q '^\[  SKIPPED \]' "$work/out.log"; then
  echo "a test skipped although the name server is silent here" >&2
  status=1
fi
exit $status
