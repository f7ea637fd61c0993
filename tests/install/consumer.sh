#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# What a program outside the tree does with the installed libraries, checked on a
# fresh install of the build into a temporary prefix:
#  - the install tree: versioned libraries with their SONAME links, RUNPATHs that
#    never point into the build tree, public headers only, the CMake package, the
#    pkg-config files, the tools (and their man page and completion when shipped);
#  - every installed header compiles alone;
#  - the examples build twice, with find_package(Vesk) and with pkg-config alone;
#  - the tree configures as a subproject (add_subdirectory) with only the libraries;
#  - they run: the secure line against openssl s_server on 127.0.0.1 (refused
#    before its authority is stored, verified after), the DDE-style server with its
#    client and with gdbus over the session bus, the certificate administration on the
#    Qt presenter.
# When the build was made with the sanitizers, the examples are too (a program that
# loads an instrumented library must itself link the sanitizer runtime first).
#
# Usage: consumer.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)

# The DDE example talks over a session bus: one of its own when none is there.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec dbus-run-session -- "$0" "$@"
fi

fail() {
  echo "consumer: $*" >&2
  exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/vesk-consumer-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
. "$src/tests/support/sserver.sh"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
major=${version%%.*}
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; fail "install failed"; }
libdir=$(dirname "$(find "$prefix" -name libpalisar.so -print -quit)")
[ -d "$libdir" ] || fail "no libpalisar.so below $prefix"

# --- The install tree -------------------------------------------------------------
runpath() { readelf -d "$1" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p'; }
for lib in vesk-platform vesk-platform-qt quenor palisar; do
  file=$libdir/lib$lib.so.$version
  [ -f "$file" ] && [ ! -L "$file" ] || fail "missing $file"
  [ "$(readlink "$libdir/lib$lib.so.$major")" = "lib$lib.so.$version" ] || fail "lib$lib.so.$major is not a link to lib$lib.so.$version"
  [ "$(readlink "$libdir/lib$lib.so")" = "lib$lib.so.$major" ] || fail "lib$lib.so is not a link to lib$lib.so.$major"
  soname=$(readelf -d "$file" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  [ "$soname" = "lib$lib.so.$major" ] || fail "lib$lib: SONAME '$soname', expected lib$lib.so.$major"
  [ "$(runpath "$file")" = '$ORIGIN' ] || fail "lib$lib: RUNPATH '$(runpath "$file")', expected \$ORIGIN"
done
bin_to_lib=$(realpath --relative-to="$prefix/bin" "$libdir")
for tool in palisar vesk-gallery; do
  [ -x "$prefix/bin/$tool" ] || fail "missing bin/$tool"
  [ "$(runpath "$prefix/bin/$tool")" = "\$ORIGIN/$bin_to_lib" ] || fail "$tool: RUNPATH '$(runpath "$prefix/bin/$tool")'"
done
# Text files (package files, headers) never name the build tree. (Binaries do, in
# their debugging data, which nothing loads.)
named=$(grep -rlIF "$build" "$prefix" || true)
[ -z "$named" ] || fail "installed files name the build tree: $named"

# Public headers, exactly: every header of the tree but the private ones, and the
# generated version headers.
(cd "$src" && find palisar quenor platform -name '*.h' ! -name '*_p.h' ; echo palisar/version.h; echo quenor/version.h) |
  sort >"$work/headers.expected"
(cd "$prefix/include/vesk" && find . -type f | sed 's|^\./||' | sort) >"$work/headers.installed"
diff "$work/headers.expected" "$work/headers.installed" >&2 || fail "the installed headers differ from the public ones"
for f in VeskConfig.cmake VeskConfigVersion.cmake VeskTargets.cmake; do
  [ -f "$libdir/cmake/Vesk/$f" ] || fail "missing cmake/Vesk/$f"
done
for pc in palisar quenor vesk-platform vesk-platform-qt; do
  [ -f "$libdir/pkgconfig/$pc.pc" ] || fail "missing $pc.pc"
done
# The tool's manual and completion.
[ -f "$prefix/share/man/man1/palisar.1" ] || fail "missing share/man/man1/palisar.1"
[ -f "$prefix/share/bash-completion/completions/palisar" ] || fail "missing the bash completion"

out=$("$prefix/bin/palisar" --version)
grep -qx "palisar $version" <<<"$out" || fail "palisar --version: '$out'"
grep -qx "libraries: palisar $version, quenor $version" <<<"$out" || fail "palisar --version: '$out'"
echo "install tree: libraries, links, RUNPATHs, $(wc -l <"$work/headers.installed") headers, package files, tools: ok"

# --- Every header alone -------------------------------------------------------------
export PKG_CONFIG_PATH=$libdir/pkgconfig
cxx=${CXX:-c++}
mkdir -p "$work/alone"
n=0
while read -r header; do
  case $header in
    platform/window/qt/*) pc=vesk-platform-qt ;;
    platform/*) pc=vesk-platform ;;
    *) pc=${header%%/*} ;;
  esac
  n=$((n + 1))
  printf '#include "%s"\n#include "%s"\n' "$header" "$header" >"$work/alone/h$n.cpp"
  printf '%s\t%s\n' "$pc" "$work/alone/h$n.cpp"
done <"$work/headers.installed" >"$work/alone.list"
for pc in palisar quenor vesk-platform vesk-platform-qt; do
  pkg-config --cflags "$pc" >"$work/alone/$pc.flags"
done
compile_alone() {
  # shellcheck disable=SC2046
  "$cxx" -fsyntax-only -Wall $(cat "$3/$1.flags") "$2" 2>"$2.err" || { echo "$(head -1 "$2") does not compile alone:" >&2; head -20 "$2.err" >&2; return 1; }
}
export -f compile_alone
export cxx
tr '\t' ' ' <"$work/alone.list" | xargs -P 2 -L 1 bash -c 'compile_alone "$0" "$1" '"$work/alone" ||
  fail "some installed headers do not compile alone"
echo "headers alone: $n compiled"

# --- The examples, built twice ------------------------------------------------------------
sanitize=
if readelf -d "$libdir/libvesk-platform.so.$major" | grep -q 'libasan'; then
  sanitize="-fsanitize=address,undefined"
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$src/examples" -B "$work/fp" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" "${launcher[@]}" >"$work/fp.log" ||
  { cat "$work/fp.log" >&2; fail "the examples do not configure with find_package(Vesk)"; }
cmake --build "$work/fp" -- -j2 >>"$work/fp.log" || { cat "$work/fp.log" >&2; fail "the examples do not build with find_package(Vesk)"; }

mkdir -p "$work/pc"
build_pc() {
  local name=$1
  shift
  # shellcheck disable=SC2046
  "$cxx" -g $sanitize -o "$work/pc/vesk-example-$name" "$src/examples/$name.cpp" $(pkg-config --cflags --libs "$@") \
    2>"$work/pc/$name.log" || { cat "$work/pc/$name.log" >&2; fail "$name does not build with pkg-config $*"; }
}
build_pc secureline palisar & first=$!
build_pc ddeserver quenor & second=$!
wait $first && wait $second || fail "an example does not build with pkg-config"
build_pc ddeclient quenor & first=$!
build_pc certadmin palisar vesk-platform-qt & second=$!
wait $first && wait $second || fail "an example does not build with pkg-config"
echo "examples: built with find_package(Vesk) and with pkg-config"

# --- The tree as a subproject: only the libraries, under the same Vesk:: names ---------
mkdir -p "$work/outer"
cat >"$work/outer/CMakeLists.txt" <<OUTER
cmake_minimum_required(VERSION 3.25)
project(outer LANGUAGES CXX)
add_subdirectory("$src" vesk)
add_executable(secureline "$src/examples/secureline.cpp")
target_link_libraries(secureline PRIVATE Vesk::palisar)
OUTER
cmake -S "$work/outer" -B "$work/outer/build" -G Ninja >"$work/outer.log" 2>&1 ||
  { cat "$work/outer.log" >&2; fail "the tree does not configure as a subproject"; }
targets=$(ninja -C "$work/outer/build" -t targets all)
grep -q '^libpalisar\.so' <<<"$targets" || fail "the subproject makes no libpalisar"
! grep -Eq '^(palisar_tests|quenor_tests|palisar_tool|gallery_tool|fuzz_[a-z0-9]+): ' <<<"$targets" ||
  fail "the subproject builds tests or tools by default"
echo "subproject: only the libraries, linked as Vesk::palisar"

# --- The examples, run -------------------------------------------------------------------
export VESK_APP_DIR=$work/app
mkdir -p "$VESK_APP_DIR"
# The programs that pkg-config built find the libraries as a system's would.
with_libs() { LD_LIBRARY_PATH=$libdir "$@"; }

pki=$work/pki
mkdir -p "$pki"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$pki/ca.key" -out "$pki/ca.pem" -days 2 \
  -subj "/CN=Example Authority" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout "$pki/host.key" -out "$pki/host.csr" -subj "/CN=localhost" 2>/dev/null
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >"$pki/host.ext"
# An authority of no use here, trusted later: storing it must keep the first one.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$pki/other.key" -out "$pki/other.pem" -days 2 \
  -subj "/CN=Other Authority" 2>/dev/null
openssl x509 -req -in "$pki/host.csr" -CA "$pki/ca.pem" -CAkey "$pki/ca.key" -set_serial 2 -days 2 \
  -extfile "$pki/host.ext" -out "$pki/host.pem" 2>/dev/null

# Three connections: refused while the authority is unknown, then verified twice.
start_s_server s_server "$pki/host.pem" "$pki/host.key" -naccept 3

if timeout 30 "$work/fp/vesk-example-secureline" localhost "$port" >"$work/refused.out" 2>&1; then
  fail "the secure line was opened without its authority stored: $(cat "$work/refused.out")"
fi
grep -q "refused" "$work/refused.out" || fail "no refusal reported: $(cat "$work/refused.out")"
timeout 30 "$work/fp/vesk-example-secureline" localhost "$port" --trust "$pki/ca.pem" --send "find_package" \
  >"$work/secure.out" 2>&1 || fail "secure line (find_package build): $(cat "$work/secure.out")"
grep -q '^cipher: TLSv1\.[23] ' "$work/secure.out" || fail "no cipher: $(cat "$work/secure.out")"
grep -q '^subject: .*localhost' "$work/secure.out" || fail "no subject: $(cat "$work/secure.out")"
grep -qx 'received: egakcap_dnif' "$work/secure.out" || fail "no answer: $(cat "$work/secure.out")"
with_libs timeout 30 "$work/pc/vesk-example-secureline" localhost "$port" --trust "$pki/other.pem" --send "pkg-config" \
  >"$work/secure-pc.out" 2>&1 || fail "secure line (pkg-config build): $(cat "$work/secure-pc.out")"
grep -qx 'received: gifnoc-gkp' "$work/secure-pc.out" || fail "no answer: $(cat "$work/secure-pc.out")"
echo "secure line: refused without the authority; verified with it, and still after another was stored ($(sed -n 's/^cipher: //p' "$work/secure.out"))"

# The DDE-style server of one build, the client of the other.
service=VeskExample$$
timeout 60 "$work/fp/vesk-example-ddeserver" "$service" Greeting >"$work/ddeserver.out" 2>&1 &
server=$!
pids+=("$server")
for _ in $(seq 100); do
  grep -q '^ready' "$work/ddeserver.out" && break
  sleep 0.1
done
grep -q '^ready' "$work/ddeserver.out" || fail "the DDE server did not start: $(cat "$work/ddeserver.out")"
bash "$src/tests/install/dde_gdbus.sh" "$service" Greeting >"$work/gdbus.out" 2>&1 ||
  fail "gdbus against the DDE server: $(cat "$work/gdbus.out")"
echo "DDE from a shell: gdbus walked the introspection; one-shot request, poke and execute answered"
with_libs timeout 60 "$work/pc/vesk-example-ddeclient" "$service" Greeting --poke "Hello back" --quit \
  >"$work/ddeclient.out" 2>&1 || fail "DDE client: $(cat "$work/ddeclient.out")"
grep -qx 'Greeting: Hello from the server' "$work/ddeclient.out" || fail "DDE request: $(cat "$work/ddeclient.out")"
grep -qx 'Greeting after the poke: Hello back' "$work/ddeclient.out" || fail "DDE poke: $(cat "$work/ddeclient.out")"
wait "$server" || fail "the DDE server did not end cleanly: $(cat "$work/ddeserver.out")"
echo "DDE: the client's request, poke and execute answered; the server ended"

# The administration on the Qt presenter, drawn offscreen into a PNG.
LSAN_OPTIONS=suppressions=$src/tests/support/lsan-fontconfig.supp QT_QPA_PLATFORM=offscreen \
  timeout 60 "$work/fp/vesk-example-certadmin" --png "$work/admin.png" >"$work/admin.out" 2>&1 ||
  fail "certificate administration: $(cat "$work/admin.out")"
[ "$(head -c 4 "$work/admin.png" | tail -c 3)" = PNG ] || fail "the administration's image is no PNG"
echo "certificate administration: shown with the Qt presenter and closed"
echo "consumer: all checks passed"
