// SPDX-License-Identifier: Apache-2.0
// Fuzz target: a DER certificate through the certificate object, every getter and the viewer's Details texts.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzsupport.h"
#include "palisar/dialogs/veskcertdlg_p.h"
#include "palisar/crypto/opensslptr.h"
#include "palisar/x509/veskx509cert.h"
#include "palisar/x509/veskx509text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VeskUseSecurity& security = veskfuzz::Security();
  const unsigned char* p = data;
  palisar::crypto::X509Ptr x509(::d2i_X509(nullptr, &p, static_cast<long>(size)));
  if (!x509) return 0;
  VeskX509Certificate cert(nullptr, x509.get(), &security, nullptr, false, false, false);
  palisar::CertificateText(cert, 1);
  for (auto id : {VeskX509Oid::kNsRevocationUrl, VeskX509Oid::kNsCaRevocationUrl, VeskX509Oid::kNsRenewalUrl,
                  VeskX509Oid::kNsCaPolicyUrl, VeskX509Oid::kNsSslServerName}) {
    cert.getNetscapeOther(id);
  }
  // What the certificate viewer's Details page shows, entry by entry.
  for (int id = 22101; id <= 22111; ++id) palisar::detail::DetailValueText(cert, id, -1, VeskDate::Brazilian);
  VeskX509Extensions* extensions = cert.getExtensions();
  for (int i = 0; extensions && i < extensions->getNumExtensions(); ++i) {
    palisar::detail::ExtensionEntryText(*extensions, i);
    palisar::detail::DetailValueText(cert, extensions->getExtensionResId(i), i, VeskDate::Brazilian);
  }
  return 0;
}
