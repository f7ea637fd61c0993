// SPDX-License-Identifier: Apache-2.0
// Wrappers of the list-shaped extensions: distribution points, policies, authority information.
//
// As with every wrapper of the model, the OpenSSL structure is borrowed and must
// outlive the wrapper; each list keeps one current element, replaced by the next
// request of the same kind.
#pragma once

#include <memory>
#include <string>

#include "palisar/crypto/openssl.h"
#include "palisar/export.h"
#include "palisar/x509/veskx509name.h"
#include "palisar/x509/veskx509object.h"
#include "palisar/x509/veskx509oid.h"

// The name of a distribution point: a full name list or a relative name.
class PALISAR_EXPORT VeskX509DistPointName final : public VeskX509Object {
 public:
  explicit VeskX509DistPointName(const DIST_POINT_NAME* name);
  ~VeskX509DistPointName() override;
  const char* GetClassNameA() const override { return "VeskX509DistPointName"; }

  // Owned by this object; null unless the name holds that form.
  VeskX509Names* getFullName() const { return m_fullName.get(); }
  VeskX509NameEntries* getRelativeName() const { return m_relativeName.get(); }

 private:
  std::unique_ptr<VeskX509Names> m_fullName;
  std::unique_ptr<VeskX509NameEntries> m_relativeName;
};

class PALISAR_EXPORT VeskX509CRLDistPoint final : public VeskX509Object {
 public:
  // Reasons a distribution point may be limited to, as numbered in the viewer.
  enum DistReason {
    KeyCompromise = 0,
    CACompromise,
    AffiliationChanged,
    Superseded,
    CessationOfOperation,
    CertificateHold,
    PrivilegeWithdrawn,
    AACompromise,
  };

  explicit VeskX509CRLDistPoint(const DIST_POINT* point);
  ~VeskX509CRLDistPoint() override;
  const char* GetClassNameA() const override { return "VeskX509CRLDistPoint"; }

  // Owned by this object; null when absent.
  VeskX509DistPointName* getName();
  bool IsReasonPresent() const { return m_point && m_point->reasons; }
  // Reason bits 1 to 8; false without reasons or for another value.
  bool IsDistReason(int reason) const;
  // The CRL issuer, owned by this object; null when absent.
  VeskX509Names* getIssuer();

 private:
  const DIST_POINT* m_point;
  std::unique_ptr<VeskX509DistPointName> m_name;
  std::unique_ptr<VeskX509Names> m_issuer;
};

class PALISAR_EXPORT VeskX509CRLDistPoints final : public VeskX509Object {
 public:
  VeskX509CRLDistPoints(const STACK_OF(DIST_POINT)* points, bool critical);
  ~VeskX509CRLDistPoints() override;
  const char* GetClassNameA() const override { return "VeskX509CRLDistPoints"; }

  int getCount() const { return m_count; }
  VeskX509CRLDistPoint* getDistPoint(int i);
  VeskX509Oid* getOid() { return &m_oid; }

  bool critical;

 private:
  const STACK_OF(DIST_POINT)* m_points;
  int m_count;
  std::unique_ptr<VeskX509CRLDistPoint> m_current;
  VeskX509Oid m_oid;
};

class PALISAR_EXPORT VeskX509UserNotice final : public VeskX509Object {
 public:
  explicit VeskX509UserNotice(const USERNOTICE* notice);
  const char* GetClassNameA() const override { return "VeskX509UserNotice"; }

  bool HasNoticeRef() const { return m_notice && m_notice->noticeref; }
  std::string getNoticeRefOrg() const;
  // -1 without a reference.
  int getNoticeRefNumCount() const;
  // -1 outside the range.
  long getNoticeRefNum(int i) const;
  bool HasExpText() const { return m_notice && m_notice->exptext; }
  std::string getExpText() const;

 private:
  const USERNOTICE* m_notice;
};

class PALISAR_EXPORT VeskX509PolicyQualifier final : public VeskX509Object {
 public:
  explicit VeskX509PolicyQualifier(const POLICYQUALINFO* qualifier);
  ~VeskX509PolicyQualifier() override;
  const char* GetClassNameA() const override { return "VeskX509PolicyQualifier"; }

  // Owned by this object; null without a qualifier.
  VeskX509Oid* getQualifierOID() const { return m_oid.get(); }
  bool IsCPSUri() const;
  bool IsUserNotice() const;
  bool IsOther() const;
  std::string getCPSUri() const;
  // Owned by this object; null unless the qualifier is a user notice.
  VeskX509UserNotice* getUserNotice();
  // The content of an OCTET STRING value (at most 1023 bytes); "" otherwise.
  std::string getOther() const;

 private:
  int Nid() const;
  const POLICYQUALINFO* m_qualifier;
  std::unique_ptr<VeskX509Oid> m_oid;
  std::unique_ptr<VeskX509UserNotice> m_notice;
};

class PALISAR_EXPORT VeskX509CertificatePolicy final : public VeskX509Object {
 public:
  explicit VeskX509CertificatePolicy(const POLICYINFO* policy);
  ~VeskX509CertificatePolicy() override;
  const char* GetClassNameA() const override { return "VeskX509CertificatePolicy"; }

  // Owned by this object; null without a policy.
  VeskX509Oid* getPolicyOID() const { return m_oid.get(); }
  // 0 when the policy has no qualifiers.
  int getQualifiersCount() const;
  bool IsQualifiersPresent() const { return getQualifiersCount() > 0; }
  VeskX509PolicyQualifier* getQualifier(int i);

 private:
  const POLICYINFO* m_policy;
  std::unique_ptr<VeskX509Oid> m_oid;
  std::unique_ptr<VeskX509PolicyQualifier> m_current;
};

class PALISAR_EXPORT VeskX509CertificatePolicies final : public VeskX509Object {
 public:
  VeskX509CertificatePolicies(const STACK_OF(POLICYINFO)* policies, bool critical);
  ~VeskX509CertificatePolicies() override;
  const char* GetClassNameA() const override { return "VeskX509CertificatePolicies"; }

  int getCount() const { return m_count; }
  VeskX509CertificatePolicy* getPolicyInfo(int i);
  VeskX509Oid* getOid() { return &m_oid; }

  bool critical;

 private:
  const STACK_OF(POLICYINFO)* m_policies;
  int m_count;
  std::unique_ptr<VeskX509CertificatePolicy> m_current;
  VeskX509Oid m_oid;
};

// Authority information access: pairs of method and location.
class PALISAR_EXPORT VeskX509AuthorityInfo final : public VeskX509Object {
 public:
  VeskX509AuthorityInfo(const STACK_OF(ACCESS_DESCRIPTION)* access, bool critical);
  ~VeskX509AuthorityInfo() override;
  const char* GetClassNameA() const override { return "VeskX509AuthorityInfo"; }

  int getCount() const { return m_count; }
  // Each getter keeps its own current element.
  VeskX509Name* getLocation(int i);
  VeskX509Oid* getMethod(int i);
  VeskX509Oid* getOid() { return &m_oid; }

  bool critical;

 private:
  const STACK_OF(ACCESS_DESCRIPTION)* m_access;
  int m_count;
  std::unique_ptr<VeskX509Name> m_location;
  std::unique_ptr<VeskX509Oid> m_method;
  VeskX509Oid m_oid;
};
