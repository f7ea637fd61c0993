#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Rewrites the seed corpus (see README.md). Run from the fuzz folder.
set -eu
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
ec="-newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes"
openssl req -x509 $ec -keyout "$d/leaf.key" -subj "/C=BR/O=Acme/CN=seed" -days 1 \
  -addext "subjectAltName=DNS:a.example,IP:10.0.0.1,IP:2001:db8::1,email:a@b.example,URI:http://c.example/d.crl,RID:1.2.3.4,dirName:dir" \
  -addext "crlDistributionPoints=URI:http://c.example/ca.crl" \
  -addext "certificatePolicies=1.2.3.4,1.2.3.5" \
  -addext "authorityInfoAccess=OCSP;URI:http://o.example/" \
  -addext "extendedKeyUsage=serverAuth,clientAuth,1.2.3.9" \
  -addext "keyUsage=digitalSignature,keyCertSign" \
  -addext "nsCertType=server,sslCA" -addext "nsComment=seed comment" \
  -config /dev/stdin -outform DER -out corpus/x509cert/ec-extensions.der <<CNF
[req]
distinguished_name=dn
[dn]
[dir]
CN=directory name
CNF
openssl x509 -in /usr/share/ca-certificates/mozilla/ISRG_Root_X1.crt -outform DER -out corpus/x509cert/rsa-root.der

openssl req -x509 $ec -keyout "$d/ca.key" -subj /CN=SeedCA -days 1 -out "$d/ca.pem" 2>/dev/null
{ echo "comment before"; cat "$d/ca.pem"; echo "text between"; \
  sed 's/CERTIFICATE/TRUSTED CERTIFICATE/' /usr/share/ca-certificates/mozilla/ISRG_Root_X1.crt; } > corpus/certlist/two-blocks.pem

touch "$d/index.txt"
echo 01 > "$d/crlnumber"
cat > "$d/ca.cnf" <<CNF
[ca]
default_ca=c
[c]
database=$d/index.txt
crlnumber=$d/crlnumber
default_md=sha256
default_crl_days=30
CNF
openssl ca -config "$d/ca.cnf" -gencrl -keyfile "$d/ca.key" -cert "$d/ca.pem" -out corpus/crlfile/one.pem 2>/dev/null
openssl crl -in corpus/crlfile/one.pem -outform DER -out "$d/a.der"
openssl ca -config "$d/ca.cnf" -gencrl -keyfile "$d/ca.key" -cert "$d/ca.pem" -out "$d/b.pem" 2>/dev/null
openssl crl -in "$d/b.pem" -outform DER -out "$d/b.der"
cat "$d/a.der" "$d/b.der" > corpus/crlfile/two.der

openssl pkcs12 -export -nocerts -inkey "$d/leaf.key" -keypbe PBE-SHA1-3DES -macalg sha1 -iter 2048 \
  -passin pass: -passout pass:fuzz -out corpus/keyfile/p256-key.p12

mkdir -p corpus/importfile
openssl req -x509 $ec -keyout "$d/user.key" -subj /CN=SeedUser -days 1 -out "$d/user.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$d/user.key" -in "$d/user.pem" -certfile "$d/ca.pem" -passout pass:fuzz \
  -out corpus/importfile/key-and-two-certs.p12
openssl crl2pkcs7 -nocrl -certfile "$d/ca.pem" -certfile "$d/user.pem" -outform DER -out corpus/importfile/two-certs.p7b
cp "$d/ca.pem" corpus/importfile/one-cert.pem
openssl x509 -in "$d/user.pem" -outform DER -out corpus/importfile/one-cert.der
cp corpus/crlfile/one.pem corpus/importfile/one-crl.pem
