// SPDX-License-Identifier: Apache-2.0
// Owning smart pointers for the OpenSSL objects the security library holds.
//
// Wrap a result on the line that produces it (*_new, d2i_*, PEM_read_*, *_dup,
// get1_*); never wrap a get0_* result, which is borrowed. Where a call takes
// ownership (set0_*, add0_*, a push onto an owning stack) pass release().
// Stacks come in two kinds because only the free call decides whether a stack
// owns its elements: ...StackPtr frees the elements too, ...StackRefPtr only the
// stack.
#pragma once

#include <memory>

#include "palisar/crypto/openssl.h"

namespace palisar::crypto {

template <auto FreeFn>
struct FreeWith {
  template <class T>
  void operator()(T* p) const {
    FreeFn(p);
  }
};

using BioPtr = std::unique_ptr<BIO, FreeWith<::BIO_free_all>>;
using X509Ptr = std::unique_ptr<X509, FreeWith<::X509_free>>;
using X509CrlPtr = std::unique_ptr<X509_CRL, FreeWith<::X509_CRL_free>>;
using X509NamePtr = std::unique_ptr<X509_NAME, FreeWith<::X509_NAME_free>>;
using X509StorePtr = std::unique_ptr<X509_STORE, FreeWith<::X509_STORE_free>>;
using X509StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, FreeWith<::X509_STORE_CTX_free>>;
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, FreeWith<::EVP_PKEY_free>>;
using EvpPkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, FreeWith<::EVP_PKEY_CTX_free>>;
using EvpMdCtxPtr = std::unique_ptr<EVP_MD_CTX, FreeWith<::EVP_MD_CTX_free>>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, FreeWith<::PKCS12_free>>;
using Pkcs7Ptr = std::unique_ptr<PKCS7, FreeWith<::PKCS7_free>>;
using SslPtr = std::unique_ptr<SSL, FreeWith<::SSL_free>>;
using SslCtxPtr = std::unique_ptr<SSL_CTX, FreeWith<::SSL_CTX_free>>;
using Asn1TimePtr = std::unique_ptr<ASN1_TIME, FreeWith<::ASN1_TIME_free>>;
using Asn1IntegerPtr = std::unique_ptr<ASN1_INTEGER, FreeWith<::ASN1_INTEGER_free>>;
using BignumPtr = std::unique_ptr<BIGNUM, FreeWith<::BN_free>>;
using Asn1OctetStringPtr = std::unique_ptr<ASN1_OCTET_STRING, FreeWith<::ASN1_OCTET_STRING_free>>;
using GeneralNamesPtr = std::unique_ptr<GENERAL_NAMES, FreeWith<::GENERAL_NAMES_free>>;

struct X509StackFree {
  void operator()(STACK_OF(X509)* s) const { sk_X509_pop_free(s, ::X509_free); }
};
struct X509StackRefFree {
  void operator()(STACK_OF(X509)* s) const { sk_X509_free(s); }
};
struct X509CrlStackFree {
  void operator()(STACK_OF(X509_CRL)* s) const { sk_X509_CRL_pop_free(s, ::X509_CRL_free); }
};
struct X509CrlStackRefFree {
  void operator()(STACK_OF(X509_CRL)* s) const { sk_X509_CRL_free(s); }
};

// The contents and bags of a PKCS#12 structure being built.
struct Pkcs7StackFree {
  void operator()(STACK_OF(PKCS7)* s) const { sk_PKCS7_pop_free(s, ::PKCS7_free); }
};
struct SafeBagStackFree {
  void operator()(STACK_OF(PKCS12_SAFEBAG)* s) const { sk_PKCS12_SAFEBAG_pop_free(s, ::PKCS12_SAFEBAG_free); }
};

using X509StackPtr = std::unique_ptr<STACK_OF(X509), X509StackFree>;
using X509StackRefPtr = std::unique_ptr<STACK_OF(X509), X509StackRefFree>;
using X509CrlStackPtr = std::unique_ptr<STACK_OF(X509_CRL), X509CrlStackFree>;
using X509CrlStackRefPtr = std::unique_ptr<STACK_OF(X509_CRL), X509CrlStackRefFree>;
using Pkcs7StackPtr = std::unique_ptr<STACK_OF(PKCS7), Pkcs7StackFree>;
using SafeBagStackPtr = std::unique_ptr<STACK_OF(PKCS12_SAFEBAG), SafeBagStackFree>;

// A loaded provider; unloading drops this load's reference only.
using ProviderPtr = std::unique_ptr<OSSL_PROVIDER, FreeWith<::OSSL_PROVIDER_unload>>;

}  // namespace palisar::crypto
