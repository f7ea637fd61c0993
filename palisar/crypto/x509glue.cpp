// SPDX-License-Identifier: Apache-2.0
// OpenSSL glue for the certificate model: extension freeing, context-owned CRLs, verdicts.
#include "palisar/crypto/x509glue_p.h"

#include <mutex>

#include "palisar/crypto/sslerrors_p.h"

namespace palisar::crypto {
namespace {

void FreeCrls(void* /*parent*/, void* ptr, CRYPTO_EX_DATA* /*ad*/, int /*idx*/, long /*argl*/, void* /*argp*/) {
  if (ptr) sk_X509_CRL_pop_free(static_cast<STACK_OF(X509_CRL)*>(ptr), ::X509_CRL_free);
}

int CrlIndex() {
  static int index = -1;
  static std::once_flag once;
  std::call_once(once, [] { index = ::X509_STORE_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, FreeCrls); });
  return index;
}

}  // namespace

void DecodedExtensionFree::operator()(void* p) const {
  if (!p) return;
  const X509V3_EXT_METHOD* method = ::X509V3_EXT_get_nid(nid);
  if (!method) return;  // cannot happen: only known types decode
  if (method->it) {
    ::ASN1_item_free(static_cast<ASN1_VALUE*>(p), ASN1_ITEM_ptr(method->it));
  } else if (method->ext_free) {
    method->ext_free(p);
  }
}

void SetContextCrls(X509_STORE_CTX* ctx, STACK_OF(X509_CRL)* crls) {
  int index = CrlIndex();
  auto* old = static_cast<STACK_OF(X509_CRL)*>(::X509_STORE_CTX_get_ex_data(ctx, index));
  ::X509_STORE_CTX_set0_crls(ctx, crls);
  ::X509_STORE_CTX_set_ex_data(ctx, index, crls);  // freed by FreeCrls with the context
  if (old && old != crls) sk_X509_CRL_pop_free(old, ::X509_CRL_free);
}

int ContextVerifyError(X509_STORE_CTX* ctx) { return MapVerifyError(::X509_STORE_CTX_get_error(ctx)); }

}  // namespace palisar::crypto
