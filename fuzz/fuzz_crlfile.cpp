// SPDX-License-Identifier: Apache-2.0
// Fuzz target: a revocation-list file (DER lists back to back, or PEM).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzsupport.h"
#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors_p.h"
#include "palisar/store/storeread_p.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  veskfuzz::Security();
  palisar::crypto::BioPtr bio(::BIO_new_mem_buf(data, static_cast<int>(size)));
  palisar::crypto::X509CrlStackPtr crls(sk_X509_CRL_new_null());
  palisar::detail::ReadCrls(bio.get(), crls.get());
  palisar::crypto::ClearErrors();
  return 0;
}
