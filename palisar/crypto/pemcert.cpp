// SPDX-License-Identifier: Apache-2.0
// Reading PEM certificates with their public keys decoded in private contexts.
#include "palisar/crypto/pemcert_p.h"

#include <openssl/asn1t.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <thread>

#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors_p.h"

namespace palisar::crypto {
namespace {

// At most this many threads decode one list, and only a list this long is split.
constexpr unsigned kMaxDecoders = 4;
constexpr std::size_t kSplitFrom = 64;

// A context that decodes public keys, or nullptr when it could not be made.
// Failing must leave nothing queued: the caller's read reports the queue.
OSSL_LIB_CTX* MakeDecodingContext() {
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
}

// The decoding contexts, made on first use and kept for the whole process: every
// key decoded in one refers to its providers, and certificates may be freed at any
// time until exit. Nothing but decoding runs in them, so their algorithm tables stay
// small. The first is the single reader's; empty when none could be made (then the
// ordinary read runs).
const std::vector<OSSL_LIB_CTX*>& DecodingContexts() {
  // Never destroyed: the contexts outlive static destructors too.
  static const std::vector<OSSL_LIB_CTX*>* const contexts = [] {
    auto* made = new std::vector<OSSL_LIB_CTX*>;
    unsigned wanted = std::clamp(std::thread::hardware_concurrency(), 1U, kMaxDecoders);
    for (unsigned i = 0; i < wanted; ++i) {
      OSSL_LIB_CTX* context = MakeDecodingContext();
      if (!context) break;
      made->push_back(context);
    }
    return made;
  }();
  return *contexts;
}

OSSL_LIB_CTX* DecodingContext() {
  const std::vector<OSSL_LIB_CTX*>& contexts = DecodingContexts();
  return contexts.empty() ? nullptr : contexts.front();
}

struct OpensslFree {
  void operator()(unsigned char* p) const { ::OPENSSL_free(p); }
};

// Whether cert's public key was decoded; asking about a missing one queues reasons,
// which the mark set by the caller takes away again.
bool KeyDecoded(X509* cert) { return ::X509_get0_pubkey(cert) != nullptr; }

using Bytes = std::unique_ptr<unsigned char, OpensslFree>;

// The certificate of der decoded in context, or nullptr when it needs the ordinary
// path (see the header). Leaves the queue as it found it.
X509Ptr DecodeInContext(const unsigned char* der, long length, OSSL_LIB_CTX* context) {
  const unsigned char* at = der;
  ::ERR_set_mark();
  X509Ptr cert(reinterpret_cast<X509*>(
      ::ASN1_item_d2i_ex(nullptr, &at, length, ASN1_ITEM_rptr(X509), context, nullptr)));
  if (!cert || at != der + length || !KeyDecoded(cert.get())) cert.reset();
  ::ERR_pop_to_mark();
  return cert;
}

// The ordinary decoding, queueing what PEM_read_bio_X509_AUX queues when it fails.
X509* DecodeOrdinary(const unsigned char* der, long length) {
  const unsigned char* at = der;
  X509* cert = ::d2i_X509_AUX(nullptr, &at, length);
  if (!cert) {
    ::ERR_new();
    ::ERR_set_debug(OPENSSL_FILE, OPENSSL_LINE, "PEM_ASN1_read_bio");
    ::ERR_set_error(ERR_LIB_PEM, ERR_R_ASN1_LIB, nullptr);
  }
  return cert;
}

struct Block {
  Bytes der;
  long length = 0;
  bool atEndAfter = false;  // whether the input was at its end once this block was read
  HeldErrors read;          // what reading it queued
};

// Decodes blocks into decoded (same size) by the fast path, spread over the contexts.
void DecodeAll(const std::vector<Block>& blocks, std::vector<X509Ptr>& decoded,
               const std::vector<OSSL_LIB_CTX*>& contexts) {
  const std::size_t workers = blocks.size() >= kSplitFrom ? contexts.size() : 1;
  auto work = [&](std::size_t worker) {
    for (std::size_t i = worker; i < blocks.size(); i += workers) {
      decoded[i] = DecodeInContext(blocks[i].der.get(), blocks[i].length, contexts[worker]);
    }
  };
  std::vector<std::thread> threads;
  std::vector<bool> started(workers, false);
  for (std::size_t w = 1; w < workers; ++w) {
    try {
      threads.emplace_back(work, w);
      started[w] = true;
    } catch (const std::exception&) {
      // No thread to be had: this one does that share too, below.
    }
  }
  work(0);
  for (std::thread& thread : threads) thread.join();
  for (std::size_t w = 1; w < workers; ++w) {
    if (!started[w]) work(w);
  }
}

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
  Bytes data(raw);
  if (X509Ptr cert = DecodeInContext(raw, length, context)) return cert.release();
  // Anything out of the common case (trust settings after the certificate, a key type
  // only the process's own providers know, a damaged block) takes the ordinary path,
  // with its result and its reasons.
  return DecodeOrdinary(raw, length);
}

std::vector<X509Ptr> ReadPemCertificates(BIO* bio, bool* atEnd) {
  std::vector<X509Ptr> certs;
  const std::vector<OSSL_LIB_CTX*>& contexts = DecodingContexts();
  if (contexts.empty()) {
    while (X509Ptr cert{::PEM_read_bio_X509_AUX(bio, nullptr, nullptr, nullptr)}) certs.push_back(std::move(cert));
    if (atEnd) *atEnd = BIO_eof(bio);
    return certs;
  }
  // Every block is read before any is decoded, so the queue is taken apart and put
  // back together in the order reading and decoding block by block would leave it.
  HeldErrors before;
  before.TakeAll();
  std::vector<Block> blocks;
  HeldErrors last;  // what the read that ended the list queued
  for (;;) {
    unsigned char* raw = nullptr;
    long length = 0;
    if (::PEM_bytes_read_bio(&raw, &length, nullptr, PEM_STRING_X509_TRUSTED, bio, nullptr, nullptr) != 1) {
      last.TakeAll();
      break;
    }
    blocks.push_back(Block{Bytes(raw), length, BIO_eof(bio) != 0, {}});
    blocks.back().read.TakeAll();
  }
  const bool readToEnd = BIO_eof(bio) != 0;
  std::vector<X509Ptr> decoded(blocks.size());
  DecodeAll(blocks, decoded, contexts);
  before.PutBack();
  certs.reserve(blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    blocks[i].read.PutBack();
    X509Ptr cert = std::move(decoded[i]);
    if (!cert) cert.reset(DecodeOrdinary(blocks[i].der.get(), blocks[i].length));
    if (!cert) {
      // This block ends the list, as it would have ended a read block by block.
      if (atEnd) *atEnd = blocks[i].atEndAfter;
      return certs;
    }
    certs.push_back(std::move(cert));
  }
  last.PutBack();
  if (atEnd) *atEnd = readToEnd;
  return certs;
}

}  // namespace palisar::crypto
