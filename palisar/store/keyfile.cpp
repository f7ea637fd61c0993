// SPDX-License-Identifier: Apache-2.0
// The private-key file: its name, its PKCS#12 structure built by hand, reading and opening it.
#include "palisar/store/keyfile_p.h"

#include <cstdio>
#include <memory>

#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors_p.h"
#include "palisar/store/storefile_p.h"

namespace palisar::detail {
namespace {

namespace crypto = palisar::crypto;

constexpr int kIterations = 2048;
constexpr unsigned kKeyFileMode = 0600;

unsigned long Failure(int line) { return crypto::PeekFailure("keyfile", line); }

}  // namespace

std::string KeyName(X509* cert) {
  if (!cert) return {};
  // MD5 of the issuer's one-line text and the serial's bytes: the name stays the
  // same wherever it is computed (import, export, client authentication).
  char text[16];
  std::snprintf(text, sizeof text, "%lx", ::X509_issuer_and_serial_hash(cert) & 0xFFFFFFFFUL);
  return text;
}

bool CertificateDigest(X509* cert, unsigned char (&digest)[EVP_MAX_MD_SIZE], unsigned& length) {
  length = 0;
  return cert && ::X509_digest(cert, ::EVP_sha1(), digest, &length) == 1 && length > 0;
}

unsigned long AddKeyContent(STACK_OF(PKCS7)** safes, X509* cert, EVP_PKEY* key, const char* password) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (!safes || !key || !CertificateDigest(cert, digest, length)) return Failure(__LINE__);

  STACK_OF(PKCS12_SAFEBAG)* rawBags = nullptr;
  PKCS12_SAFEBAG* bag =
      ::PKCS12_add_key(&rawBags, key, 0, kIterations, NID_pbe_WithSHA1And3_Key_TripleDES_CBC, password);
  crypto::SafeBagStackPtr bags(rawBags);
  if (!bag || ::PKCS12_add_localkeyid(bag, digest, static_cast<int>(length)) != 1) return Failure(__LINE__);

  // -1: a plain data content; the bag inside is already encrypted.
  if (::PKCS12_add_safe(safes, bags.get(), -1, 0, nullptr) != 1) return Failure(__LINE__);
  return 0;
}

unsigned long SealPkcs12(STACK_OF(PKCS7)* safes, const char* password, PKCS12** out) {
  crypto::Pkcs12Ptr p12(::PKCS12_add_safes(safes, 0));
  if (!p12 || ::PKCS12_set_mac(p12.get(), password, -1, nullptr, 0, kIterations, ::EVP_sha1()) != 1) {
    return Failure(__LINE__);
  }
  *out = p12.release();
  return 0;
}

unsigned long BuildKeyFile(X509* cert, EVP_PKEY* key, const char* password, PKCS12** out) {
  crypto::ClearErrors();
  // An empty password could never be given at the password dialog, which refuses it.
  if (!cert || !key || !password || !*password || !out) return Failure(__LINE__);
  STACK_OF(PKCS7)* rawSafes = nullptr;
  const unsigned long added = AddKeyContent(&rawSafes, cert, key, password);
  crypto::Pkcs7StackPtr safes(rawSafes);
  if (added != 0) return added;
  return SealPkcs12(safes.get(), password, out);
}

unsigned long WriteKeyFile(const std::string& path, X509* cert, EVP_PKEY* key, const char* password) {
  PKCS12* raw = nullptr;
  if (unsigned long error = BuildKeyFile(cert, key, password, &raw)) return error;
  crypto::Pkcs12Ptr p12(raw);
  ReplacingFile file(path, kKeyFileMode);
  if (unsigned long error = file.Open()) return error;
  if (::i2d_PKCS12_bio(file.Bio(), p12.get()) != 1) return Failure(__LINE__);
  return file.Commit();
}

unsigned long ReadKeyFile(BIO* bio, PKCS12** out) {
  PKCS12* p12 = ::d2i_PKCS12_bio(bio, nullptr);
  if (!p12) {
    if (unsigned long code = crypto::GetFirstError()) return code;
    return Failure(__LINE__);
  }
  *out = p12;
  return 0;
}

unsigned long OpenKeyFile(PKCS12* p12, const char* password, EVP_PKEY** key) {
  EVP_PKEY* found = nullptr;
  // The key only: the file holds no certificate, and a stray one is not wanted.
  if (::PKCS12_parse(p12, password, &found, nullptr, nullptr) != 1) {
    ::EVP_PKEY_free(found);
    return Failure(__LINE__);
  }
  *key = found;
  return 0;
}

bool KeyBelongsTo(X509* cert, EVP_PKEY* key) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  return cert && key && ::X509_check_private_key(cert, key) == 1 && CertificateDigest(cert, digest, length);
}

}  // namespace palisar::detail
