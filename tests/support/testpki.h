// SPDX-License-Identifier: Apache-2.0
// A small test PKI made while the tests run: keys, certificates, CRLs and their files.
//
// Everything here calls OpenSSL directly and never the library's own wrappers, so
// a fault in a wrapper cannot hide in the fixtures. Validity is relative to now;
// serials are chosen by the test. Extensions are given as OpenSSL configuration
// values (name, value) with an optional configuration text for the sections that
// policies and directory names refer to, or as ready DER.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vesktest {

struct PkiFree {
  void operator()(X509* p) const { ::X509_free(p); }
  void operator()(X509_CRL* p) const { ::X509_CRL_free(p); }
  void operator()(EVP_PKEY* p) const { ::EVP_PKEY_free(p); }
};
using CertPtr = std::unique_ptr<X509, PkiFree>;
using CrlPtr = std::unique_ptr<X509_CRL, PkiFree>;
using KeyPtr = std::unique_ptr<EVP_PKEY, PkiFree>;

// A new P-256 key (fast), or an RSA key of the given bits.
KeyPtr MakeKey(int rsaBits = 0);

struct CertSpec {
  // Subject entries in order, as (short name, value); a CN alone when empty.
  std::vector<std::pair<std::string, std::string>> subject;
  std::string cn = "Test";
  // Serial magnitude bytes, big-endian; {1} when empty. A leading byte >= 0x80
  // makes the serial negative (-magnitude).
  std::vector<unsigned char> serial;
  long notBefore = -3600;   // seconds from now
  long notAfter = 86400;    // seconds from now
  int version = 3;          // 1 or 3
  // Extensions as (name, value), e.g. ("basicConstraints", "critical,CA:TRUE,pathlen:0").
  std::vector<std::pair<std::string, std::string>> extensions;
  // Configuration text for sections named by the extension values ("@pol", "dirName:dir_sect").
  std::string config;
  // Extensions as (NID, critical, DER of the value).
  struct Raw {
    int nid;
    bool critical;
    std::vector<unsigned char> der;
  };
  std::vector<Raw> raw;
  int rsaBits = 0;  // 0: P-256
};

// A certificate and its private key.
struct Issued {
  CertPtr cert;
  KeyPtr key;
  X509* get() const { return cert.get(); }
};

// Self-signed when issuer is null; signed by issuer otherwise (its subject becomes
// the certificate's issuer). Aborts the test program when OpenSSL refuses.
Issued MakeCert(const CertSpec& profile, const Issued* issuer = nullptr);
// Shorthands: an authority (basicConstraints CA, keyCertSign and cRLSign, key ids)
// and a leaf (digitalSignature, serverAuth, a DNS name).
CertSpec CaSpec(const std::string& cn, int pathLen = -1);
CertSpec LeafSpec(const std::string& cn);

// A CRL of issuer with the given times (seconds from now) and revoked serials.
CrlPtr MakeCrl(const Issued& issuer, long lastUpdate, long nextUpdate,
               const std::vector<std::vector<unsigned char>>& revoked = {});

// DER of a GENERAL_NAMES extension value holding every general-name type, in
// order: other name, e-mail, DNS, X.400, directory, EDI, URI, IPv4, IPv6, RID.
std::vector<unsigned char> AllNamesDer();
// DER of a private-key usage period (times in seconds from now).
std::vector<unsigned char> UsagePeriodDer(long notBefore, long notAfter);

// Files. Each aborts on failure; folders are created.
void WritePemCerts(const std::string& path, const std::vector<X509*>& certs);
void WriteDerCert(const std::string& path, X509* cert);
void WriteDerCrls(const std::string& path, const std::vector<X509_CRL*>& crls);
void WritePemCrls(const std::string& path, const std::vector<X509_CRL*>& crls);
void WriteText(const std::string& path, const std::string& text);
// The store's private-key file of cert: DER PKCS#12 holding one data content with a
// single 3DES shrouded key bag (2048 iterations, localKeyID = SHA-1 of cert's DER),
// no certificate, MAC SHA-1 with 2048 iterations. key need not be cert's.
void WriteKeyFile(const std::string& path, X509* cert, EVP_PKEY* key, const std::string& password);
std::string ReadText(const std::string& path);
// An exchange file as certificate tools write it (PKCS12_create's defaults): key (may
// be null) with cert, then the further certificates, under password. legacy: as older
// systems export it instead (certificates under 40-bit RC2, the key under 3DES).
void WritePkcs12(const std::string& path, EVP_PKEY* key, X509* cert, const std::vector<X509*>& others,
                 const std::string& password, bool legacy = false);
// DER PKCS#7 signed-data carrying only certificates (no signer), in order.
void WritePkcs7Certs(const std::string& path, const std::vector<X509*>& certs);
// DER PKCS#7 enveloped-data: a short text encrypted to recipient's key.
void WritePkcs7Enveloped(const std::string& path, X509* recipient);

// The subject common name of each certificate of stack, in order.
std::vector<std::string> CommonNames(STACK_OF(X509)* stack);

// The issuer-name hash the revocation folders are named by, in lower-case hex.
std::string IssuerHashOld(X509* cert);

// A fresh temporary directory, removed with its content on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return m_path; }
  std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }

 private:
  std::string m_path;
};

}  // namespace vesktest
