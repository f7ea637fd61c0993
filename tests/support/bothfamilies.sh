# SPDX-License-Identifier: Apache-2.0
# Runs a test program where the name localhost has both loopback addresses, in both
# of the resolver's orders: ::1 first (the usual preference), then 127.0.0.1 first.
# Usage: bash bothfamilies.sh PROGRAM [ARGUMENT...]
#
# Many machines list localhost as 127.0.0.1 alone, so a line's fall-through from a
# name's first address to the next is never reached there. Each run happens in a
# private user and mount namespace of its own, where a hosts file of its own (and a
# resolver preference, for the second order) is mounted over the system's: nothing
# outside the run sees them. Exit 77 (skipped) when this machine allows no such
# namespace or has no IPv6 loopback address; 1 when the program fails or skips its
# tests.
set -u
program=$1
shift

if ! unshare --user --map-root-user --mount true 2>/dev/null; then
  echo "skipped: this machine allows no private user and mount namespace (unshare)" >&2
  exit 77
fi
if ! ip -6 addr show dev lo 2>/dev/null | grep -q 'inet6 ::1/'; then
  echo "skipped: this machine has no IPv6 loopback address (::1)" >&2
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '127.0.0.1 localhost\n::1 localhost\n' > "$work/hosts"
# Prefer IPv4-mapped addresses, i.e. IPv4, above everything else.
printf 'precedence ::ffff:0:0/96 100\n' > "$work/gai.conf"

status=0
for order in six-first four-first; do
  mounts="mount --bind '$work/hosts' /etc/hosts"
  if [ "$order" = four-first ]; then
    [ -e /etc/gai.conf ] || { echo "no /etc/gai.conf to mount over: the IPv4-first order is not tried"; continue; }
    mounts="$mounts && mount --bind '$work/gai.conf' /etc/gai.conf"
  fi
  echo "== localhost with both addresses, $order"
  # The program's own arguments reach it as they are: "$@" of the inner shell.
  if ! unshare --user --map-root-user --mount sh -c "$mounts && getent ahosts localhost | grep STREAM && exec \"\$@\"" \
      sh "$program" "$@" > "$work/out.log" 2>&1; then
    status=1
  fi
  cat "$work/out.log"
  if grep -q '^\[  SKIPPED \]' "$work/out.log"; then
    echo "a test skipped although localhost has both addresses here" >&2
    status=1
  fi
done
exit $status
