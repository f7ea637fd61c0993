// SPDX-License-Identifier: Apache-2.0
// Fuzz target: a private-key file (DER PKCS#12), decoded and opened with the seed's password.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzsupport.h"
#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors_p.h"
#include "palisar/store/keyfile_p.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  veskfuzz::Security();
  palisar::crypto::BioPtr bio(::BIO_new_mem_buf(data, static_cast<int>(size)));
  PKCS12* raw = nullptr;
  if (palisar::detail::ReadKeyFile(bio.get(), &raw) == 0) {
    palisar::crypto::Pkcs12Ptr p12(raw);
    EVP_PKEY* key = nullptr;
    // The seeds are protected by this password, so mutations reach the bags behind the MAC.
    if (palisar::detail::OpenKeyFile(p12.get(), "fuzz", &key) == 0) ::EVP_PKEY_free(key);
  }
  palisar::crypto::ClearErrors();
  return 0;
}
