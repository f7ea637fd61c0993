// SPDX-License-Identifier: Apache-2.0
// Writing an exported certificate file: Base64 (PEM), PKCS#7 package or PKCS#12 file.
//
// Contents, by the format's extension:
// - "cer": one PEM block as PEM_write_bio_X509_AUX writes it (label "TRUSTED
//   CERTIFICATE": the certificate followed by its trust settings when it has any).
// - "p7b": DER PKCS#7 signed-data, version 1, no digest algorithms, inner content
//   type data without content, the certificate then the path, an empty
//   revocation-list set, no signer.
// - "pfx", "p12": DER PKCS#12 (version 3). With a key, the first content is plain
//   data holding one PKCS#8 shrouded key bag (pbeWithSHA1And3-KeyTripleDES-CBC, 2048
//   iterations) whose localKeyID is the SHA-1 digest of the certificate. The last
//   content is encrypted data (pbeWithSHA1And40BitRC2-CBC, 2048 iterations; the
//   legacy provider must be loaded) with one certificate bag each for the
//   certificate and the path; the certificate's bag carries localKeyID: the digest
//   with a key, an empty octet string without. MAC SHA-1, 2048 iterations, random
//   salt. One password protects key bag, certificate content and MAC.
// The file is written to a temporary file beside the target and renamed over it
// only when complete, so a failure leaves an earlier file whole; PKCS#12 files are
// created readable by their owner only. Results are 0 or codes in the older packed
// layout; kUnknownExtension for an extension no format writes.
#pragma once

#include <string>

#include "palisar/crypto/openssl.h"

namespace palisar::detail {

enum class ExportKind { Base64, Pkcs7, Pkcs12, Unknown };

// The content an extension names, compared case-sensitively.
ExportKind ExportKindOf(const std::string& extension);

constexpr unsigned long kUnknownExtension = 100;

struct ExportContent {
  X509* cert = nullptr;
  // The key to include (PKCS#12 only); null for none. Must belong to cert.
  EVP_PKEY* key = nullptr;
  // The rest of the certificate's path, without the certificate; null for none.
  STACK_OF(X509)* path = nullptr;
  // PKCS#12 only; null reads as empty.
  const char* password = nullptr;
};

// Builds the PKCS#12 structure of content; the caller owns *out. 0 or the queued code.
unsigned long BuildExportPkcs12(const ExportContent& content, PKCS12** out);
// Builds the PKCS#7 package of content; the caller owns *out. 0 or the queued code.
unsigned long BuildExportPkcs7(const ExportContent& content, PKCS7** out);

// Writes content as kind to path, making missing folders.
unsigned long WriteExportFile(const std::string& path, ExportKind kind, const ExportContent& content);

}  // namespace palisar::detail
