// Fuzz target: a DER certificate through the certificate object and every getter.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzsupport.h"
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
  return 0;
}
