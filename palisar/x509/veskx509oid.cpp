// SPDX-License-Identifier: Apache-2.0
// Object identifiers: texts from OpenSSL's object table and the extension display ids.
#include "palisar/x509/veskx509oid.h"

#include <array>

#include "palisar/crypto/openssl.h"

namespace {

// Texts are produced through a buffer of this size, so longer ones are cut.
constexpr int kTextSize = 256;

std::string ObjectText(const ASN1_OBJECT* object, bool numbersOnly) {
  char buffer[kTextSize] = {};
  // With numbersOnly set, OBJ_obj2txt writes the dotted form; otherwise it prefers the known long
  // name. A return of 0 or less gives "". Any text of 256 characters or more is cut by the buffer.
  if (::OBJ_obj2txt(buffer, kTextSize, object, numbersOnly ? 1 : 0) <= 0) return {};
  return buffer;
}

struct ExtensionName {
  VeskX509Oid::X509OID id;
  int resId;
};

// Both lookups scan this table linearly, so each NID and each catalogue id must appear once. The
// ids 22117, 22120, 22122 and 22126 have no entry, so ExtensionForResId returns kNone for them.
constexpr std::array<ExtensionName, 21> kExtensionNames = {{
    {VeskX509Oid::kAuthorityKeyIdentifier, 22112},
    {VeskX509Oid::kKeyUsage, 22113},
    {VeskX509Oid::kSubjectKeyIdentifier, 22114},
    {VeskX509Oid::kPrivateKeyUsagePeriod, 22115},
    {VeskX509Oid::kCertificatePolicies, 22116},
    {VeskX509Oid::kSubjectAltName, 22118},
    {VeskX509Oid::kIssuerAltName, 22119},
    {VeskX509Oid::kBasicConstraints, 22121},
    {VeskX509Oid::kPolicyConstraints, 22123},
    {VeskX509Oid::kExtendedKeyUsage, 22124},
    {VeskX509Oid::kCrlDistributionPoints, 22125},
    {VeskX509Oid::kDeltaCRL, 22127},
    {VeskX509Oid::kNsCertType, 22128},
    {VeskX509Oid::kNsBaseUrl, 22129},
    {VeskX509Oid::kNsRevocationUrl, 22130},
    {VeskX509Oid::kNsCaRevocationUrl, 22131},
    {VeskX509Oid::kNsRenewalUrl, 22132},
    {VeskX509Oid::kNsCaPolicyUrl, 22133},
    {VeskX509Oid::kNsSslServerName, 22134},
    {VeskX509Oid::kNsComment, 22135},
    {VeskX509Oid::kAuthorityInfoAccess, 22136},
}};

}  // namespace

VeskX509Oid::VeskX509Oid() = default;

VeskX509Oid::VeskX509Oid(X509OID id) : m_id(id) {
  // Negative ids skip the lookup. An unknown NID keeps m_id but leaves all three texts empty.
  const ASN1_OBJECT* object = id >= 0 ? ::OBJ_nid2obj(id) : nullptr;
  if (!object) return;
  m_longName = ObjectText(object, false);
  m_dottedId = ObjectText(object, true);
  const char* shortName = ::OBJ_nid2sn(id);
  m_shortName = shortName ? shortName : "";
}

VeskX509Oid::VeskX509Oid(const ASN1_OBJECT* object) {
  if (!object) return;
  // An unknown object maps to NID 0. Its texts still come from the object, so the dotted form and
  // long name stay meaningful.
  m_id = static_cast<X509OID>(::OBJ_obj2nid(object));
  m_longName = ObjectText(object, false);
  m_dottedId = ObjectText(object, true);
  const char* shortName = ::OBJ_nid2sn(m_id);
  m_shortName = shortName ? shortName : "";
}

bool VeskX509Oid::SetOid(const VeskX509Oid* other) {
  if (!other) return false;
  m_id = other->m_id;
  m_dottedId = other->m_dottedId;
  m_shortName = other->m_shortName;
  m_longName = other->m_longName;
  return true;
}

bool VeskX509Oid::SetOid(X509OID id) {
  // Checking first means an unknown NID never replaces the current texts with empty ones. The
  // assignment from a fresh Oid then replaces all four fields together.
  if (id < 0 || !::OBJ_nid2obj(id)) return false;
  *this = VeskX509Oid(id);
  return true;
}

bool VeskX509Oid::SetDottedId(std::string dotted) {
  if (dotted.empty()) return false;
  // Only the text changes. Nothing checks that it matches m_id or m_longName.
  m_dottedId = std::move(dotted);
  return true;
}

int VeskX509Oid::getResId() const {
  for (const ExtensionName& e : kExtensionNames) {
    if (e.id == m_id) return e.resId;
  }
  return kUnknownExtensionResId;
}

VeskX509Oid::X509OID VeskX509Oid::ExtensionForResId(int resId) {
  for (const ExtensionName& e : kExtensionNames) {
    if (e.resId == resId) return e.id;
  }
  return kNone;
}
