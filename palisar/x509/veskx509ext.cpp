// SPDX-License-Identifier: Apache-2.0
// The extension list of a certificate and the wrappers of the simple extension types.
#include "palisar/x509/veskx509ext.h"

namespace {

// A copy of a byte string followed by a 0 byte, so it may also be read as text.
std::vector<unsigned char> TerminatedCopy(const unsigned char* data, int length) {
  std::vector<unsigned char> copy;
  // An empty vector is the "no value" mark: the getters that return data() turn it into null, so a
  // null pointer or a length of 0 or less never yields a lone 0 byte.
  if (!data || length <= 0) return copy;
  // Example: 3 bytes in give a 4-byte vector, the last one 0, while the callers keep 3 as the
  // length.
  copy.assign(data, data + length);
  copy.push_back(0);
  return copy;
}

}  // namespace

// --- VeskX509Extension ---

VeskX509Extension::VeskX509Extension(const X509_EXTENSION* extension) {
  if (!extension) return;
  present = true;
  // DER never encodes the default FALSE, so a present field is the TRUE one.
  critical = ::X509_EXTENSION_get_critical(extension) > 0;
  const ASN1_OCTET_STRING* data = ::X509_EXTENSION_get_data(const_cast<X509_EXTENSION*>(extension));
  // Without data the length stays 0 and m_value stays empty, so getValue answers null even though
  // present is true.
  length = data ? ::ASN1_STRING_length(data) : 0;
  if (data) m_value = TerminatedCopy(::ASN1_STRING_get0_data(data), length);
  // The identifier is built after the flags and the value, and only for a non-null extension; a
  // null one leaves getOid null.
  m_identifier = std::make_unique<VeskX509Oid>(::X509_EXTENSION_get_object(const_cast<X509_EXTENSION*>(extension)));
}

VeskX509Extension::~VeskX509Extension() = default;

// --- VeskX509Extensions ---

VeskX509Extensions::VeskX509Extensions(const STACK_OF(X509_EXTENSION)* extensions) : m_extensions(extensions) {}

VeskX509Extensions::~VeskX509Extensions() = default;

int VeskX509Extensions::getNumExtensions() const {
  return m_extensions ? ::X509v3_get_ext_count(m_extensions) : 0;
}

const X509_EXTENSION* VeskX509Extensions::At(int index) const {
  if (index < 0 || index >= getNumExtensions()) return nullptr;
  return ::X509v3_get_ext(m_extensions, index);
}

VeskX509Extension* VeskX509Extensions::getExtension(int index) {
  // The previous extension is dropped before any check, so a pointer from an earlier call is
  // invalid even when this call answers null.
  m_current.reset();
  if (index < 0) return nullptr;
  // At gives null past the count, and the constructor turns that into an object whose present flag
  // is false, not a null result.
  m_current = std::make_unique<VeskX509Extension>(At(index));
  return m_current.get();
}

int VeskX509Extensions::getExtension(VeskX509Oid::X509OID id, VeskX509Extension** out) {
  if (out) *out = nullptr;
  if (!m_extensions) return 0;
  // A last position of -1 starts the search at the first entry, so a repeated identifier always
  // resolves to its first occurrence.
  int index = ::X509v3_get_ext_by_NID(m_extensions, id, -1);
  if (index < 0) return 0;
  auto extension = std::make_unique<VeskX509Extension>(::X509v3_get_ext(m_extensions, index));
  int length = extension->length;
  // Ownership leaves the unique_ptr only when out is given; otherwise the extension is freed here
  // and just its length is answered.
  if (out) *out = extension.release();  // the caller deletes it
  return length;
}

void* VeskX509Extensions::getExtension(VeskX509Oid::X509OID id) {
  if (!m_extensions || id <= 0) return nullptr;
  // Null criticality and index outputs ask OpenSSL for the single occurrence of the identifier;
  // the decoded structure is a fresh allocation for the caller.
  return ::X509V3_get_d2i(m_extensions, id, nullptr, nullptr);
}

int VeskX509Extensions::getExtensionResId(int index) const {
  const X509_EXTENSION* extension = At(index);
  if (!extension) return VeskX509Oid::kUnknownExtensionResId;
  // A temporary identifier is built just to look up the display id, so nothing is kept between
  // calls.
  return VeskX509Oid(::X509_EXTENSION_get_object(const_cast<X509_EXTENSION*>(extension))).getResId();
}

bool VeskX509Extensions::IsExtensionPresent(VeskX509Oid::X509OID id) const {
  return m_extensions && id > 0 && ::X509v3_get_ext_by_NID(m_extensions, id, -1) >= 0;
}

bool VeskX509Extensions::IsExtensionPresent(int resId) const {
  // The display id is mapped back to an extension identifier and then goes through the other
  // overload, so its null-list and id checks apply.
  return IsExtensionPresent(VeskX509Oid::ExtensionForResId(resId));
}

std::string VeskX509Extensions::getExtensionDottedOid(int index) const {
  const X509_EXTENSION* extension = At(index);
  if (!extension) return "??????";
  return VeskX509Oid(::X509_EXTENSION_get_object(const_cast<X509_EXTENSION*>(extension))).getDottedId();
}

VeskX509Oid* VeskX509Extensions::getExtensionOid(int index) {
  // Reset before the lookup: a bad index answers null and also drops the identifier from the
  // previous call.
  m_currentOid.reset();
  const X509_EXTENSION* extension = At(index);
  if (extension) {
    m_currentOid = std::make_unique<VeskX509Oid>(::X509_EXTENSION_get_object(const_cast<X509_EXTENSION*>(extension)));
  }
  return m_currentOid.get();
}

// --- VeskX509KeyUsage ---

VeskX509KeyUsage::VeskX509KeyUsage(const ASN1_BIT_STRING* bits, bool critical)
    : critical(critical), m_bits(bits), m_oid(VeskX509Oid::kKeyUsage) {}

// ASN1_BIT_STRING_get_bit counts from the top bit of the first byte and answers 0 past the
// string's end, so a short string reads as unset bits; example: one byte 0xA0 sets bits 0 and 2.
bool VeskX509KeyUsage::Bit(int n) const { return m_bits && ::ASN1_BIT_STRING_get_bit(m_bits, n) == 1; }

// --- VeskX509ExtKeyUsage ---

VeskX509ExtKeyUsage::VeskX509ExtKeyUsage(const STACK_OF(ASN1_OBJECT)* purposes, bool critical)
    : critical(critical), m_oid(VeskX509Oid::kExtendedKeyUsage) {
  // A null stack keeps every flag false and IsPresent false; an empty but present stack sets
  // IsPresent with no purpose.
  if (!purposes) return;
  m_present = true;
  for (int i = 0; i < sk_ASN1_OBJECT_num(purposes); ++i) {
    const ASN1_OBJECT* purpose = sk_ASN1_OBJECT_value(purposes, i);
    // Purposes are matched by numeric identifier; an identifier OpenSSL does not know maps to no
    // known case and lands in the default list.
    switch (::OBJ_obj2nid(purpose)) {
      case VeskX509Oid::kServerAuth: m_server = true; break;
      case VeskX509Oid::kClientAuth: m_client = true; break;
      case VeskX509Oid::kCodeSigning: m_code = true; break;
      case VeskX509Oid::kEmailProtection: m_email = true; break;
      case VeskX509Oid::kTimeStamping: m_time = true; break;
      case VeskX509Oid::kOCSPSigning: m_ocsp = true; break;
      // Every other purpose is kept, not only the first few: the viewer lists them all.
      default: m_unknown.push_back(std::make_unique<VeskX509Oid>(purpose)); break;
    }
  }
}

VeskX509ExtKeyUsage::~VeskX509ExtKeyUsage() = default;

VeskX509Oid* VeskX509ExtKeyUsage::getUnknowPurpose(int i) const {
  if (i < 0 || i >= static_cast<int>(m_unknown.size())) return nullptr;
  return m_unknown[static_cast<size_t>(i)].get();
}

VeskX509Oid* VeskX509ExtKeyUsage::getPurposeOID(VeskX509Oid::X509OID id) {
  // Each call replaces the held identifier, so the pointer an earlier call gave is no longer
  // valid.
  m_purpose = std::make_unique<VeskX509Oid>(id);
  return m_purpose.get();
}

// --- VeskX509BasicConstraints ---

VeskX509BasicConstraints::VeskX509BasicConstraints(const BASIC_CONSTRAINTS* constraints, bool critical)
    : critical(critical), m_constraints(constraints), m_oid(VeskX509Oid::kBasicConstraints) {}

bool VeskX509BasicConstraints::IsCertificateAuthority() const { return m_constraints && m_constraints->ca; }

long VeskX509BasicConstraints::getPathLenConstraint() const {
  // The path length is reported only together with the authority flag; without it, or when the
  // field is absent, the answer is -1, which IsPathLenPresent relies on.
  if (!IsCertificateAuthority() || !m_constraints->pathlen) return -1;
  return ::ASN1_INTEGER_get(m_constraints->pathlen);
}

// --- VeskX509AuthKeyId ---

VeskX509AuthKeyId::VeskX509AuthKeyId(const AUTHORITY_KEYID* keyId, bool critical)
    : critical(critical), m_keyId(keyId), m_oid(VeskX509Oid::kAuthorityKeyIdentifier) {
  // An absent or empty key identifier leaves m_keyLength at -1 and getKeyId null.
  if (keyId && keyId->keyid && ::ASN1_STRING_length(keyId->keyid) > 0) {
    m_keyLength = ::ASN1_STRING_length(keyId->keyid);
    m_key = TerminatedCopy(::ASN1_STRING_get0_data(keyId->keyid), m_keyLength);
  }
}

VeskX509AuthKeyId::VeskX509AuthKeyId(const unsigned char* key, int length)
    : critical(false), m_oid(VeskX509Oid::kAuthorityKeyIdentifier) {
  m_key = TerminatedCopy(key, length);
  // Example: 20 bytes give a 21-byte copy and a length of 20; a null key or a length of 0 or less
  // gives an empty copy and a length of 0.
  m_keyLength = m_key.empty() ? 0 : length;
}

VeskX509AuthKeyId::~VeskX509AuthKeyId() = default;

VeskX509Names* VeskX509AuthKeyId::getIssuer() {
  // Built on first request from the borrowed issuer names and kept, so repeated calls answer the
  // same pointer.
  if (!m_issuer && m_keyId && m_keyId->issuer) m_issuer = std::make_unique<VeskX509Names>(m_keyId->issuer);
  return m_issuer.get();
}

long VeskX509AuthKeyId::getSerialNumber() const {
  // -1 covers both a missing structure and a missing serial.
  if (!m_keyId || !m_keyId->serial) return -1;
  return ::ASN1_INTEGER_get(m_keyId->serial);
}

// --- VeskX509SubjectKeyId ---

VeskX509SubjectKeyId::VeskX509SubjectKeyId(const ASN1_OCTET_STRING* keyId, bool critical)
    : critical(critical), m_oid(VeskX509Oid::kSubjectKeyIdentifier) {
  if (keyId && ::ASN1_STRING_length(keyId) > 0) {
    m_keyLength = ::ASN1_STRING_length(keyId);
    m_key = TerminatedCopy(::ASN1_STRING_get0_data(keyId), m_keyLength);
  }
}

VeskX509SubjectKeyId::VeskX509SubjectKeyId(const unsigned char* key, int length)
    : critical(false), m_oid(VeskX509Oid::kSubjectKeyIdentifier) {
  m_key = TerminatedCopy(key, length);
  // Same rule as the key-bytes constructor of the authority identifier: the length is 0 when
  // nothing was copied.
  m_keyLength = m_key.empty() ? 0 : length;
}

// --- VeskX509PKeyUsagePeriod ---

VeskX509PKeyUsagePeriod::VeskX509PKeyUsagePeriod(const PKEY_USAGE_PERIOD* period, bool critical)
    : critical(critical), m_period(period), m_oid(VeskX509Oid::kPrivateKeyUsagePeriod) {}

VeskX509PKeyUsagePeriod::~VeskX509PKeyUsagePeriod() = default;

VeskDate* VeskX509PKeyUsagePeriod::getNotBefore() {
  // Both getters share one slot, so calling either invalidates the date the other gave before.
  m_date.reset();
  if (NotBeforeTime()) m_date = std::make_unique<VeskDate>(NotBeforeTime());
  return m_date.get();
}

VeskDate* VeskX509PKeyUsagePeriod::getNotAfter() {
  m_date.reset();
  if (NotAfterTime()) m_date = std::make_unique<VeskDate>(NotAfterTime());
  return m_date.get();
}

// --- VeskX509NetscapeCertType ---

VeskX509NetscapeCertType::VeskX509NetscapeCertType(const ASN1_BIT_STRING* bits, bool critical)
    : critical(critical), m_oid(VeskX509Oid::kNsCertType) {
  if (!bits) return;
  // Bits follow ASN.1 numbering from the top of the first byte; bit 4 is skipped, so no flag
  // reflects it.
  auto bit = [bits](int n) { return ::ASN1_BIT_STRING_get_bit(bits, n) == 1; };
  sslClient = bit(0);
  sslServer = bit(1);
  smime = bit(2);
  objectSigning = bit(3);
  sslCA = bit(5);
  smimeCA = bit(6);
  objectSigningCA = bit(7);
}

// --- VeskX509NetscapeOther ---

VeskX509NetscapeOther::VeskX509NetscapeOther(const ASN1_STRING* text, VeskX509Oid::X509OID id, bool critical)
    : critical(critical), m_oid(id) {
  if (!text) return;
  // The length is taken even when the data pointer is null, so getLength may report 0 while
  // getValue is empty.
  m_length = ::ASN1_STRING_length(text);
  const unsigned char* data = ::ASN1_STRING_get0_data(text);
  if (data && m_length > 0) m_value.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(m_length));
}

// --- VeskX509Algorithm ---

namespace {

const ASN1_OBJECT* AlgorithmObject(const X509_ALGOR* algorithm) {
  if (!algorithm) return nullptr;
  // X509_ALGOR_get0 fills only the outputs that are non-null, here just the identifier object.
  const ASN1_OBJECT* object = nullptr;
  ::X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
  return object;
}

}  // namespace

VeskX509Algorithm::VeskX509Algorithm(const X509_ALGOR* algorithm)
    : identifier(AlgorithmObject(algorithm)), m_algorithm(algorithm) {}

int VeskX509Algorithm::getParameterType() const {
  if (!m_algorithm) return -1;
  int type = V_ASN1_UNDEF;
  const void* value = nullptr;
  ::X509_ALGOR_get0(nullptr, &type, &value, m_algorithm);
  // V_ASN1_UNDEF, what OpenSSL reports for an absent parameter, becomes -1 for the caller.
  return type == V_ASN1_UNDEF ? -1 : type;
}

const unsigned char* VeskX509Algorithm::getParameterValue() {
  if (!m_parameterBuilt) {
    // Marked before the work so a failed encoding is not retried; m_parameter then stays empty and
    // the getter answers null.
    m_parameterBuilt = true;
    if (m_algorithm && m_algorithm->parameter) {
      // The DER of the parameter, then its tag and length stepped over.
      unsigned char* der = nullptr;
      // i2d allocates der itself; it is released below on every path, including when the encoding
      // fails and der stays null.
      int derLength = ::i2d_ASN1_TYPE(m_algorithm->parameter, &der);
      if (derLength > 0) {
        const unsigned char* p = der;
        long contentLength = 0;
        int tag = 0, cls = 0;
        // p is advanced past the tag and length bytes and contentLength receives the content size;
        // the 0x80 bit of the result marks a header that could not be parsed. Example: a NULL
        // parameter (05 00) gives contentLength 0, so m_parameter holds only the 0 byte and
        // getParameterLength answers 0, not -1.
        int flags = ::ASN1_get_object(&p, &contentLength, &tag, &cls, derLength);
        if (!(flags & 0x80)) {
          m_parameter.assign(p, p + contentLength);
          m_parameter.push_back(0);
        }
      }
      ::OPENSSL_free(der);
    }
  }
  return m_parameter.empty() ? nullptr : m_parameter.data();
}

int VeskX509Algorithm::getParameterLength() {
  // The trailing 0 byte is not counted; -1 only when no parameter bytes were built.
  return getParameterValue() ? static_cast<int>(m_parameter.size()) - 1 : -1;
}

// --- VeskX509PublicKey ---

VeskX509PublicKey::VeskX509PublicKey(const X509_PUBKEY* key) : m_key(key) {}

VeskX509PublicKey::~VeskX509PublicKey() = default;

VeskX509Algorithm* VeskX509PublicKey::getAlgorithm() {
  if (!m_algorithm && m_key) {
    X509_ALGOR* algorithm = nullptr;
    ::X509_PUBKEY_get0_param(nullptr, nullptr, nullptr, &algorithm, m_key);
    m_algorithm = std::make_unique<VeskX509Algorithm>(algorithm);
  }
  return m_algorithm.get();
}

const unsigned char* VeskX509PublicKey::getKey() {
  // Built once; when the key has no bytes the vector stays empty and the lookup runs again on the
  // next call.
  if (m_bytes.empty() && m_key) {
    const unsigned char* bytes = nullptr;
    int length = 0;
    ::X509_PUBKEY_get0_param(nullptr, &bytes, &length, nullptr, m_key);
    m_bytes = TerminatedCopy(bytes, length);
  }
  return m_bytes.empty() ? nullptr : m_bytes.data();
}

int VeskX509PublicKey::getKeyLength() const {
  if (!m_key) return -1;
  const unsigned char* bytes = nullptr;  // OpenSSL fills the length only with the bytes
  int length = 0;
  ::X509_PUBKEY_get0_param(nullptr, &bytes, &length, nullptr, m_key);
  return length;
}

int VeskX509PublicKey::getRsaLength() const {
  // get0 answers the key OpenSSL decoded when it parsed the certificate, or null.
  EVP_PKEY* decoded = m_key ? ::X509_PUBKEY_get0(m_key) : nullptr;
  // EVP_PKEY_bits answers the size of whatever key type was decoded, not only RSA.
  return decoded ? ::EVP_PKEY_bits(decoded) : -1;
}
