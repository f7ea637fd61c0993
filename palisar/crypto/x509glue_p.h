// SPDX-License-Identifier: Apache-2.0
// OpenSSL glue for the certificate model and the store: decoded extensions, the
// revocation lists a verification context holds, and the verification verdict.
#pragma once

#include <memory>

#include "palisar/crypto/openssl.h"

namespace palisar::crypto {

// A decoded extension as X509V3_get_d2i gives it; freed by the free function of
// the extension type it was decoded as.
struct DecodedExtensionFree {
  int nid = 0;
  void operator()(void* p) const;
};
using DecodedExtensionPtr = std::unique_ptr<void, DecodedExtensionFree>;

inline DecodedExtensionPtr AdoptDecoded(void* decoded, int nid) {
  return DecodedExtensionPtr(decoded, DecodedExtensionFree{nid});
}

// Gives the CRL stack (and its lists) to ctx, which frees it when cleaned up or
// freed; a stack given earlier is freed now. The lists are what the verification
// of ctx consults.
void SetContextCrls(X509_STORE_CTX* ctx, STACK_OF(X509_CRL)* crls);

// The verification result of ctx in the older range (see MapVerifyError).
int ContextVerifyError(X509_STORE_CTX* ctx);

}  // namespace palisar::crypto
