// Reading one PEM certificate with its public key decoded in a private context.
#include "palisar/crypto/pemcert.h"

#include <openssl/asn1t.h>

#include <memory>

#include "palisar/crypto/opensslptr.h"

namespace palisar::crypto {
namespace {

// The context that decodes public keys, made on first use and kept for the whole
// process: every key decoded in it refers to its providers, and certificates may be
// freed at any time until exit. Nothing but decoding runs in it, so its algorithm
// table stays small. nullptr when it could not be made (then the ordinary read runs).
OSSL_LIB_CTX* DecodingContext() {
  static OSSL_LIB_CTX* const context = [] {
    // Failing here must leave nothing queued: the caller's read reports the queue.
    ::ERR_set_mark();
    OSSL_LIB_CTX* made = ::OSSL_LIB_CTX_new();
    bool ready = made && ::OSSL_PROVIDER_load(made, "default");
    // Certificates may come out with this context (newer OpenSSL takes the
    // certificate's from its key): it offers what the process offers.
    if (ready && ::OSSL_PROVIDER_available(nullptr, "legacy")) ::OSSL_PROVIDER_load(made, "legacy");
    ::ERR_pop_to_mark();
    if (!ready) {
      ::OSSL_LIB_CTX_free(made);
      made = nullptr;
    }
    return made;
  }();
  return context;
}

struct OpensslFree {
  void operator()(unsigned char* p) const { ::OPENSSL_free(p); }
};

// Whether cert's public key was decoded; asking about a missing one queues reasons,
// which the mark set by the caller takes away again.
bool KeyDecoded(X509* cert) { return ::X509_get0_pubkey(cert) != nullptr; }

}  // namespace

X509* ReadPemCertificate(BIO* bio) {
  OSSL_LIB_CTX* context = DecodingContext();
  if (!context) return ::PEM_read_bio_X509_AUX(bio, nullptr, nullptr, nullptr);
  unsigned char* raw = nullptr;
  long length = 0;
  // The labels, headers and prompts of PEM_read_bio_X509_AUX: it reads the same way.
  if (::PEM_bytes_read_bio(&raw, &length, nullptr, PEM_STRING_X509_TRUSTED, bio, nullptr, nullptr) != 1) {
    return nullptr;
  }
  std::unique_ptr<unsigned char, OpensslFree> data(raw);
  const unsigned char* at = raw;
  ::ERR_set_mark();
  X509Ptr cert(reinterpret_cast<X509*>(
      ::ASN1_item_d2i_ex(nullptr, &at, length, ASN1_ITEM_rptr(X509), context, nullptr)));
  if (cert && at == raw + length && KeyDecoded(cert.get())) {
    ::ERR_pop_to_mark();
    return cert.release();
  }
  // Anything out of the common case (trust settings after the certificate, a key type
  // only the process's own providers know, a damaged block) takes the ordinary path,
  // with its result and its reasons.
  ::ERR_pop_to_mark();
  cert.reset();
  at = raw;
  X509* ordinary = ::d2i_X509_AUX(nullptr, &at, length);
  if (!ordinary) {
    // As PEM_read_bio_X509_AUX queues it after the decoder's own reason.
    ::ERR_new();
    ::ERR_set_debug(OPENSSL_FILE, OPENSSL_LINE, "PEM_ASN1_read_bio");
    ::ERR_set_error(ERR_LIB_PEM, ERR_R_ASN1_LIB, nullptr);
  }
  return ordinary;
}

}  // namespace palisar::crypto
