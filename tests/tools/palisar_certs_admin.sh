#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# palisar certs import/export/remove on an application directory of its own: each file
# kind imported and sorted, exports read back by openssl, removal with the key, a save
# that cannot be written leaving the database as it was, and a kill loop that never
# leaves a torn list or, after the next save, a temporary file.
# Usage: palisar_certs_admin.sh PALISAR
set -euo pipefail
palisar=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VESK_APP_DIR="$work/app"
db="$work/app/security/certificates"
cd "$work"

# The test PKI: a root, an intermediate below it, Alice below that (with a key),
# Bob below the root, a self-signed server, and the root's revocation list.
ca() { openssl req -x509 -newkey rsa:2048 -nodes -subj "/CN=$1" -addext basicConstraints=critical,CA:TRUE \
         -keyout "$1.key" -out "$1.pem" -days 2 2>/dev/null; }
issue() {  # issue NAME ISSUER SERIAL [CA]
  local ext=/dev/null
  [ "${4:-}" = CA ] && { printf 'basicConstraints=critical,CA:TRUE\n' > "$1.ext"; ext="$1.ext"; }
  openssl req -newkey rsa:2048 -nodes -subj "/CN=$1" -keyout "$1.key" -out "$1.csr" 2>/dev/null
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -set_serial "$3" -days 1 -extfile "$ext" \
    -out "$1.pem" 2>/dev/null
}
ca Root
issue Inter Root 2 CA
issue Alice Inter 3
issue Bob Root 4
openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=Server -keyout Server.key -out Server.pem -days 1 2>/dev/null
cat Inter.pem Bob.pem > bundle.pem
openssl x509 -in Root.pem -outform DER -out root.cer
openssl crl2pkcs7 -nocrl -certfile Server.pem -outform DER -out server.p7b
openssl pkcs12 -export -inkey Alice.key -in Alice.pem -certfile Inter.pem -out alice.p12 -passout pass:pin
printf 'pin\n' > pin.txt
cat > ca.cnf <<CNF
[ca]
default_ca = d
[d]
database = $work/index.txt
default_md = sha256
default_crl_days = 1
CNF
: > index.txt
openssl ca -config ca.cnf -gencrl -keyfile Root.key -cert Root.pem -out root.crl 2>/dev/null

fail() { echo "FAILED: $*" >&2; exit 1; }
count() { grep -c "BEGIN CERTIFICATE" "$db/$1/X509CertDB.mep"; }

echo "== import of each kind, sorted as the administration sorts"
"$palisar" certs import bundle.pem
[ "$(count intermediateCAs)" = 1 ] && [ "$(count other)" = 1 ] || fail "a PEM bundle sorted"
"$palisar" certs import root.cer
[ "$(count trustedCAs)" = 1 ] || fail "a DER root into the trusted list"
"$palisar" certs import server.p7b
[ "$(count trustedCAs)" = 2 ] || fail "a self-signed certificate from PKCS#7 is trusted"
"$palisar" certs import alice.p12 --password-file pin.txt
[ "$(count personal)" = 1 ] || fail "the PKCS#12 certificate is personal"
[ "$(count intermediateCAs)" = 1 ] || fail "an authority already stored is not stored twice"
ls "$db"/personal/keys/*.evp > /dev/null || fail "the key is stored"
[ "$(stat -c %a "$db"/personal/keys/*.evp)" = 600 ] || fail "the key file is private"
"$palisar" certs import root.crl
ls "$db"/crls/*/root.crl > /dev/null || fail "the revocation list is stored below its issuer"
"$palisar" certs import Bob.pem --category trusted
[ "$(count trustedCAs)" = 3 ] || fail "--category puts it there"
if "$palisar" certs import Bob.pem --category trusted 2> err; then fail "a certificate stored twice"; fi
grep -q "already stored" err
if "$palisar" certs import alice.p12 --password wrong --category other 2> err; then fail "a wrong password"; fi
grep -q "Invalid Password" err
if "$palisar" certs import alice.p12 < /dev/null 2> err; then fail "a PKCS#12 file without a password"; fi
grep -q "A password is needed" err
set +e; "$palisar" certs import 2> err; status=$?; set -e
[ "$status" = 2 ] || fail "a usage error exits 2 (got $status)"

echo "== export, read back by openssl"
"$palisar" certs export personal 0 alice.cer
openssl x509 -in alice.cer -noout -subject | grep -q "CN = Alice" || fail "base64 export"
"$palisar" certs export personal 0 alice.p7b --format pkcs7 --with-path
[ "$(openssl pkcs7 -inform DER -in alice.p7b -print_certs | grep -c "^subject")" = 3 ] || fail "PKCS#7 with its path"
"$palisar" certs export personal 0 alice-out.p12 --format pkcs12 --with-key --with-path --password pin
openssl pkcs12 -legacy -in alice-out.p12 -passin pass:pin -nodes -out alice-out.pem 2>/dev/null
grep -q "BEGIN PRIVATE KEY" alice-out.pem || fail "the key in the PKCS#12 export"
[ "$(grep -c 'BEGIN CERTIFICATE' alice-out.pem)" = 3 ] || fail "certificate and path in the PKCS#12 export"
if "$palisar" certs export personal 0 bad.p12 --format pkcs12 --with-key --password wrong 2> err; then
  fail "an export with the wrong key password"
fi
grep -q "Invalid Password" err
[ ! -e bad.p12 ] || fail "a failed export leaves no file"

echo "== a save that cannot be written leaves the database as it was"
cp "$db/trustedCAs/X509CertDB.mep" before.mep
# The trusted list is over 3 KB; a 1 KB file-size limit stops its next save.
if (ulimit -f 1; "$palisar" certs import Alice.pem --category trusted 2> err); then fail "a save over the size limit"; fi
cat err
cmp before.mep "$db/trustedCAs/X509CertDB.mep" || fail "the list changed"
[ -z "$(ls -A "$db/trustedCAs" | grep -v '^X509CertDB.mep$')" ] || fail "a file was left beside the list"

echo "== removal, with a personal certificate's key"
"$palisar" certs remove personal 0
[ "$(count personal)" = 0 ] || fail "the personal certificate removed"
[ -z "$(ls "$db"/personal/keys/*.evp 2>/dev/null)" ] || fail "its key removed"
if "$palisar" certs remove other 7 2> err; then fail "a missing index"; fi

echo "== the password asked on a terminal, without echo"
python3 - "$palisar" <<'PY'
import os, pty, select, sys, time
pid, fd = pty.fork()
if pid == 0:
    os.execv(sys.argv[1], [sys.argv[1], "certs", "import", "alice.p12"])
seen, typed, deadline = b"", False, time.time() + 60
while time.time() < deadline:
    if not select.select([fd], [], [], 1)[0]:
        continue
    try:
        chunk = os.read(fd, 4096)
    except OSError:
        break
    if not chunk:
        break
    seen += chunk
    if not typed and b"Password" in seen:
        os.write(fd, b"pin\n")
        typed = True
if not typed:
    os.kill(pid, 9)  # never asked: do not wait for it
_, status = os.waitpid(pid, 0)
text = seen.decode(errors="replace")
print(text)
assert typed, "no password prompt"
assert "pin" not in text.split("Password", 1)[1], "the password was echoed"
assert os.WEXITSTATUS(status) == 0 and "Private key stored" in text, "the import with the typed password"
PY
[ "$(count personal)" = 1 ] || fail "imported with the typed password"

echo "== killed at random moments: the list stays whole, the next save leaves no temporary"
"$palisar" certs import Alice.pem --category other > /dev/null
for round in $(seq 1 40); do
  if [ $((round % 2)) = 0 ]; then
    "$palisar" certs import Alice.pem --category other > /dev/null 2>&1 &
  else
    "$palisar" certs remove other 1 > /dev/null 2>&1 &
  fi
  victim=$!
  sleep "0.$((RANDOM % 300 + 10))"
  kill -9 "$victim" 2>/dev/null || true
  wait "$victim" 2>/dev/null || true
  openssl crl2pkcs7 -nocrl -certfile "$db/other/X509CertDB.mep" -out /dev/null 2>/dev/null || fail "a torn list"
  n=$(count other)
  [ "$n" = 1 ] || [ "$n" = 2 ] || fail "the list holds $n certificates"
done
# One more save: nothing of the killed ones stays.
if [ "$(count other)" = 2 ]; then "$palisar" certs remove other 1; else "$palisar" certs import Alice.pem --category other; fi
[ -z "$(ls -A "$db/other" | grep -v '^X509CertDB.mep$')" ] || { ls -la "$db/other"; fail "temporaries left"; }
echo "all certs administration cases passed"
