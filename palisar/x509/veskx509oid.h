// SPDX-License-Identifier: Apache-2.0
// Object identifiers of the certificate model: the NID enumeration and its texts.
#pragma once

#include <string>

#include "palisar/crypto/openssl.h"
#include "palisar/export.h"
#include "palisar/x509/veskx509object.h"


// One object identifier with its long name, short name and dotted form. Owns its
// three texts and keeps no reference to the OpenSSL object it was built from.
class PALISAR_EXPORT VeskX509Oid : public VeskX509Object {
 public:
  // OpenSSL's object numbers (NIDs); any NID OpenSSL knows may be held, not only
  // these. -1 means none; 0 is OpenSSL's undefined object.
  enum X509OID : int {
    kNone = -1,
    kUndef = 0,
    kMD5 = 4,
    kRSA_MD5 = 8,
    kCN = 13,
    kO = 17,
    kOU = 18,
    kSHA1 = 64,
    kRSA_SHA1 = 65,
    kNsCertType = 71,
    kNsBaseUrl = 72,
    kNsRevocationUrl = 73,
    kNsCaRevocationUrl = 74,
    kNsRenewalUrl = 75,
    kNsCaPolicyUrl = 76,
    kNsSslServerName = 77,
    kNsComment = 78,
    kSubjectKeyIdentifier = 82,
    kKeyUsage = 83,
    kPrivateKeyUsagePeriod = 84,
    kSubjectAltName = 85,
    kIssuerAltName = 86,
    kBasicConstraints = 87,
    kCertificatePolicies = 89,
    kAuthorityKeyIdentifier = 90,
    kCrlDistributionPoints = 103,
    kExtendedKeyUsage = 126,
    kServerAuth = 129,
    kClientAuth = 130,
    kCodeSigning = 131,
    kEmailProtection = 132,
    kTimeStamping = 133,
    kDeltaCRL = 140,
    kAuthorityInfoAccess = 177,
    kOCSPSigning = 180,
    kDirectory = 382,
    kPolicyConstraints = 401,
    kDNSDomain = 451,
    kMail = 460,
  };

  // Display id of an extension without an entry of its own: "Certificate unknow extension".
  static constexpr int kUnknownExtensionResId = 22137;

  // Empty: three empty texts, id -1.
  VeskX509Oid();
  // From a NID; an id OpenSSL does not know (also -1) keeps the id with empty texts.
  explicit VeskX509Oid(X509OID id);
  // From an OpenSSL object (not kept); null gives the empty object. An object
  // OpenSSL does not know gets id 0, short name "UNDEF" and its dotted form as long name.
  explicit VeskX509Oid(const ASN1_OBJECT* object);

  const char* GetClassNameA() const override { return "VeskX509Oid"; }

  // Copies every field of other; null answers false and changes nothing.
  bool SetOid(const VeskX509Oid* other);
  // Refills from a NID; a NID OpenSSL does not know answers false and changes nothing.
  bool SetOid(X509OID id);
  // Replaces the dotted form only (id and names are left as they are); "" answers false.
  bool SetDottedId(std::string dotted);

  std::string getLongName() const { return m_longName; }
  std::string getShortName() const { return m_shortName; }
  std::string getDottedId() const { return m_dottedId; }
  X509OID getId() const { return m_id; }
  // Catalogue id of the display name of an extension identifier; 22137 for any other id.
  int getResId() const;

  // The extension NID shown under a display id (22112-22136), or -1.
  static X509OID ExtensionForResId(int resId);

 private:
  std::string m_longName;
  std::string m_shortName;
  std::string m_dottedId;
  X509OID m_id = kNone;
};
