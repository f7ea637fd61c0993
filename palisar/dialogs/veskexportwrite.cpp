// SPDX-License-Identifier: Apache-2.0
// Writing an exported certificate file: the PEM block, the PKCS#7 package and the PKCS#12 file.
#include "palisar/dialogs/veskexportwrite_p.h"

#include <cerrno>

#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors_p.h"
#include "palisar/store/keyfile_p.h"
#include "palisar/store/storefile_p.h"

namespace palisar::detail {
namespace {

namespace crypto = palisar::crypto;

constexpr int kIterations = 2048;
// A PKCS#12 file may hold a private key: only its owner may read it.
constexpr unsigned kPkcs12Mode = 0600;
constexpr unsigned kCertificateMode = 0644;
// System errors are reported as a failed fopen, as the store reports them.
constexpr int kFopenFunction = 1;

unsigned long Failure(int line) { return crypto::PeekFailure("WriteExportFile", line); }

int PathCount(const ExportContent& content) { return content.path ? sk_X509_num(content.path) : 0; }

// The certificate bags: the certificate itself with its localKeyID, then the path.
unsigned long AddCertificateContent(STACK_OF(PKCS7)** safes, const ExportContent& content, const char* password) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  // Without the key the id is empty: nothing in the file pairs with it.
  if (content.key && !CertificateDigest(content.cert, digest, length)) return Failure(__LINE__);

  crypto::SafeBagStackPtr bags(sk_PKCS12_SAFEBAG_new_null());
  if (!bags) return Failure(__LINE__);
  for (int i = -1; i < PathCount(content); ++i) {
    X509* cert = i < 0 ? content.cert : sk_X509_value(content.path, i);
    // A bag without the attributes a certificate may carry from its trust settings
    // (alias, key id), so the exported certificate's localKeyID is the only one.
    PKCS12_SAFEBAG* bag = ::PKCS12_SAFEBAG_create_cert(cert);
    if (!bag) return Failure(__LINE__);
    if (!sk_PKCS12_SAFEBAG_push(bags.get(), bag)) {
      ::PKCS12_SAFEBAG_free(bag);
      return Failure(__LINE__);
    }
    // The stack owns the bag now.
    if (i < 0 && ::PKCS12_add_localkeyid(bag, digest, static_cast<int>(length)) != 1) return Failure(__LINE__);
  }
  if (::PKCS12_add_safe(safes, bags.get(), NID_pbe_WithSHA1And40BitRC2_CBC, kIterations, password) != 1) {
    return Failure(__LINE__);
  }
  return 0;
}

unsigned long WritePem(BIO* bio, const ExportContent& content) {
  return ::PEM_write_bio_X509_AUX(bio, content.cert) == 1 ? 0 : Failure(__LINE__);
}

unsigned long WritePkcs7(BIO* bio, const ExportContent& content) {
  PKCS7* raw = nullptr;
  if (unsigned long error = BuildExportPkcs7(content, &raw)) return error;
  crypto::Pkcs7Ptr p7(raw);
  return ::i2d_PKCS7_bio(bio, p7.get()) == 1 ? 0 : Failure(__LINE__);
}

unsigned long WritePkcs12(BIO* bio, const ExportContent& content) {
  PKCS12* raw = nullptr;
  if (unsigned long error = BuildExportPkcs12(content, &raw)) return error;
  crypto::Pkcs12Ptr p12(raw);
  return ::i2d_PKCS12_bio(bio, p12.get()) == 1 ? 0 : Failure(__LINE__);
}

}  // namespace

ExportKind ExportKindOf(const std::string& extension) {
  if (extension == "cer") return ExportKind::Base64;
  if (extension == "p7b") return ExportKind::Pkcs7;
  if (extension == "pfx" || extension == "p12") return ExportKind::Pkcs12;
  return ExportKind::Unknown;
}

unsigned long BuildExportPkcs12(const ExportContent& content, PKCS12** out) {
  crypto::ClearErrors();
  if (!content.cert || !out) return Failure(__LINE__);
  const char* password = content.password ? content.password : "";
  STACK_OF(PKCS7)* rawSafes = nullptr;
  // The key's content comes first, the certificates' last, as readers of such files expect.
  unsigned long error = content.key ? AddKeyContent(&rawSafes, content.cert, content.key, password) : 0;
  crypto::Pkcs7StackPtr safes(rawSafes);
  if (error != 0) return error;
  rawSafes = safes.release();
  error = AddCertificateContent(&rawSafes, content, password);
  safes.reset(rawSafes);
  if (error != 0) return error;
  return SealPkcs12(safes.get(), password, out);
}

unsigned long BuildExportPkcs7(const ExportContent& content, PKCS7** out) {
  crypto::ClearErrors();
  if (!content.cert || !out) return Failure(__LINE__);
  crypto::Pkcs7Ptr p7(::PKCS7_new());
  // Signed-data sets version 1 and makes the empty digest-algorithm and signer sets.
  if (!p7 || ::PKCS7_set_type(p7.get(), NID_pkcs7_signed) != 1) return Failure(__LINE__);
  PKCS7_SIGNED* sign = p7->d.sign;
  // Inner content of type data without content: a package of certificates only.
  // The object from the library's table is static; the one it replaces is too.
  sign->contents->type = ::OBJ_nid2obj(NID_pkcs7_data);
  sign->crl = sk_X509_CRL_new_null();
  if (!sign->crl) return Failure(__LINE__);
  for (int i = -1; i < PathCount(content); ++i) {
    X509* cert = i < 0 ? content.cert : sk_X509_value(content.path, i);
    // Takes its own reference.
    if (::PKCS7_add_certificate(p7.get(), cert) != 1) return Failure(__LINE__);
  }
  *out = p7.release();
  return 0;
}

unsigned long WriteExportFile(const std::string& path, ExportKind kind, const ExportContent& content) {
  crypto::ClearErrors();
  if (kind == ExportKind::Unknown) return kUnknownExtension;
  if (!content.cert) return Failure(__LINE__);
  // No name: nothing to write to (a temporary file would land in the working folder).
  if (path.empty()) return crypto::PackError(crypto::kLibSystem, kFopenFunction, ENOENT);
  ReplacingFile file(path, kind == ExportKind::Pkcs12 ? kPkcs12Mode : kCertificateMode);
  if (unsigned long error = file.Open()) return error;
  unsigned long error = 0;
  switch (kind) {
    case ExportKind::Base64: error = WritePem(file.Bio(), content); break;
    case ExportKind::Pkcs7: error = WritePkcs7(file.Bio(), content); break;
    case ExportKind::Pkcs12: error = WritePkcs12(file.Bio(), content); break;
    case ExportKind::Unknown: break;
  }
  if (error != 0) return error;
  return file.Commit();
}

}  // namespace palisar::detail
