// SPDX-License-Identifier: Apache-2.0
// The certificate database: the four category files, the authority list and verified paths.
#include "palisar/store/veskx509util.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/pemcert_p.h"
#include "palisar/crypto/sslerrors_p.h"
#include "palisar/crypto/x509glue_p.h"
#include "palisar/line/vesksecurityexception.h"
#include "palisar/line/veskusesecurity.h"
#include "palisar/store/storefile_p.h"
#include "palisar/store/storeread_p.h"
#include "quenor/base/veskdiskobject.h"
#include "quenor/base/veskmsgs.h"

namespace crypto = palisar::crypto;

namespace {

// Catalogue texts are loaded into buffers of this size.
constexpr int kTextSize = 128;
constexpr int kInternalErrorText = 22557;
constexpr int kAdminCaption = 22521;
constexpr int kApplicationVerificationError = 50;

}  // namespace

VeskX509Util::VeskX509Util(TWindow* parent, VeskUseSecurity* security) : m_parent(parent), m_security(security) {
  if (!security || !security->LibrariesInited()) throw VeskSecurityException();
  security->AddCall(this);
  m_msgs = std::make_unique<VeskMsgs>(parent);
}

VeskX509Util::~VeskX509Util() = default;

std::string VeskX509Util::Text(int id) {
  char buffer[kTextSize] = {};
  m_msgs->LoadStringA(id, buffer, kTextSize);
  return buffer;
}

bool VeskX509Util::ApplicationDirectory(std::string& dir) {
  VeskDiskObject disk;
  if (disk.GetApplicationDirectory(dir) == 0) return true;
  m_msgs->StrMessage(disk.GetErrorMessage().c_str(), kInternalErrorText, kAdminCaption, false);
  return false;
}

std::string VeskX509Util::CategoryFile(int folderId) {
  std::string dir;
  if (!ApplicationDirectory(dir)) return {};
  return palisar::detail::NativePath(dir + Text(folderId) + Text(kCertFileName));
}

std::string VeskX509Util::CrlFolder() {
  std::string dir;
  if (!ApplicationDirectory(dir)) return {};
  return palisar::detail::NativePath(dir + Text(kCrlFolder));
}

std::string VeskX509Util::IssuerHash(const X509_NAME* name) {
  // The older name hash (MD5 based) names the folders; the newer one would move them.
  char text[16];
  std::snprintf(text, sizeof text, "%lx", ::X509_NAME_hash_old(name) & 0xFFFFFFFFUL);
  return text;
}

unsigned long VeskX509Util::LoadCertificatesStack(int folderId, STACK_OF(X509)** out, STACK_OF(X509_NAME)* accepted,
                                                  STACK_OF(X509)* authorities) {
  std::string path = CategoryFile(folderId);
  if (path.empty()) return kNoDirectory;
  crypto::ClearErrors();
  crypto::BioPtr bio(::BIO_new_file(path.c_str(), "r"));
  if (!bio) return crypto::GetFirstError();
  if (!out || !*out) return crypto::kOwnError;
  sk_X509_zero(*out);
  std::function<bool(X509*)> accept;
  if (accepted) {
    accept = [this, accepted, authorities](X509* cert) {
      bool found = false;
      STACK_OF(X509)* path = nullptr;
      if (GetCertificateChain(cert, &path, authorities) == 0 && path) {
        crypto::X509StackPtr owned(path);
        for (int i = 0; i < sk_X509_num(path) && !found; ++i) {
          found = sk_X509_NAME_find(accepted, ::X509_get_issuer_name(sk_X509_value(path, i))) >= 0;
        }
      } else {
        found = sk_X509_NAME_find(accepted, ::X509_get_issuer_name(cert)) >= 0;
      }
      // A path that did not verify leaves its reasons queued; they are not the read's.
      crypto::ClearErrors();
      return found;
    };
  }
  return palisar::detail::ReadCertificates(bio.get(), *out, accept);
}

unsigned long palisar::detail::ReadCertificates(BIO* bio, STACK_OF(X509)* out,
                                               const std::function<bool(X509*)>& accept) {
  int count = 0;
  if (!accept) {
    // Nothing runs between the reads, so the whole list may be read at once.
    bool atEnd = false;
    for (crypto::X509Ptr& cert : crypto::ReadPemCertificates(bio, &atEnd)) {
      sk_X509_push(out, cert.release());  // the stack's owner now holds it
      ++count;
    }
    return palisar::detail::ReadResultAt(atEnd, count);
  }
  for (;;) {
    crypto::X509Ptr cert(crypto::ReadPemCertificate(bio));
    if (!cert) break;
    if (!accept(cert.get())) continue;
    sk_X509_push(out, cert.release());  // the stack's owner now holds it
    ++count;
  }
  return palisar::detail::ReadResult(bio, count);
}

unsigned long palisar::detail::ReadResult(BIO* bio, int count) { return ReadResultAt(BIO_eof(bio) != 0, count); }

unsigned long palisar::detail::ReadResultAt(bool atEnd, int count) {
  unsigned long error = crypto::PeekFirstError();
  if (count >= 1 && (error == 0 || crypto::ErrorReason(error) == crypto::kNoStartLineReason || atEnd)) return 0;
  // Nothing read and nothing queued (nothing accepted, say): as for a file without a block.
  return error != 0 ? error : crypto::kNoStartLineError;
}

unsigned long VeskX509Util::SaveCertificatesStack(int folderId, STACK_OF(X509)** stack) {
  std::string path = CategoryFile(folderId);
  if (path.empty()) return kNoDirectory;
  STACK_OF(X509)* certs = stack ? *stack : nullptr;
  return palisar::detail::SaveWhole(path, certs ? sk_X509_num(certs) : 0, [certs](BIO* bio, int i) {
    X509* cert = sk_X509_value(certs, i);
    return cert ? ::PEM_write_bio_X509(bio, cert) : -1;
  });
}

unsigned long VeskX509Util::LoadCACertificatesStack(STACK_OF(X509)** out) {
  if (!out) return crypto::kOwnError;
  if (*out) {
    sk_X509_pop_free(*out, ::X509_free);
    *out = nullptr;
  }
  STACK_OF(X509)* roots = sk_X509_new_null();
  unsigned long result = LoadCertificatesStack(kTrustedCAs, &roots, nullptr, nullptr);
  if (result != 0) {
    sk_X509_pop_free(roots, ::X509_free);
    return result;
  }
  *out = sk_X509_dup(roots);  // the same certificates, now owned by the caller's stack
  STACK_OF(X509)* intermediates = sk_X509_new_null();
  if (LoadCertificatesStack(kIntermediateCAs, &intermediates, nullptr, nullptr) == 0) {
    for (int i = 0; i < sk_X509_num(intermediates); ++i) sk_X509_push(*out, sk_X509_value(intermediates, i));
  } else {
    // Certificates read before a damaged block are not kept: the file failed.
    sk_X509_pop_free(intermediates, ::X509_free);
    intermediates = nullptr;
  }
  sk_X509_free(roots);
  sk_X509_free(intermediates);
  // A missing intermediate file is no failure; its queued reason must not look like one.
  crypto::ClearErrors();
  return 0;
}

int VeskX509Util::GetCertificateChain(X509* cert, STACK_OF(X509)** out, STACK_OF(X509)* authorities) {
  if (!authorities || !cert) return kApplicationVerificationError;
  crypto::X509Ptr copy(::X509_dup(cert));
  crypto::X509StorePtr store(::X509_STORE_new());
  crypto::X509StoreCtxPtr ctx(::X509_STORE_CTX_new());
  if (!copy || !store || !ctx || ::X509_STORE_CTX_init(ctx.get(), store.get(), copy.get(), nullptr) != 1) {
    return kApplicationVerificationError;
  }
  crypto::X509StackRefPtr trusted(sk_X509_dup(authorities));
  ::X509_STORE_CTX_set0_trusted_stack(ctx.get(), trusted.get());  // still ours to free, after the context
  int result = 0;
  if (::X509_verify_cert(ctx.get()) == 1) {
    if (out) *out = ::X509_STORE_CTX_get1_chain(ctx.get());
  } else {
    result = crypto::ContextVerifyError(ctx.get());
  }
  ctx.reset();
  return result;
}
