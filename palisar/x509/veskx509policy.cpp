// SPDX-License-Identifier: Apache-2.0
// Distribution points, certificate policies and authority information as the viewer reads them.
#include "palisar/x509/veskx509policy.h"

#include <cstring>

namespace {

constexpr int kValueLimit = 1023;

// Unlike the name wrappers' helper, this keeps embedded 0 bytes and applies no length cap. Callers
// such as getOther cap the result themselves.
std::string StringText(const ASN1_STRING* s) {
  if (!s) return {};
  const unsigned char* data = ::ASN1_STRING_get0_data(s);
  int length = ::ASN1_STRING_length(s);
  if (!data || length <= 0) return {};
  return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
}

}  // namespace

// --- VeskX509DistPointName ---

VeskX509DistPointName::VeskX509DistPointName(const DIST_POINT_NAME* name) {
  // A null name leaves both forms null.
  if (!name) return;
  // Type 0 holds a full name list and type 1 a relative name. Any other type leaves both getters
  // null.
  if (name->type == 0) m_fullName = std::make_unique<VeskX509Names>(name->name.fullname);
  if (name->type == 1) m_relativeName = std::make_unique<VeskX509NameEntries>(name->name.relativename);
}

VeskX509DistPointName::~VeskX509DistPointName() = default;

// --- VeskX509CRLDistPoint ---

VeskX509CRLDistPoint::VeskX509CRLDistPoint(const DIST_POINT* point) : m_point(point) {}

VeskX509CRLDistPoint::~VeskX509CRLDistPoint() = default;

VeskX509DistPointName* VeskX509CRLDistPoint::getName() {
  // The wrapper is built on the first call and cached. Later calls return the same object until
  // this distribution point is destroyed.
  if (!m_name && m_point && m_point->distpoint) m_name = std::make_unique<VeskX509DistPointName>(m_point->distpoint);
  return m_name.get();
}

bool VeskX509CRLDistPoint::IsDistReason(int reason) const {
  // Valid values are the eight enum values, 0 to 7. For example, AACompromise (7) reads bit 8,
  // while 8 returns false without reading any bit.
  if (!IsReasonPresent() || reason < KeyCompromise || reason > AACompromise) return false;
  // Bit 0 is "unused" in the reason flags; the reasons start at bit 1.
  return ::ASN1_BIT_STRING_get_bit(m_point->reasons, reason + 1) == 1;
}

VeskX509Names* VeskX509CRLDistPoint::getIssuer() {
  // The issuer list is built lazily and cached, as in getName.
  if (!m_issuer && m_point && m_point->CRLissuer) m_issuer = std::make_unique<VeskX509Names>(m_point->CRLissuer);
  return m_issuer.get();
}

// --- VeskX509CRLDistPoints ---

VeskX509CRLDistPoints::VeskX509CRLDistPoints(const STACK_OF(DIST_POINT)* points, bool critical)
    : critical(critical),
      m_points(points),
      m_count(points ? sk_DIST_POINT_num(points) : -1),
      m_oid(VeskX509Oid::kCrlDistributionPoints) {}

VeskX509CRLDistPoints::~VeskX509CRLDistPoints() = default;

VeskX509CRLDistPoint* VeskX509CRLDistPoints::getDistPoint(int i) {
  // Resetting destroys the previous point together with its cached name and issuer, so pointers
  // obtained from it dangle.
  m_current.reset();
  if (i >= 0 && i < m_count) m_current = std::make_unique<VeskX509CRLDistPoint>(sk_DIST_POINT_value(m_points, i));
  return m_current.get();
}

// --- VeskX509UserNotice ---

VeskX509UserNotice::VeskX509UserNotice(const USERNOTICE* notice) : m_notice(notice) {}

std::string VeskX509UserNotice::getNoticeRefOrg() const {
  return HasNoticeRef() ? StringText(m_notice->noticeref->organization) : std::string();
}

int VeskX509UserNotice::getNoticeRefNumCount() const {
  // The reference with no number list gives 0, which is distinct from -1 for no reference.
  if (!HasNoticeRef()) return -1;
  const STACK_OF(ASN1_INTEGER)* numbers = m_notice->noticeref->noticenos;
  return numbers ? sk_ASN1_INTEGER_num(numbers) : 0;
}

long VeskX509UserNotice::getNoticeRefNum(int i) const {
  // The bounds test uses the count, so a count of -1 rejects every index before the number list is
  // touched.
  if (i < 0 || i >= getNoticeRefNumCount()) return -1;
  return ::ASN1_INTEGER_get(sk_ASN1_INTEGER_value(m_notice->noticeref->noticenos, i));
}

std::string VeskX509UserNotice::getExpText() const {
  return HasExpText() ? StringText(m_notice->exptext) : std::string();
}

// --- VeskX509PolicyQualifier ---

VeskX509PolicyQualifier::VeskX509PolicyQualifier(const POLICYQUALINFO* qualifier) : m_qualifier(qualifier) {
  // The qualifier's id object is copied into an owned Oid. A null qualifier leaves getQualifierOID
  // null.
  if (qualifier) m_oid = std::make_unique<VeskX509Oid>(qualifier->pqualid);
}

VeskX509PolicyQualifier::~VeskX509PolicyQualifier() = default;

// A null qualifier gives NID_undef, so IsCPSUri and IsUserNotice are false. IsOther is also false
// because it requires a qualifier.
int VeskX509PolicyQualifier::Nid() const { return m_qualifier ? ::OBJ_obj2nid(m_qualifier->pqualid) : NID_undef; }

bool VeskX509PolicyQualifier::IsCPSUri() const { return Nid() == NID_id_qt_cps; }
bool VeskX509PolicyQualifier::IsUserNotice() const { return Nid() == NID_id_qt_unotice; }
bool VeskX509PolicyQualifier::IsOther() const { return m_qualifier && !IsCPSUri() && !IsUserNotice(); }

std::string VeskX509PolicyQualifier::getCPSUri() const {
  return IsCPSUri() ? StringText(m_qualifier->d.cpsuri) : std::string();
}

VeskX509UserNotice* VeskX509PolicyQualifier::getUserNotice() {
  // The notice wrapper is built once, only for user-notice qualifiers with data, and then reused.
  if (!m_notice && IsUserNotice() && m_qualifier->d.usernotice) {
    m_notice = std::make_unique<VeskX509UserNotice>(m_qualifier->d.usernotice);
  }
  return m_notice.get();
}

std::string VeskX509PolicyQualifier::getOther() const {
  // Only an OCTET STRING value is read. The text is copied whole and then cut to 1023 bytes.
  if (!IsOther() || !m_qualifier->d.other || m_qualifier->d.other->type != V_ASN1_OCTET_STRING) return {};
  std::string text = StringText(m_qualifier->d.other->value.octet_string);
  if (text.size() > kValueLimit) text.resize(kValueLimit);
  return text;
}

// --- VeskX509CertificatePolicy ---

VeskX509CertificatePolicy::VeskX509CertificatePolicy(const POLICYINFO* policy) : m_policy(policy) {
  if (policy) m_oid = std::make_unique<VeskX509Oid>(policy->policyid);
}

VeskX509CertificatePolicy::~VeskX509CertificatePolicy() = default;

int VeskX509CertificatePolicy::getQualifiersCount() const {
  // The count is 0 both for a null policy and for a policy without a qualifier list.
  return m_policy && m_policy->qualifiers ? sk_POLICYQUALINFO_num(m_policy->qualifiers) : 0;
}

VeskX509PolicyQualifier* VeskX509CertificatePolicy::getQualifier(int i) {
  // The previous qualifier, with its cached notice, is destroyed before the range test.
  m_current.reset();
  if (i >= 0 && i < getQualifiersCount()) {
    m_current = std::make_unique<VeskX509PolicyQualifier>(sk_POLICYQUALINFO_value(m_policy->qualifiers, i));
  }
  return m_current.get();
}

// --- VeskX509CertificatePolicies ---

VeskX509CertificatePolicies::VeskX509CertificatePolicies(const STACK_OF(POLICYINFO)* policies, bool critical)
    : critical(critical),
      m_policies(policies),
      m_count(policies ? sk_POLICYINFO_num(policies) : -1),
      m_oid(VeskX509Oid::kCertificatePolicies) {}

VeskX509CertificatePolicies::~VeskX509CertificatePolicies() = default;

VeskX509CertificatePolicy* VeskX509CertificatePolicies::getPolicyInfo(int i) {
  m_current.reset();
  if (i >= 0 && i < m_count) m_current = std::make_unique<VeskX509CertificatePolicy>(sk_POLICYINFO_value(m_policies, i));
  return m_current.get();
}

// --- VeskX509AuthorityInfo ---

VeskX509AuthorityInfo::VeskX509AuthorityInfo(const STACK_OF(ACCESS_DESCRIPTION)* access, bool critical)
    : critical(critical),
      m_access(access),
      m_count(access ? sk_ACCESS_DESCRIPTION_num(access) : -1),
      m_oid(VeskX509Oid::kAuthorityInfoAccess) {}

VeskX509AuthorityInfo::~VeskX509AuthorityInfo() = default;

VeskX509Name* VeskX509AuthorityInfo::getLocation(int i) {
  m_location.reset();
  // The location and the method have separate slots, so getLocation(i) and getMethod(i) can be
  // held together. Asking for another location replaces only the location.
  if (i >= 0 && i < m_count) m_location = std::make_unique<VeskX509Name>(sk_ACCESS_DESCRIPTION_value(m_access, i)->location);
  return m_location.get();
}

VeskX509Oid* VeskX509AuthorityInfo::getMethod(int i) {
  m_method.reset();
  // The method Oid copies its texts from the access method's object, so it keeps no reference to
  // it.
  if (i >= 0 && i < m_count) m_method = std::make_unique<VeskX509Oid>(sk_ACCESS_DESCRIPTION_value(m_access, i)->method);
  return m_method.get();
}
