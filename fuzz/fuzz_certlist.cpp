// SPDX-License-Identifier: Apache-2.0
// Fuzz target: a certificate category file (PEM blocks with text between them).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzsupport.h"
#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors_p.h"
#include "palisar/store/storeread_p.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  veskfuzz::Security();
  palisar::crypto::BioPtr bio(::BIO_new_mem_buf(data, static_cast<int>(size)));
  palisar::crypto::X509StackPtr certs(sk_X509_new_null());
  palisar::detail::ReadCertificates(bio.get(), certs.get(), {});
  palisar::crypto::ClearErrors();
  return 0;
}
