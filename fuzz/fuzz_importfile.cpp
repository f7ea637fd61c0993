// SPDX-License-Identifier: Apache-2.0
// Fuzz target: a file offered for import, read as every kind an extension can name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "palisar/crypto/sslerrors_p.h"
#include "palisar/dialogs/veskimportread_p.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace detail = palisar::detail;
  veskfuzz::Security();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  int offered = 0;
  // Keep every other list, so both the kept and the dropped ones are exercised.
  const detail::CrlOffer offer = [&offered](X509_CRL*) { return ++offered % 2 == 1; };
  for (detail::ImportKind kind : {detail::ImportKind::Pem, detail::ImportKind::Pkcs12, detail::ImportKind::Certificate,
                                  detail::ImportKind::Pkcs7, detail::ImportKind::Crl}) {
    detail::ImportedContent content;
    detail::ReadImportData(bytes, kind, "fuzz", offer, content);
    palisar::crypto::ClearErrors();
  }
  return 0;
}
