#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The Debian packages of the build, as a machine without the tree gets them: cpack
# makes libvesk0, libvesk-dev and vesk-tools; their dependencies and contents are
# checked; they are unpacked with dpkg-deb -x into a temporary root, and the tool
# runs from there (--version, and the demo job against its own loopback host),
# finding its libraries through its RUNPATH alone.
#
# Usage: debian.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)

fail() {
  echo "debian: $*" >&2
  exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/vesk-debian-XXXXXX")
trap 'rm -rf "$work"' EXIT

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }

deb() {
  local found=("$work/pkg/$1_${version}_"*.deb)
  [ -f "${found[0]}" ] || fail "no package $1 $version"
  echo "${found[0]}"
}
runtime=$(deb libvesk0)
dev=$(deb libvesk-dev)
tools=$(deb vesk-tools)

# Dependencies: the libraries' from their binaries, the others' named.
depends() { dpkg-deb -f "$1" Depends; }
for need in 'libssl3' 'libqt6core6' 'libqt6dbus6' 'libqt6widgets6' 'libcurl4' 'libchm1'; do
  depends "$runtime" | grep -q "\\b$need\\b" || fail "libvesk0 does not depend on $need: $(depends "$runtime")"
done
for need in "libvesk0 (= $version)" 'libssl-dev'; do
  depends "$dev" | grep -qF "$need" || fail "libvesk-dev does not depend on $need: $(depends "$dev")"
done
depends "$tools" | grep -qF "libvesk0 (= $version)" || fail "vesk-tools does not depend on libvesk0: $(depends "$tools")"

# Contents: each file in its package.
contents() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|'; }
contents "$runtime" >"$work/runtime.list"
contents "$dev" >"$work/dev.list"
contents "$tools" >"$work/tools.list"
for lib in vesk-platform vesk-platform-qt quenor palisar; do
  grep -qx "/usr/lib.*/lib$lib\\.so\\.$version" "$work/runtime.list" || fail "libvesk0 lacks lib$lib.so.$version"
  grep -qx "/usr/lib.*/lib$lib\\.so\\.${version%%.*}" "$work/runtime.list" || fail "libvesk0 lacks the SONAME link of lib$lib"
  grep -qx "/usr/lib.*/lib$lib\\.so" "$work/dev.list" || fail "libvesk-dev lacks lib$lib.so"
  grep -qx "/usr/lib.*/pkgconfig/$lib\\.pc" "$work/dev.list" || fail "libvesk-dev lacks $lib.pc"
done
grep -q '/include/vesk/palisar/version\.h$' "$work/dev.list" || fail "libvesk-dev lacks the version header"
grep -q '/cmake/Vesk/VeskConfig\.cmake$' "$work/dev.list" || fail "libvesk-dev lacks the CMake package"
! grep -q '_p\.h$' "$work/dev.list" || fail "libvesk-dev ships private headers"
! grep -q '/include/' "$work/runtime.list" || fail "libvesk0 ships headers"
for f in /usr/bin/palisar /usr/bin/vesk-gallery /usr/share/man/man1/palisar.1 /usr/share/bash-completion/completions/palisar; do
  grep -qx "$f" "$work/tools.list" || fail "vesk-tools lacks $f"
done

# Unpacked, the tool runs where it lies.
root=$work/root
for p in "$runtime" "$dev" "$tools"; do dpkg-deb -x "$p" "$root"; done
palisar=$root/usr/bin/palisar
loaded=$(ldd "$palisar" | sed -n 's/.*libpalisar\.so\.[0-9]* => \([^ ]*\).*/\1/p')
case $loaded in
  "$root"/*) ;;
  *) fail "the unpacked tool loads libpalisar from '$loaded', not from the unpacked root" ;;
esac
out=$("$palisar" --version) || fail "palisar --version failed"
grep -qx "palisar $version" <<<"$out" || fail "palisar --version: '$out'"
grep -qx "libraries: palisar $version, quenor $version" <<<"$out" || fail "palisar --version: '$out'"
timeout 120 "$palisar" demo >"$work/demo.out" 2>&1 || { cat "$work/demo.out" >&2; fail "palisar demo failed"; }
grep -q 'all steps passed' "$work/demo.out" || { cat "$work/demo.out" >&2; fail "palisar demo did not pass"; }
echo "debian: $(basename "$runtime") $(basename "$dev") $(basename "$tools"): dependencies, contents, unpacked tool runs: ok"
