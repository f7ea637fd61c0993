// SPDX-License-Identifier: Apache-2.0
// Revocation lists on disk: one folder per issuer, DER or PEM files of several lists.
#include <ctime>
#include <string>

#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors_p.h"
#include "palisar/crypto/x509glue_p.h"
#include "palisar/store/shareddatabase_p.h"
#include "palisar/store/storefile_p.h"
#include "palisar/store/storeread_p.h"
#include "palisar/store/veskx509util.h"
#include "palisar/x509/veskx509cert.h"

namespace crypto = palisar::crypto;

namespace {

constexpr int kUnableToGetCrl = X509_V_ERR_UNABLE_TO_GET_CRL;  // 3
constexpr unsigned long kCheckFlags = X509_V_FLAG_USE_CHECK_TIME | X509_V_FLAG_CRL_CHECK;  // 6

}  // namespace

bool VeskX509Util::GetCRLFileName(std::string source, std::string& name) {
  name = source;
  size_t cut = source.rfind('\\');
  if (cut == std::string::npos) cut = source.rfind('/');
  if (cut != std::string::npos) name = source.substr(cut + 1);
  if (name.empty()) return false;
  return true;
}

// Builds folder/issuer-hash/file, or folder/file when issuer is null, with backslashes in fileName
// turned into slashes. An empty answer means there is no list folder, which callers report as
// kNoDirectory.
std::string VeskX509Util::CrlFile(const char* fileName, X509_NAME* issuer) {
  std::string folder = CrlFolder();
  if (folder.empty()) return {};
  std::string path = folder + "/";
  if (issuer) path += IssuerHash(issuer) + "/";
  return path + palisar::detail::NativePath(fileName ? fileName : "");
}

// The queue is cleared before opening so that a failed open answers its own code. A missing file
// answers that code even with a null out. *out must be an existing stack: lists are appended to
// it, and it keeps those read before any failure.
unsigned long VeskX509Util::LoadCRLStack(const char* fileName, X509_NAME* issuer, STACK_OF(X509_CRL)** out) {
  const std::string path = CrlFile(fileName, issuer);
  if (path.empty()) return kNoDirectory;
  crypto::ClearErrors();
  crypto::BioPtr bio(::BIO_new_file(path.c_str(), "rb"));
  if (!bio) return crypto::GetFirstError();
  if (!out || !*out) return crypto::kOwnError;
  return palisar::detail::ReadCrls(bio.get(), *out);
}

// DER is tried first. The switch to PEM happens at most once, and only when the very first DER
// read fails with input left. For example, a PEM file fails as DER at its first byte, the BIO is
// rewound, and every later read is PEM.
unsigned long palisar::detail::ReadCrls(BIO* bio, STACK_OF(X509_CRL)* out) {
  int count = 0;
  bool pem = false;
  for (;;) {
    crypto::X509CrlPtr crl(pem ? ::PEM_read_bio_X509_CRL(bio, nullptr, nullptr, nullptr)
                               : ::d2i_X509_CRL_bio(bio, nullptr));
    if (!crl && !pem && count == 0 && !BIO_eof(bio)) {
      // Not DER: read the input again from its start as PEM, once.
      pem = true;
      // The DER attempt's queued error is cleared so that ReadResult judges only the PEM reads.
      BIO_reset(bio);
      crypto::ClearErrors();
      continue;
    }
    // A failed read after one or more lists ends the loop; ReadResult then tells a clean end from
    // a broken element.
    if (!crl) break;
    sk_X509_CRL_push(out, crl.release());  // the stack's owner now holds it
    ++count;
  }
  return palisar::detail::ReadResult(bio, count);
}

// The folder comes from the first list's issuer, so every list in the stack is filed under it. A
// null or empty stack answers kEmptyCrlStack before anything is written. A null slot makes
// SaveWhole answer the store's own error and leave the earlier file whole.
unsigned long VeskX509Util::SaveCRLStack(const char* fileName, STACK_OF(X509_CRL)** stack) {
  std::string folder = CrlFolder();
  if (folder.empty()) return kNoDirectory;
  STACK_OF(X509_CRL)* crls = stack ? *stack : nullptr;
  X509_CRL* first = crls && sk_X509_CRL_num(crls) > 0 ? sk_X509_CRL_value(crls, 0) : nullptr;
  if (!first) return kEmptyCrlStack;
  std::string path = folder + "/" + IssuerHash(::X509_CRL_get_issuer(first)) + "/" +
                     palisar::detail::NativePath(fileName ? fileName : "");
  return palisar::detail::SaveWhole(path, sk_X509_CRL_num(crls), [crls](BIO* bio, int i) {
    X509_CRL* crl = sk_X509_CRL_value(crls, i);
    return crl ? ::i2d_X509_CRL_bio(bio, crl) : -1;
  });
}

// Goes through the shared snapshot, so an unchanged file is parsed once per process and its lists
// are appended with out's own references.
unsigned long VeskX509Util::LoadSharedCRLs(const char* fileName, X509_NAME* issuer, STACK_OF(X509_CRL)* out) {
  const std::string path = CrlFile(fileName, issuer);
  if (path.empty()) return kNoDirectory;
  return palisar::detail::SharedCrls(path, out);
}

// Collects lists from every name of every distribution point of the context's certificate into one
// stack. It then hands that stack to the context and turns on list checking at the current time.
// Without distribution points it sets kUnableToGetCrl on the context and answers false.
bool VeskX509Util::LoadCertificateCRLs(X509_STORE_CTX* ctx) {
  if (!ctx) return false;
  X509* cert = ::X509_STORE_CTX_get0_cert(ctx);
  crypto::X509CrlStackPtr crls(sk_X509_CRL_new_null());
  STACK_OF(X509_CRL)* stack = crls.get();  // appended to by every load below
  VeskX509Certificate wrapper(m_parent, cert, m_security, nullptr, false, false, false);
  VeskX509CRLDistPoints* points = cert ? wrapper.getDistributionPoints() : nullptr;
  if (!points || points->getCount() <= 0) {
    ::X509_STORE_CTX_set_error(ctx, kUnableToGetCrl);
    return false;
  }
  int total = 0;
  bool loaded = false;
  for (int p = 0; p < points->getCount(); ++p) {
    VeskX509CRLDistPoint* point = points->getDistPoint(p);
    VeskX509DistPointName* pointName = point ? point->getName() : nullptr;
    VeskX509Names* names = pointName ? pointName->getFullName() : nullptr;
    for (int n = 0; names && n < names->getCount(); ++n) {
      VeskX509Name* name = names->getName(n);
      std::string fileName;
      if (!name || !GetCRLFileName(name->getValue(), fileName)) continue;
      // A name is first looked up under the issuer's hash folder. If that fails and the name still
      // holds a slash, only its last part is tried directly in the list folder. For example,
      // "sub/list.crl" is retried as "list.crl".
      unsigned long result = LoadSharedCRLs(fileName.c_str(), ::X509_get_issuer_name(cert), stack);
      if (result != 0) {
        size_t cut = fileName.rfind('/');
        if (cut == std::string::npos) cut = fileName.rfind('\\');
        if (cut != std::string::npos) {
          fileName = fileName.substr(cut + 1);
          result = LoadSharedCRLs(fileName.c_str(), nullptr, stack);
        }
      }
      loaded = false;
      if (result == 0 && sk_X509_CRL_num(crls.get()) > 0) {
        total += sk_X509_CRL_num(crls.get());
        loaded = true;
      }
    }
  }
  // When this check refuses, the context receives nothing and the collected lists are freed with
  // crls.
  if (total == 0 || !loaded) {
    ::X509_STORE_CTX_set_error(ctx, kUnableToGetCrl);
    return false;
  }
  crypto::SetContextCrls(ctx, crls.release());  // the context owns the lists now
  // The check time is now: the lists' times are UTC, as is time().
  ::X509_STORE_CTX_set_time(ctx, 0, std::time(nullptr));
  ::X509_STORE_CTX_set_flags(ctx, kCheckFlags);
  // Clearing here keeps errors from names that failed to load from being reported against the
  // verification that follows.
  crypto::ClearErrors();
  return true;
}
