// SPDX-License-Identifier: Apache-2.0
// Reading a certificate or revocation-list file chosen for import, by the kind its extension names.
//
// The whole file is read into memory first (at most kMaxImportFileSize bytes), and
// every kind is decoded from those bytes, so that a failed attempt in one encoding
// never eats into the next attempt's input:
// - Pem: PEM certificates one after the other (every label the category files take);
//   0 when at least one was read and the reading stopped at the end or at a missing
//   start line, else the failing read's code.
// - Pkcs12: one DER PKCS#12 structure opened with the password; the certificate that
//   goes with the key comes first, then the others in file order.
// - Certificate: one DER certificate, else PEM certificates ("CERTIFICATE" and
//   "X509 CERTIFICATE") from the start; 0 when anything was read.
// - Pkcs7: one DER PKCS#7 structure; its certificates when it is signed-data, else
//   kNotSignedData.
// - Crl: revocation lists to the end, each DER or, where DER fails, PEM from the same
//   place; each list read is offered (offer decides whether it is kept). Text after
//   the last list ends the reading without error, as in the certificate files.
// - Unsupported: kBadX509FileType.
// Results are 0 or codes in the older packed layout; the code answered has been taken
// off the error queue, and what remains queued belongs to the same failure.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "palisar/crypto/openssl.h"
#include "palisar/crypto/opensslptr.h"

namespace palisar::detail {

enum class ImportKind { Pem, Pkcs12, Certificate, Pkcs7, Crl, Unsupported };

// The kind of file an extension names, compared case-sensitively; with pkcs12Only
// (the removable-media form) every extension but "pfx" and "p12" is Unsupported.
ImportKind ImportKindOf(const std::string& extension, bool pkcs12Only);

// A PKCS#7 structure of another type than signed-data.
constexpr unsigned long kNotSignedData = 114;
// Files beyond this size are refused (a file chosen by mistake, or a device).
constexpr std::size_t kMaxImportFileSize = 64u << 20;

// What one reading found; every member owns what it holds.
struct ImportedContent {
  crypto::X509StackPtr certs{sk_X509_new_null()};
  crypto::EvpPkeyPtr key;
  crypto::X509CrlStackPtr crls{sk_X509_CRL_new_null()};
  crypto::Pkcs12Ptr pkcs12;
  crypto::Pkcs7Ptr pkcs7;
  // The key's certificate's issuer-and-serial hash (a PKCS#12 file with a key).
  unsigned long keyName = 0;
  bool isPkcs12 = false;
};

// Answers whether a revocation list just read is to be kept.
using CrlOffer = std::function<bool(X509_CRL*)>;

// Takes code off the error queue when it is the oldest entry there, so that an error
// display going on from code to the queued entries shows each once. Answers code.
unsigned long TakeOffQueue(unsigned long code);

// Reads the file at path into bytes; 0, the queued code of a failed open or read,
// or a system error (file too large) for a file beyond kMaxImportFileSize.
unsigned long ReadWholeFile(const std::string& path, std::string& bytes);

// Decodes bytes as kind into out (which is emptied first). password is used by
// Pkcs12 only (null reads as empty); offer by Crl only (empty keeps every list).
unsigned long ReadImportData(const std::string& bytes, ImportKind kind, const char* password, const CrlOffer& offer,
                             ImportedContent& out);

}  // namespace palisar::detail
