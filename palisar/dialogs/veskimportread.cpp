// SPDX-License-Identifier: Apache-2.0
// Reading the files offered for import: PEM, DER, PKCS#12, PKCS#7 and revocation-list files.
#include <cerrno>
#include <climits>

#include "palisar/crypto/sslerrors_p.h"
#include "palisar/dialogs/veskimportread_p.h"
#include "palisar/store/storeread_p.h"

namespace palisar::detail {
namespace {

constexpr int kFopenFunction = 1;
constexpr std::size_t kReadChunk = 16384;

// The oldest queued code of a failure, taken off the queue; the store's own error
// when OpenSSL queued nothing, so a failure never reads as success.
unsigned long Failure(int line) {
  if (unsigned long code = crypto::GetFirstError()) return code;
  crypto::PushOwnError("ReadImportData", line);
  return crypto::GetFirstError();
}

crypto::BioPtr MemoryBio(const unsigned char* data, std::size_t size) {
  return crypto::BioPtr(::BIO_new_mem_buf(data, static_cast<int>(size)));
}

const unsigned char* Bytes(const std::string& bytes) { return reinterpret_cast<const unsigned char*>(bytes.data()); }

unsigned long ReadPem(const std::string& bytes, ImportedContent& out) {
  crypto::BioPtr bio = MemoryBio(Bytes(bytes), bytes.size());
  if (!bio) return Failure(__LINE__);
  const unsigned long result = ReadCertificates(bio.get(), out.certs.get(), {});
  if (result == 0) crypto::ClearErrors();  // the no-start-line that ended the list
  return TakeOffQueue(result);
}

unsigned long ReadPkcs12(const std::string& bytes, const char* password, ImportedContent& out) {
  const unsigned char* at = Bytes(bytes);
  out.pkcs12.reset(::d2i_PKCS12(nullptr, &at, static_cast<long>(bytes.size())));
  if (!out.pkcs12) return Failure(__LINE__);
  EVP_PKEY* rawKey = nullptr;
  X509* rawCert = nullptr;
  STACK_OF(X509)* rawOthers = nullptr;
  // A wrong password fails the integrity check here.
  const int parsed = ::PKCS12_parse(out.pkcs12.get(), password ? password : "", &rawKey, &rawCert, &rawOthers);
  crypto::EvpPkeyPtr key(rawKey);
  crypto::X509Ptr cert(rawCert);
  crypto::X509StackPtr others(rawOthers);
  if (parsed != 1) return Failure(__LINE__);
  if (cert) {
    if (key) out.keyName = ::X509_issuer_and_serial_hash(cert.get()) & 0xFFFFFFFFUL;
    sk_X509_push(out.certs.get(), cert.release());  // the list owns it now
  }
  while (others && sk_X509_num(others.get()) > 0) {
    sk_X509_push(out.certs.get(), sk_X509_shift(others.get()));  // moved, in file order
  }
  out.key = std::move(key);
  out.isPkcs12 = true;
  return 0;
}

unsigned long ReadCertificateFile(const std::string& bytes, ImportedContent& out) {
  const unsigned char* at = Bytes(bytes);
  if (crypto::X509Ptr cert{::d2i_X509(nullptr, &at, static_cast<long>(bytes.size()))}) {
    sk_X509_push(out.certs.get(), cert.release());  // the list owns it now
    return 0;
  }
  // Not DER: the same bytes as PEM, from their start. The DER attempt's reasons are
  // not this failure's.
  crypto::ClearErrors();
  crypto::BioPtr bio = MemoryBio(Bytes(bytes), bytes.size());
  if (!bio) return Failure(__LINE__);
  // The trusted-certificate label is accepted too: the export writes .cer files with
  // it, and they must come back in.
  while (crypto::X509Ptr cert{::PEM_read_bio_X509_AUX(bio.get(), nullptr, nullptr, nullptr)}) {
    sk_X509_push(out.certs.get(), cert.release());
  }
  if (sk_X509_num(out.certs.get()) == 0) return Failure(__LINE__);
  crypto::ClearErrors();
  return 0;
}

unsigned long ReadPkcs7(const std::string& bytes, ImportedContent& out) {
  const unsigned char* at = Bytes(bytes);
  out.pkcs7.reset(::d2i_PKCS7(nullptr, &at, static_cast<long>(bytes.size())));
  if (!out.pkcs7) return Failure(__LINE__);
  if (!PKCS7_type_is_signed(out.pkcs7.get())) return kNotSignedData;
  const PKCS7_SIGNED* sign = out.pkcs7->d.sign;
  STACK_OF(X509)* certs = sign ? sign->cert : nullptr;
  for (int i = 0; i < sk_X509_num(certs); ++i) {
    X509* cert = sk_X509_value(certs, i);
    if (cert && ::X509_up_ref(cert) == 1) sk_X509_push(out.certs.get(), cert);  // a reference of the list's own
  }
  return 0;
}

unsigned long ReadCrlFile(const std::string& bytes, const CrlOffer& offer, ImportedContent& out) {
  const unsigned char* const data = Bytes(bytes);
  const std::size_t size = bytes.size();
  std::size_t at = 0;
  int count = 0;
  // Every turn consumes at least one list's bytes, so the loop ends.
  for (;;) {
    if (at >= size && count > 0) return 0;
    crypto::X509CrlPtr crl;
    if (at < size) {
      const unsigned char* next = data + at;
      crl.reset(::d2i_X509_CRL(nullptr, &next, static_cast<long>(size - at)));
      if (crl) at = static_cast<std::size_t>(next - data);
    }
    if (!crl) {
      // Not DER here: PEM from the same place. A reader that had consumed the failed
      // DER attempt's bytes would miss the PEM block's start line.
      crypto::ClearErrors();
      crypto::BioPtr bio = MemoryBio(data + at, size - at);
      if (!bio) return Failure(__LINE__);
      crl.reset(::PEM_read_bio_X509_CRL(bio.get(), nullptr, nullptr, nullptr));
      if (!crl) {
        const unsigned long error = crypto::PeekFirstError();
        if (count > 0 && crypto::ErrorReason(error) == crypto::kNoStartLineReason) {
          crypto::ClearErrors();
          return 0;
        }
        return Failure(__LINE__);
      }
      at = size - static_cast<std::size_t>(BIO_pending(bio.get()));
    }
    ++count;
    if (!offer || offer(crl.get())) sk_X509_CRL_push(out.crls.get(), crl.release());  // the list owns it now
  }
}

}  // namespace

unsigned long TakeOffQueue(unsigned long code) {
  if (code != 0 && crypto::PeekFirstError() == code) crypto::GetFirstError();
  return code;
}

ImportKind ImportKindOf(const std::string& extension, bool pkcs12Only) {
  if (extension == "pfx" || extension == "p12") return ImportKind::Pkcs12;
  if (pkcs12Only) return ImportKind::Unsupported;
  if (extension == "pem") return ImportKind::Pem;
  if (extension == "cer" || extension == "crt") return ImportKind::Certificate;
  if (extension == "p7b" || extension == "spc") return ImportKind::Pkcs7;
  if (extension == "crl") return ImportKind::Crl;
  return ImportKind::Unsupported;
}

unsigned long ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  crypto::BioPtr bio(::BIO_new_file(path.c_str(), "rb"));
  if (!bio) return Failure(__LINE__);
  char chunk[kReadChunk];
  for (;;) {
    const int n = ::BIO_read(bio.get(), chunk, sizeof chunk);
    if (n > 0) {
      if (bytes.size() + static_cast<std::size_t>(n) > kMaxImportFileSize) {
        bytes.clear();
        return crypto::PackError(crypto::kLibSystem, kFopenFunction, EFBIG);
      }
      bytes.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    if (BIO_eof(bio.get())) return 0;
    // A read error (a folder, say) is queued as the system's reason.
    bytes.clear();
    return Failure(__LINE__);
  }
}

unsigned long ReadImportData(const std::string& bytes, ImportKind kind, const char* password, const CrlOffer& offer,
                             ImportedContent& out) {
  out = ImportedContent{};
  if (bytes.size() > static_cast<std::size_t>(INT_MAX))
    return crypto::PackError(crypto::kLibSystem, kFopenFunction, EFBIG);
  switch (kind) {
    case ImportKind::Pem:
      return ReadPem(bytes, out);
    case ImportKind::Pkcs12:
      return ReadPkcs12(bytes, password, out);
    case ImportKind::Certificate:
      return ReadCertificateFile(bytes, out);
    case ImportKind::Pkcs7:
      return ReadPkcs7(bytes, out);
    case ImportKind::Crl:
      return ReadCrlFile(bytes, offer, out);
    case ImportKind::Unsupported:
      break;
  }
  return crypto::kBadX509FileType;
}

}  // namespace palisar::detail
