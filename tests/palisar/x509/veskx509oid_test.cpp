// SPDX-License-Identifier: Apache-2.0
// Object identifiers: texts from OpenSSL's table, display ids, and the setters' refusals.
#include "palisar/x509/veskx509oid.h"

#include <gtest/gtest.h>

#include "palisar/crypto/opensslptr.h"

namespace {

struct OidRow {
  int id;
  const char* shortName;
  const char* dotted;
  int resId;
};

TEST(VeskX509Oid, KnownIdentifiersGiveTheirTextsAndDisplayIds) {
  // Each row gives an OpenSSL id, its short name, its dotted form and its display id. Extensions
  // have their own ids from 22112 up, and everything else shares 22137.
  const OidRow rows[] = {
      {90, "authorityKeyIdentifier", "2.5.29.35", 22112}, {83, "keyUsage", "2.5.29.15", 22113},
      {82, "subjectKeyIdentifier", "2.5.29.14", 22114},   {84, "privateKeyUsagePeriod", "2.5.29.16", 22115},
      {89, "certificatePolicies", "2.5.29.32", 22116},    {85, "subjectAltName", "2.5.29.17", 22118},
      {86, "issuerAltName", "2.5.29.18", 22119},          {87, "basicConstraints", "2.5.29.19", 22121},
      {401, "policyConstraints", "2.5.29.36", 22123},     {126, "extendedKeyUsage", "2.5.29.37", 22124},
      {103, "crlDistributionPoints", "2.5.29.31", 22125}, {140, "deltaCRL", "2.5.29.27", 22127},
      {71, "nsCertType", "2.16.840.1.113730.1.1", 22128}, {72, "nsBaseUrl", "2.16.840.1.113730.1.2", 22129},
      {73, "nsRevocationUrl", "2.16.840.1.113730.1.3", 22130},
      {74, "nsCaRevocationUrl", "2.16.840.1.113730.1.4", 22131},
      {75, "nsRenewalUrl", "2.16.840.1.113730.1.7", 22132},
      {76, "nsCaPolicyUrl", "2.16.840.1.113730.1.8", 22133},
      {77, "nsSslServerName", "2.16.840.1.113730.1.12", 22134},
      {78, "nsComment", "2.16.840.1.113730.1.13", 22135},
      {177, "authorityInfoAccess", "1.3.6.1.5.5.7.1.1", 22136},
      // Identifiers without a display name of their own.
      {4, "MD5", "1.2.840.113549.2.5", 22137}, {65, "RSA-SHA1", "1.2.840.113549.1.1.5", 22137},
      {129, "serverAuth", "1.3.6.1.5.5.7.3.1", 22137}, {460, "mail", "0.9.2342.19200300.100.1.3", 22137},
      {451, "dNSDomain", "0.9.2342.19200300.100.4.15", 22137}, {382, "directory", "1.3.6.1.1", 22137},
      {13, "CN", "2.5.4.3", 22137}, {180, "OCSPSigning", "1.3.6.1.5.5.7.3.9", 22137},
  };
  for (const OidRow& row : rows) {
    SCOPED_TRACE(row.id);
    // The constructor takes the OpenSSL id cast to the enum, so any number can be tried.
    VeskX509Oid oid(static_cast<VeskX509Oid::X509OID>(row.id));
    EXPECT_EQ(oid.getId(), row.id);
    EXPECT_EQ(oid.getShortName(), row.shortName);
    EXPECT_EQ(oid.getDottedId(), row.dotted);
    EXPECT_EQ(oid.getResId(), row.resId);
    EXPECT_FALSE(oid.getLongName().empty());
    // ExtensionForResId inverts the display id, but only for extensions with their own id, since
    // 22137 belongs to many.
    if (row.resId != 22137) {
      EXPECT_EQ(VeskX509Oid::ExtensionForResId(row.resId), row.id);
    }
  }
  EXPECT_EQ(VeskX509Oid(VeskX509Oid::kKeyUsage).getLongName(), "X509v3 Key Usage");
}

TEST(VeskX509Oid, EmptyAndUnknownIdentifiers) {
  // A default-built identifier, kNone and a null object all end in the same empty state.
  for (const VeskX509Oid& oid : {VeskX509Oid(), VeskX509Oid(VeskX509Oid::kNone),
                                 VeskX509Oid(static_cast<const ASN1_OBJECT*>(nullptr))}) {
    EXPECT_EQ(oid.getId(), -1);
    EXPECT_EQ(oid.getLongName(), "");
    EXPECT_EQ(oid.getShortName(), "");
    EXPECT_EQ(oid.getDottedId(), "");
    EXPECT_EQ(oid.getResId(), 22137);
  }
  // An id OpenSSL does not number keeps the id and has no texts.
  VeskX509Oid unnumbered(static_cast<VeskX509Oid::X509OID>(999999));
  EXPECT_EQ(unnumbered.getId(), 999999);
  EXPECT_EQ(unnumbered.getShortName(), "");

  // This OID has no OpenSSL id, so it is made from its dotted text with numeric parsing forced.
  ASN1_OBJECT* object = ::OBJ_txt2obj("1.3.6.1.4.1.99999.7.7", 1);
  VeskX509Oid unknown(object);
  ::ASN1_OBJECT_free(object);
  // An unnumbered object gets id 0 and short name "UNDEF"; its long name falls back to the dotted
  // text.
  EXPECT_EQ(unknown.getId(), 0);
  EXPECT_EQ(unknown.getShortName(), "UNDEF");
  EXPECT_EQ(unknown.getLongName(), "1.3.6.1.4.1.99999.7.7");
  EXPECT_EQ(unknown.getDottedId(), "1.3.6.1.4.1.99999.7.7");
  EXPECT_EQ(unknown.getResId(), 22137);
}

TEST(VeskX509Oid, SettersRefuseWithoutChangingAnything) {
  VeskX509Oid oid(VeskX509Oid::kKeyUsage);
  // An unknown id, a null source and an empty dotted text are all refused.
  EXPECT_FALSE(oid.SetOid(static_cast<VeskX509Oid::X509OID>(999999)));
  EXPECT_FALSE(oid.SetOid(static_cast<const VeskX509Oid*>(nullptr)));
  EXPECT_FALSE(oid.SetDottedId(""));
  // After the three refusals the identifier is still keyUsage, with both id and dotted form
  // unchanged.
  EXPECT_EQ(oid.getId(), 83);
  EXPECT_EQ(oid.getDottedId(), "2.5.29.15");

  EXPECT_TRUE(oid.SetOid(VeskX509Oid::kIssuerAltName));
  EXPECT_EQ(oid.getShortName(), "issuerAltName");
  // Setting by id refreshes the names and the display id along with the id.
  EXPECT_EQ(oid.getResId(), 22119);

  VeskX509Oid other(VeskX509Oid::kDeltaCRL);
  // Setting from another identifier takes over its id, names and display id.
  EXPECT_TRUE(oid.SetOid(&other));
  EXPECT_EQ(oid.getResId(), 22127);
  EXPECT_EQ(oid.getLongName(), other.getLongName());

  // The dotted form alone changes; id and names stay.
  EXPECT_TRUE(oid.SetDottedId("1.2.3"));
  EXPECT_EQ(oid.getDottedId(), "1.2.3");
  // The id stays 140, the one taken from other, even though the dotted text now says 1.2.3.
  EXPECT_EQ(oid.getId(), 140);
  // 22117 has no extension behind it, so the lookup answers -1.
  EXPECT_EQ(VeskX509Oid::ExtensionForResId(22117), -1);
}

}  // namespace
