// SPDX-License-Identifier: Apache-2.0
// The certificate object: verification set-up, fields, extension getters and the certificate list.
#include "palisar/x509/veskx509cert.h"

#include <cstring>

#include "palisar/crypto/sslerrors_p.h"
#include "palisar/crypto/x509glue_p.h"
#include "palisar/line/vesksecurityexception.h"
#include "palisar/line/vesksslcomm.h"
#include "palisar/line/veskusesecurity.h"
#include "palisar/store/veskx509util.h"
#include "quenor/base/veskutil.h"

namespace crypto = palisar::crypto;

// Shared by every certificate object, because CertVerifyCallBack receives no object pointer.
// SetupCertificate copies its own m_ignoreExpiredCRL here just before verifying with revocation
// lists, so the callback sees the value of the set-up that ran last.
bool VeskX509Certificate::ignoreCRLExpired = false;

namespace {

// Becomes the status when revocation checking was asked for but LoadCertificateCRLs failed; the
// verification itself is then skipped.
constexpr int kUnableToGetCrl = X509_V_ERR_UNABLE_TO_GET_CRL;  // 3
// The only verification error that CertVerifyCallBack can let pass.
constexpr int kCrlHasExpired = X509_V_ERR_CRL_HAS_EXPIRED;     // 12
constexpr int kNameBufferSize = 256;
constexpr int kSerialBytesPerLine = 18;

// The bytes of a digest of the certificate and a 0 byte; empty when it cannot be had.
std::vector<unsigned char> Digest(X509* cert, int nid) {
  // The vector is non-empty exactly when the digest succeeded. For SHA-1 it holds the 20 digest
  // bytes plus the closing 0, so 21 elements.
  std::vector<unsigned char> out;
  const EVP_MD* md = ::EVP_get_digestbyname(::OBJ_nid2sn(nid));
  unsigned char bytes[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!cert || !md || ::X509_digest(cert, md, bytes, &length) != 1) return out;
  out.assign(bytes, bytes + length);
  out.push_back(0);
  return out;
}

}  // namespace

VeskX509Certificate::VeskX509Certificate(TWindow* parent, X509* certificate, VeskUseSecurity* security,
                                         STACK_OF(X509)* caList, bool verify, bool checkCRLs, bool ignoreExpiredCRL)
    : m_parent(parent), m_security(security), m_ignoreExpiredCRL(ignoreExpiredCRL), m_caList(caList) {
  if (!security || !security->LibrariesInited()) throw VeskSecurityException();
  security->AddCall(this);
  // Without a certificate, m_cert and m_extensions keep their defaults. Every getter tests m_cert
  // or m_extensions and answers empty, 0, -1 or null.
  if (!certificate) {
    status = kStatusNotVerified;
    return;
  }
  m_cert = certificate;
  // The extension list is taken with get0, not copied, so the wrapper reads the certificate's own
  // data.
  m_extensions = std::make_unique<VeskX509Extensions>(::X509_get0_extensions(certificate));
  if (verify) {
    SetupCertificate(true, checkCRLs);
  } else {
    status = kStatusNotVerified;
  }
}

// Delegates with a null certificate, so the security check and the "not verified" status come
// first. The body then takes the peer certificate and runs the set-up itself, and that set-up
// decides verify.
VeskX509Certificate::VeskX509Certificate(TWindow* parent, VeskSSLComm* connection, VeskUseSecurity* security,
                                         STACK_OF(X509)* caList, bool verify, bool checkCRLs, bool ignoreExpiredCRL)
    : VeskX509Certificate(parent, static_cast<X509*>(nullptr), security, caList, false, false, ignoreExpiredCRL) {
  X509* certificate = connection ? connection->GetPeerCertificate() : nullptr;
  if (!certificate) return;  // status 52 from the set-up without a certificate
  m_cert = certificate;
  m_extensions = std::make_unique<VeskX509Extensions>(::X509_get0_extensions(certificate));
  SetupCertificate(verify, checkCRLs);
}

// m_path is released before the context because it wraps the context's own chain
// (X509_STORE_CTX_get0_chain), which is freed along with the context.
VeskX509Certificate::~VeskX509Certificate() {
  // The context goes first: it points into the authority list and the store.
  m_path.reset();
  m_ctx.reset();
  crypto::ClearErrors();
}

// Each call builds a fresh context and store over m_cert. The authority list is the one passed to
// the constructor, or else the CA files, loaded once. Revocation lists are loaded when asked for,
// then X509_verify_cert runs. The result goes into status.
void VeskX509Certificate::SetupCertificate(bool verify, bool checkCRLs) {
  if (!verify || !m_cert) {
    status = kStatusNotVerified;
    crypto::ClearErrors();
    return;
  }
  // The old path wraps the chain of the context about to be replaced, so it must go first.
  m_path.reset();
  m_ctx.reset(::X509_STORE_CTX_new());
  m_store.reset(::X509_STORE_new());
  // Without a list of authorities nothing can be verified: the certificate stays "not verified".
  status = kStatusNotVerified;
  if (m_ctx && m_store && ::X509_STORE_CTX_init(m_ctx.get(), m_store.get(), m_cert, nullptr) == 1) {
    VeskX509Util util(m_parent, m_security);
    // A list loaded here is kept in m_ownedCaList, so it outlives the context that borrows it;
    // later set-ups reuse it through m_caList.
    if (!m_caList) {
      STACK_OF(X509)* loaded = nullptr;
      // If the root file is missing, empty or damaged, m_caList stays null and the status stays
      // "not verified".
      if (util.LoadCACertificatesStack(&loaded) == 0 && loaded) {
        m_ownedCaList.reset(loaded);
        m_caList = loaded;
      }
    }
    if (m_caList) {
      ::X509_STORE_CTX_set0_trusted_stack(m_ctx.get(), m_caList);  // borrowed: outlives the context
      bool crlsFailed = false;
      if (checkCRLs) {
        // On success, the context holds the lists and has CRL checking switched on. The callback
        // is installed only in this case, so without CRL checking OpenSSL's default error handling
        // applies.
        if (util.LoadCertificateCRLs(m_ctx.get())) {
          ::X509_STORE_CTX_set_verify_cb(m_ctx.get(), CertVerifyCallBack);
          ignoreCRLExpired = m_ignoreExpiredCRL;
        } else {
          crlsFailed = true;
          status = kUnableToGetCrl;
        }
      }
      if (!crlsFailed) {
        // For example, a chain that verifies gives kStatusValid. An untrusted root gives whatever
        // ContextVerifyError reports for the context.
        status = ::X509_verify_cert(m_ctx.get()) == 1 ? kStatusValid : crypto::ContextVerifyError(m_ctx.get());
      }
    }
  }
  // Reasons queued during set-up or verification are dropped here so that later error reporting
  // does not show them.
  crypto::ClearErrors();
}

// ok is ignored, and the context's current error alone decides. X509_V_OK, or error 12 while
// ignoreCRLExpired is true, returns 1 and verification goes on. Any other error, such as 12 with
// the flag false, returns 0 and stops verification.
int VeskX509Certificate::CertVerifyCallBack(int /*ok*/, X509_STORE_CTX* ctx) {
  int error = ::X509_STORE_CTX_get_error(ctx);
  return error == X509_V_OK || (error == kCrlHasExpired && ignoreCRLExpired) ? 1 : 0;
}

// OpenSSL's version is zero-based: 0 for v1, 2 for v3. Without a certificate the answer is also 0.
long VeskX509Certificate::getVersion() const { return m_cert ? ::X509_get_version(m_cert) : 0; }

std::string VeskX509Certificate::getSerialNumber() const {
  const ASN1_INTEGER* serial = m_cert ? ::X509_get0_serialNumber(m_cert) : nullptr;
  if (!serial || ::ASN1_STRING_length(serial) <= 0) return {};
  char noSeparator[] = "";
  return VeskUtil::getHexPrintable(const_cast<unsigned char*>(::ASN1_STRING_get0_data(serial)),
                                   ::ASN1_STRING_length(serial), kSerialBytesPerLine, noSeparator);
}

long VeskX509Certificate::getLongSerialNumber() const {
  // -1 means either no certificate or a serial longer than 4 bytes. For example, bytes 01 02 03 04
  // give 16909060, and a 5-byte serial gives -1.
  if (!m_cert) return -1;
  const ASN1_INTEGER* serial = ::X509_get0_serialNumber(m_cert);
  // Longer than 4 bytes does not fit the 32-bit answer the callers expect.
  if (!serial || ::ASN1_STRING_length(serial) > 4) return -1;
  return ::ASN1_INTEGER_get(serial);
}

VeskX509Algorithm* VeskX509Certificate::getSignAlgorithm() {
  // Built once and cached. The algorithm record is read with get0, so it stays inside the
  // certificate.
  if (!m_signAlgorithm && m_cert) {
    const X509_ALGOR* algorithm = nullptr;
    ::X509_get0_signature(nullptr, &algorithm, m_cert);
    if (algorithm) m_signAlgorithm = std::make_unique<VeskX509Algorithm>(algorithm);
  }
  return m_signAlgorithm.get();
}

const unsigned char* VeskX509Certificate::getSignature() {
  // The copy gets a trailing 0 byte. getSignatureLength reads the certificate's bit string
  // instead, so a 256-byte signature is stored as 257 bytes but reported as 256.
  if (m_signature.empty() && m_cert) {
    const ASN1_BIT_STRING* signature = nullptr;
    ::X509_get0_signature(&signature, nullptr, m_cert);
    int length = signature ? ::ASN1_STRING_length(signature) : 0;
    if (length > 0) {
      const unsigned char* bytes = ::ASN1_STRING_get0_data(signature);
      m_signature.assign(bytes, bytes + length);
      m_signature.push_back(0);
    }
  }
  return m_signature.empty() ? nullptr : m_signature.data();
}

int VeskX509Certificate::getSignatureLength() const {
  if (!m_cert) return 0;
  const ASN1_BIT_STRING* signature = nullptr;
  ::X509_get0_signature(&signature, nullptr, m_cert);
  return signature ? ::ASN1_STRING_length(signature) : 0;
}

// Returns the first of common name, organization and organizational unit that the name holds. A
// name with only O and OU gives O. The text is read into a 256-byte buffer.
std::string VeskX509Certificate::NameCN(const X509_NAME* name) const {
  if (!name) return {};
  for (int nid : {NID_commonName, NID_organizationName, NID_organizationalUnitName}) {
    char text[kNameBufferSize] = {};
    if (::X509_NAME_get_text_by_NID(const_cast<X509_NAME*>(name), nid, text, sizeof text) >= 0) return text;
  }
  return {};
}

std::string VeskX509Certificate::getSubjectCN() const {
  return m_cert ? NameCN(::X509_get_subject_name(m_cert)) : std::string();
}
std::string VeskX509Certificate::getIssuerCN() const {
  return m_cert ? NameCN(::X509_get_issuer_name(m_cert)) : std::string();
}
std::string VeskX509Certificate::getSubjectDN() const {
  return m_cert ? X509_NAME_one_entry_per_line(::X509_get_subject_name(m_cert)) : std::string();
}
std::string VeskX509Certificate::getIssuerDN() const {
  return m_cert ? X509_NAME_one_entry_per_line(::X509_get_issuer_name(m_cert)) : std::string();
}

VeskDate* VeskX509Certificate::getNotBefore() {
  if (!m_notBefore && m_cert) m_notBefore = std::make_unique<VeskDate>(::X509_get0_notBefore(m_cert));
  return m_notBefore.get();
}

VeskDate* VeskX509Certificate::getNotAfter() {
  if (!m_notAfter && m_cert) m_notAfter = std::make_unique<VeskDate>(::X509_get0_notAfter(m_cert));
  return m_notAfter.get();
}

VeskX509Algorithm* VeskX509Certificate::getHashAlgorithm() {
  // The algorithm is always SHA-1, whatever the certificate uses. The record is kept in
  // m_hashAlgorithmRecord because the wrapper is built from its pointer.
  if (!m_hashAlgorithm) {
    m_hashAlgorithmRecord.reset(::X509_ALGOR_new());
    ::X509_ALGOR_set0(m_hashAlgorithmRecord.get(), ::OBJ_nid2obj(NID_sha1), V_ASN1_UNDEF, nullptr);
    m_hashAlgorithm = std::make_unique<VeskX509Algorithm>(m_hashAlgorithmRecord.get());
  }
  return m_hashAlgorithm.get();
}

const unsigned char* VeskX509Certificate::getHashCode(VeskX509Oid::X509OID id) {
  std::vector<unsigned char>* slot = nullptr;
  // MD5 and RSA-MD5 share one cache, and SHA-1 and RSA-SHA1 share another; any other id returns
  // null. The id is passed to Digest as the digest's nid. A failed digest leaves the cache empty,
  // so the next call tries again.
  if (id == VeskX509Oid::kMD5 || id == VeskX509Oid::kRSA_MD5) slot = &m_md5;
  if (id == VeskX509Oid::kSHA1 || id == VeskX509Oid::kRSA_SHA1) slot = &m_sha1;
  if (!slot || !m_cert) return nullptr;
  if (slot->empty()) *slot = Digest(m_cert, id);
  return slot->empty() ? nullptr : slot->data();
}

VeskX509PublicKey* VeskX509Certificate::getPublicKey() {
  if (!m_publicKey && m_cert) m_publicKey = std::make_unique<VeskX509PublicKey>(::X509_get_X509_PUBKEY(m_cert));
  return m_publicKey.get();
}

int VeskX509Certificate::getNumExtensions() const { return m_extensions ? m_extensions->getNumExtensions() : 0; }

// The shared lazy getter. A cached wrapper is returned at once. Otherwise the raw extension is
// fetched for its critical flag (freed on return), and the decoded value is fetched separately.
// AdoptDecoded keeps that value in slot.decoded so it lives as long as the wrapper built from it.
// An absent or undecodable extension leaves the slot empty, and the next call retries.
template <class W, class T, class Make>
W* VeskX509Certificate::FromExtension(Cached<W>& slot, VeskX509Oid::X509OID id, Make make) {
  if (slot.wrapper || !m_extensions) return slot.wrapper.get();
  VeskX509Extension* raw = nullptr;
  int length = m_extensions->getExtension(id, &raw);
  std::unique_ptr<VeskX509Extension> extension(raw);
  if (length > 0 && extension) {
    if (void* decoded = m_extensions->getExtension(id)) {
      slot.decoded = crypto::AdoptDecoded(decoded, id);
      slot.wrapper = make(static_cast<T*>(decoded), extension->critical);
    }
  }
  // A value that would not decode leaves its reason queued; the wrapper is simply absent.
  crypto::ClearErrors();
  return slot.wrapper.get();
}

VeskX509PKeyUsagePeriod* VeskX509Certificate::getPKeyUsagePeriod() {
  return FromExtension<VeskX509PKeyUsagePeriod, PKEY_USAGE_PERIOD>(
      m_usagePeriod, VeskX509Oid::kPrivateKeyUsagePeriod,
      [](PKEY_USAGE_PERIOD* p, bool c) { return std::make_unique<VeskX509PKeyUsagePeriod>(p, c); });
}

VeskX509AuthKeyId* VeskX509Certificate::getAuthorityKeyID() {
  if (m_authKeyId.wrapper || !m_cert) return m_authKeyId.wrapper.get();
  // If the extension is listed but does not decode, the result is null; the cached identifier
  // below is tried only when the extension is not listed.
  if (m_extensions && m_extensions->IsExtensionPresent(VeskX509Oid::kAuthorityKeyIdentifier)) {
    return FromExtension<VeskX509AuthKeyId, AUTHORITY_KEYID>(
        m_authKeyId, VeskX509Oid::kAuthorityKeyIdentifier,
        [](AUTHORITY_KEYID* p, bool c) { return std::make_unique<VeskX509AuthKeyId>(p, c); });
  }
  // Without a listed extension, the key identifier OpenSSL cached for the certificate is used when
  // it holds bytes.
  const ASN1_OCTET_STRING* cached = ::X509_get0_authority_key_id(m_cert);
  if (cached && ::ASN1_STRING_length(cached) > 0) {
    m_authKeyId.wrapper =
        std::make_unique<VeskX509AuthKeyId>(::ASN1_STRING_get0_data(cached), ::ASN1_STRING_length(cached));
  }
  crypto::ClearErrors();
  return m_authKeyId.wrapper.get();
}

VeskX509SubjectKeyId* VeskX509Certificate::getSubjectKeyID() {
  if (m_subjectKeyId.wrapper || !m_cert) return m_subjectKeyId.wrapper.get();
  // OpenSSL's cached identifier comes first; the extension only when there is none.
  if (const ASN1_OCTET_STRING* cached = ::X509_get0_subject_key_id(m_cert)) {
    if (::ASN1_STRING_length(cached) > 0) {
      m_subjectKeyId.wrapper =
          std::make_unique<VeskX509SubjectKeyId>(::ASN1_STRING_get0_data(cached), ::ASN1_STRING_length(cached));
    }
    crypto::ClearErrors();
    return m_subjectKeyId.wrapper.get();
  }
  return FromExtension<VeskX509SubjectKeyId, ASN1_OCTET_STRING>(
      m_subjectKeyId, VeskX509Oid::kSubjectKeyIdentifier,
      [](ASN1_OCTET_STRING* p, bool c) { return std::make_unique<VeskX509SubjectKeyId>(p, c); });
}

VeskX509AlternativeNames* VeskX509Certificate::getSubjectAltNames() {
  return FromExtension<VeskX509AlternativeNames, GENERAL_NAMES>(
      m_altNames, VeskX509Oid::kSubjectAltName, [](GENERAL_NAMES* p, bool c) {
        return std::make_unique<VeskX509AlternativeNames>(p, VeskX509Oid::kSubjectAltName, c);
      });
}

VeskX509BasicConstraints* VeskX509Certificate::getBasicConstraints() {
  return FromExtension<VeskX509BasicConstraints, BASIC_CONSTRAINTS>(
      m_basicConstraints, VeskX509Oid::kBasicConstraints,
      [](BASIC_CONSTRAINTS* p, bool c) { return std::make_unique<VeskX509BasicConstraints>(p, c); });
}

VeskX509CertificatePolicies* VeskX509Certificate::getCertificatePolicies() {
  return FromExtension<VeskX509CertificatePolicies, STACK_OF(POLICYINFO)>(
      m_policies, VeskX509Oid::kCertificatePolicies,
      [](STACK_OF(POLICYINFO)* p, bool c) { return std::make_unique<VeskX509CertificatePolicies>(p, c); });
}

VeskX509CRLDistPoints* VeskX509Certificate::getDistributionPoints() {
  return FromExtension<VeskX509CRLDistPoints, STACK_OF(DIST_POINT)>(
      m_distPoints, VeskX509Oid::kCrlDistributionPoints,
      [](STACK_OF(DIST_POINT)* p, bool c) { return std::make_unique<VeskX509CRLDistPoints>(p, c); });
}

VeskX509KeyUsage* VeskX509Certificate::getKeyUsage() {
  return FromExtension<VeskX509KeyUsage, ASN1_BIT_STRING>(
      m_keyUsage, VeskX509Oid::kKeyUsage,
      [](ASN1_BIT_STRING* p, bool c) { return std::make_unique<VeskX509KeyUsage>(p, c); });
}

VeskX509ExtKeyUsage* VeskX509Certificate::getExtKeyUsage() {
  return FromExtension<VeskX509ExtKeyUsage, STACK_OF(ASN1_OBJECT)>(
      m_extKeyUsage, VeskX509Oid::kExtendedKeyUsage,
      [](STACK_OF(ASN1_OBJECT)* p, bool c) { return std::make_unique<VeskX509ExtKeyUsage>(p, c); });
}

VeskX509AuthorityInfo* VeskX509Certificate::getAuthorityInfo() {
  return FromExtension<VeskX509AuthorityInfo, STACK_OF(ACCESS_DESCRIPTION)>(
      m_authorityInfo, VeskX509Oid::kAuthorityInfoAccess,
      [](STACK_OF(ACCESS_DESCRIPTION)* p, bool c) { return std::make_unique<VeskX509AuthorityInfo>(p, c); });
}

VeskX509NetscapeCertType* VeskX509Certificate::getNetscapeCertType() {
  return FromExtension<VeskX509NetscapeCertType, ASN1_BIT_STRING>(
      m_nsCertType, VeskX509Oid::kNsCertType,
      [](ASN1_BIT_STRING* p, bool c) { return std::make_unique<VeskX509NetscapeCertType>(p, c); });
}

VeskX509NetscapeOther* VeskX509Certificate::getNetscapeOther(VeskX509Oid::X509OID id) {
  // One slot serves every id. Asking for a different id frees the earlier wrapper, so a pointer
  // returned for the old id must not be used afterwards. A failed lookup leaves the slot empty, so
  // the same id is read again.
  if (m_nsOther && m_nsOther->getOid()->getId() == id) return m_nsOther.get();
  m_nsOther.reset();
  m_nsOtherValue.reset();
  if (!m_extensions) return nullptr;
  VeskX509Extension* raw = nullptr;
  int length = m_extensions->getExtension(id, &raw);
  std::unique_ptr<VeskX509Extension> extension(raw);
  if (length > 0 && extension) {
    const unsigned char* p = extension->getValue();
    // The extension's raw bytes are parsed as a single ASN.1 value. p is a local cursor, so the
    // extension's buffer is not moved.
    m_nsOtherValue.reset(::d2i_ASN1_TYPE(nullptr, &p, extension->getLength()));
    // Only the text types these extensions are written in are accepted.
    constexpr unsigned long kTextTypes = B_ASN1_NUMERICSTRING | B_ASN1_PRINTABLESTRING | B_ASN1_IA5STRING;
    // ASN1_tag2bit turns the value's tag into its B_ASN1 bit. A UTF8String, for example, falls
    // outside the mask, and its parsed value is dropped.
    if (m_nsOtherValue && (::ASN1_tag2bit(::ASN1_TYPE_get(m_nsOtherValue.get())) & kTextTypes)) {
      // The wrapper points into m_nsOtherValue, which is why that value is kept next to it.
      m_nsOther =
          std::make_unique<VeskX509NetscapeOther>(m_nsOtherValue->value.asn1_string, id, extension->critical);
    } else {
      m_nsOtherValue.reset();
    }
  }
  crypto::ClearErrors();
  return m_nsOther.get();
}

// Verification errors 2 to 32 map to 22000 plus the error, so 12 gives 22012. 0 gives 22000 and 50
// gives 22050. Any value not matched here gives -1.
int VeskX509Certificate::StatusStringResId(int status) {
  if (status == 0) return 22000;
  if (status >= 2 && status <= 32) return 22000 + status;
  if (status == 50) return 22050;
  if (status == kStatusNameMismatch) return 22080;
  if (status == kStatusNotVerified) return 22081;
  return -1;
}

int VeskX509Certificate::getCertStatusStringResId() const { return StatusStringResId(status); }

VeskX509Certificates* VeskX509Certificate::getCertPathChain() {
  // The path is built on first use over the context's chain and is not copied. SetupCertificate
  // drops it, so it is rebuilt after a new verification.
  if (!m_path) {
    STACK_OF(X509)* chain = getCertX509Chain();
    if (chain) m_path = std::make_unique<VeskX509Certificates>(m_parent, chain, m_security);
  }
  return m_path.get();
}

STACK_OF(X509)* VeskX509Certificate::getCertX509Chain() const {
  return m_ctx ? ::X509_STORE_CTX_get0_chain(m_ctx.get()) : nullptr;
}

std::string X509_NAME_one_entry_per_line(const X509_NAME* name) {
  std::string text;
  if (!name) return text;
  // Entries are written last first, one "short name=value" per line ending in CR LF. A name C=DE,
  // O=Example, CN=x gives "CN=x\r\nO=Example\r\nC=DE\r\n".
  for (int i = ::X509_NAME_entry_count(name) - 1; i >= 0; --i) {
    const X509_NAME_ENTRY* entry = ::X509_NAME_get_entry(name, i);
    const ASN1_STRING* value = ::X509_NAME_ENTRY_get_data(entry);
    const unsigned char* bytes = value ? ::ASN1_STRING_get0_data(value) : nullptr;
    int length = value ? ::ASN1_STRING_length(value) : 0;
    // The value is read up to its first 0 byte, as a text.
    size_t n = 0;
    while (bytes && n < static_cast<size_t>(length) && bytes[n]) ++n;
    text += VeskX509Oid(::X509_NAME_ENTRY_get_object(entry)).getShortName();
    text += "=";
    // A missing value appends nothing, because n stays 0.
    text.append(reinterpret_cast<const char*>(bytes ? bytes : reinterpret_cast<const unsigned char*>("")), n);
    text += "\r\n";
  }
  return text;
}

// --- VeskX509Certificates ---

VeskX509Certificates::VeskX509Certificates(TWindow* parent, STACK_OF(X509)* stack, VeskUseSecurity* security)
    : m_count(stack ? sk_X509_num(stack) : -1), m_stack(stack), m_security(security), m_parent(parent) {
  // Unlike VeskX509Certificate, only a null security context is refused; LibrariesInited is not
  // checked here.
  if (!security) throw VeskSecurityException();
  security->AddCall(this);
}

VeskX509Certificates::~VeskX509Certificates() = default;

// One slot holds the current certificate, and each call frees the previous one, so only the latest
// pointer is usable. An index outside 0 to count-1 returns null. Each object is built unverified,
// with no authority list.
VeskX509Certificate* VeskX509Certificates::getCertificate(int i) {
  m_current.reset();
  if (i >= 0 && i < m_count) {
    m_current = std::make_unique<VeskX509Certificate>(m_parent, sk_X509_value(m_stack, i), m_security, nullptr,
                                                      false, false, false);
  }
  return m_current.get();
}
