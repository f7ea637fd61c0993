// SPDX-License-Identifier: Apache-2.0
// The private-key file of the store: one password-protected PKCS#12 structure per key.
//
// Format: DER PKCS#12 (version 3) whose authenticated safe holds one plain data
// content with a single PKCS#8 shrouded key bag (pbeWithSHA1And3-KeyTripleDES-CBC,
// 2048 iterations, random salt) carrying localKeyID = SHA-1 of the certificate's
// DER; no certificate; MAC SHA-1, 2048 iterations, random salt. The same password
// protects bag and MAC. Errors are codes in the older packed layout.
#pragma once

#include <string>

#include "palisar/crypto/openssl.h"

namespace palisar::detail {

// The key name of a certificate: the issuer-and-serial hash in lower-case hex
// without leading zeros (1 to 8 digits); "" when it cannot be computed.
std::string KeyName(X509* cert);

// The SHA-1 digest of cert's DER, the localKeyID of its key; false when it cannot be had.
bool CertificateDigest(X509* cert, unsigned char (&digest)[EVP_MAX_MD_SIZE], unsigned& length);

// Appends to *safes (made when null; the caller owns it) a plain data content with
// key as one shrouded key bag (pbeWithSHA1And3-KeyTripleDES-CBC, 2048 iterations)
// whose localKeyID is cert's digest. 0 or the queued code.
unsigned long AddKeyContent(STACK_OF(PKCS7)** safes, X509* cert, EVP_PKEY* key, const char* password);

// Makes the PKCS#12 structure (version 3) of safes with its MAC (SHA-1, 2048
// iterations, random salt) under password; the caller owns *out. 0 or the queued code.
unsigned long SealPkcs12(STACK_OF(PKCS7)* safes, const char* password, PKCS12** out);

// Builds the key file's structure for key (which must belong to cert). The caller
// owns *out. 0, or the queued code of what OpenSSL refused.
unsigned long BuildKeyFile(X509* cert, EVP_PKEY* key, const char* password, PKCS12** out);

// Writes the key file to path, owner-readable only (0600), replacing an earlier
// one only when the new file is complete. 0 or a packed code.
unsigned long WriteKeyFile(const std::string& path, X509* cert, EVP_PKEY* key, const char* password);

// Decodes a key file read from bio; the caller owns *out. A truncated or damaged
// file is an error (the decoder stops at the input's end). 0 or the oldest queued code.
unsigned long ReadKeyFile(BIO* bio, PKCS12** out);

// Opens the structure with password and takes its key (the caller owns *key; null
// when the file holds none). A wrong password fails the MAC check. 0 or the oldest
// queued code.
unsigned long OpenKeyFile(PKCS12* p12, const char* password, EVP_PKEY** key);

// True when key is cert's private key and the certificate's SHA-1 digest can be had.
bool KeyBelongsTo(X509* cert, EVP_PKEY* key);

}  // namespace palisar::detail
