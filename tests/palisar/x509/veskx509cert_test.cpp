// SPDX-License-Identifier: Apache-2.0
// The certificate object's fields, digests, status texts and the certificate list.
#include "palisar/x509/veskx509cert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "palisar/line/vesksecurityexception.h"
#include "tests/palisar/x509/x509fixture.h"

namespace {

using vesktest::CertSpec;
using vesktest::Issued;

// The fixture supplies the security context m_security, and every certificate built in these tests
// uses it.
class CertificateObject : public vesktest::SecurityFixture, public ::testing::Test {
 protected:
  // Verification is off here (fifth argument false), with no authority stack and no list checks.
  // Status therefore stays 52, and only the parsed fields are under test.
  VeskX509Certificate Unverified(X509* x) { return {nullptr, x, &m_security, nullptr, false, false, false}; }
};

TEST_F(CertificateObject, RefusesWithoutAnInitialisedSecurityContext) {
  // A context built with both flags false is not initialised.
  VeskUseSecurity notInited(false, false);
  // The constructor throws for an uninitialised context even when it is not asked to verify.
  EXPECT_THROW(VeskX509Certificate(nullptr, nullptr, &notInited, nullptr, false, false, false),
               VeskSecurityException);
  // A null context throws too, here with verification requested.
  EXPECT_THROW(VeskX509Certificate(nullptr, nullptr, nullptr, nullptr, true, false, false), VeskSecurityException);
  // The certificate list refuses a null context in the same way.
  EXPECT_THROW(VeskX509Certificates(nullptr, nullptr, nullptr), VeskSecurityException);
}

TEST_F(CertificateObject, MissingOrUnverifiedCertificateIsNotVerified) {
  // A null certificate with verification and list checks requested still ends at 52. Every getter
  // below then answers its empty value (null, 22081 or an empty string) rather than failing.
  VeskX509Certificate none(nullptr, nullptr, &m_security, nullptr, true, true, false);
  EXPECT_EQ(none.status, 52);
  EXPECT_EQ(none.getCertStatusStringResId(), 22081);
  EXPECT_EQ(none.getExtensions(), nullptr);
  EXPECT_EQ(none.getCertPathChain(), nullptr);
  EXPECT_EQ(none.getSubjectCN(), "");

  Issued self = vesktest::MakeCert(vesktest::CaSpec("Self"));
  VeskX509Certificate unverified = Unverified(self.get());
  EXPECT_EQ(unverified.status, 52);
  EXPECT_EQ(unverified.getCertX509Chain(), nullptr);
  // checkValidity looks only at the validity dates against now, so it passes for a certificate
  // that was never verified.
  EXPECT_TRUE(unverified.checkValidity());
}

TEST_F(CertificateObject, StatusTextIds) {
  // Statuses 0 to 32 and 50 map to 22000 plus the status, while 51 and 52 map to 22080 and 22081.
  // The gaps (1, 33, 49), 53 and negative statuses all give -1.
  const std::pair<int, int> rows[] = {{0, 22000},  {2, 22002},  {10, 22010}, {32, 22032}, {50, 22050}, {51, 22080},
                                      {52, 22081}, {1, -1},     {33, -1},    {49, -1},    {53, -1},    {-1, -1}};
  for (auto [status, id] : rows) EXPECT_EQ(VeskX509Certificate::StatusStringResId(status), id) << status;
}

TEST_F(CertificateObject, SerialNumbersOfEveryLength) {
  struct Row {
    std::vector<unsigned char> serial;
    long expected;
  };
  // getLongSerialNumber fits at most four bytes into a long; five or twenty bytes give -1 whatever
  // the bytes are.
  const Row rows[] = {
      {{0x01}, 1},
      {{0x7F, 0xFF, 0xFF, 0xFF}, 0x7FFFFFFF},
      {{0x01, 0x02, 0x03, 0x04, 0x05}, -1},  // longer than 4 bytes
      {{0x81}, -129},                         // negative: the test PKI reads 0x81.. as -(magnitude)
      {std::vector<unsigned char>(20, 0x5A), -1},
  };
  for (const Row& row : rows) {
    CertSpec profile;
    profile.serial = row.serial;
    Issued c = vesktest::MakeCert(profile);
    EXPECT_EQ(Unverified(c.get()).getLongSerialNumber(), row.expected) << row.serial.size() << " bytes";
  }
  // The full form however long: groups of four digits, 18 bytes a line.
  CertSpec profile;
  // Five bytes give two complete four-digit groups, each followed by a space, then the lone byte
  // AB with no space after it, then CR LF.
  profile.serial = {0x01, 0x02, 0x03, 0x04, 0xAB};
  Issued five = vesktest::MakeCert(profile);
  EXPECT_EQ(Unverified(five.get()).getSerialNumber(), "0102 0304 AB\r\n");
  profile.serial = std::vector<unsigned char>(20, 0x5A);
  Issued twenty = vesktest::MakeCert(profile);
  std::string text = Unverified(twenty.get()).getSerialNumber();
  // Twenty bytes put 18 on the first line; the second line holds the remaining two as one complete
  // group "5A5A " and its CR LF.
  EXPECT_EQ(text.substr(text.size() - 9), "\r\n5A5A \r\n") << text;
}

TEST_F(CertificateObject, ValidityDatesAsStored) {
  CertSpec profile;
  profile.notBefore = -86400 * 40;
  profile.notAfter = 86400 * 400;
  profile.raw = {{NID_private_key_usage_period, false, vesktest::UsagePeriodDer(-86400 * 3, 86400 * 30)}};
  Issued c = vesktest::MakeCert(profile);
  VeskX509Certificate cert = Unverified(c.get());
  // Dates are compared by UTC calendar day only, so the check does not depend on the hour. Offsets
  // are seconds from now, 86400 to a day.
  auto expect = [](VeskDate* date, long offset) {
    ASSERT_NE(date, nullptr);
    time_t when = ::time(nullptr) + offset;
    struct tm gmt {};
    ::gmtime_r(&when, &gmt);
    EXPECT_EQ(date->getYear(), gmt.tm_year + 1900);
    EXPECT_EQ(date->getMonth(), gmt.tm_mon + 1);
    EXPECT_EQ(date->getDay(), gmt.tm_mday);
  };
  expect(cert.getNotBefore(), -86400 * 40);
  expect(cert.getNotAfter(), 86400 * 400);
  // A second call returns the same pointer, so the date is built once and held by the certificate
  // object.
  EXPECT_EQ(cert.getNotAfter(), cert.getNotAfter()) << "cached";
  VeskX509PKeyUsagePeriod* period = cert.getPKeyUsagePeriod();
  ASSERT_NE(period, nullptr);
  expect(period->getNotBefore(), -86400 * 3);
  expect(period->getNotAfter(), 86400 * 30);
  // A usage period built from a null extension has no dates.
  EXPECT_EQ(VeskX509PKeyUsagePeriod(nullptr, false).getNotAfter(), nullptr);
}

TEST_F(CertificateObject, NamesVersionDigestsAndSignature) {
  CertSpec profile;
  profile.subject = {{"C", "BR"}, {"O", "Acme"}, {"CN", "host"}};
  profile.version = 1;
  Issued c = vesktest::MakeCert(profile);
  VeskX509Certificate cert = Unverified(c.get());
  // getVersion answers the zero-based encoded number: 0 for this profile's version 1, and 2 for
  // the default profile further down.
  EXPECT_EQ(cert.getVersion(), 0);
  EXPECT_EQ(cert.getNumExtensions(), 0);
  EXPECT_EQ(cert.getSubjectCN(), "host");
  // Made without an issuer, the certificate names itself as issuer, so issuer CN and subject CN
  // agree.
  EXPECT_EQ(cert.getIssuerCN(), "host");
  // The subject DN lists entries last to first, each ended by CR LF, the reverse of the order the
  // profile gave.
  EXPECT_EQ(cert.getSubjectDN(), "CN=host\r\nO=Acme\r\nC=BR\r\n");
  // With no extensions at all, index 0 gets the placeholder text rather than an empty string.
  EXPECT_EQ(cert.getExtensions()->getExtensionDottedOid(0), "??????");
  EXPECT_EQ(cert.getBasicConstraints(), nullptr);
  EXPECT_EQ(cert.getSubjectKeyID(), nullptr);
  EXPECT_EQ(cert.getAuthorityKeyID(), nullptr);

  // OpenSSL's own digests of the same certificate serve as the reference values.
  unsigned char md5[EVP_MAX_MD_SIZE], sha1[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  ::X509_digest(c.get(), ::EVP_md5(), md5, &n);
  ::X509_digest(c.get(), ::EVP_sha1(), sha1, &n);
  // Both the plain MD5 id and the RSA-with-MD5 signature id select the MD5 digest: 16 bytes
  // followed by a 0 byte.
  for (auto id : {VeskX509Oid::kMD5, VeskX509Oid::kRSA_MD5}) {
    const unsigned char* h = cert.getHashCode(id);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::memcmp(h, md5, 16), 0);
    EXPECT_EQ(h[16], 0);
  }
  // The SHA-1 ids work the same way: 20 digest bytes and then a 0 byte.
  for (auto id : {VeskX509Oid::kSHA1, VeskX509Oid::kRSA_SHA1}) {
    const unsigned char* h = cert.getHashCode(id);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::memcmp(h, sha1, 20), 0);
    EXPECT_EQ(h[20], 0);
  }
  // An identifier that names no digest yields null.
  EXPECT_EQ(cert.getHashCode(VeskX509Oid::kKeyUsage), nullptr);

  // The signature bytes and their count agree, so a viewer never reads past them.
  const ASN1_BIT_STRING* signature = nullptr;
  ::X509_get0_signature(&signature, nullptr, c.get());
  ASSERT_EQ(cert.getSignatureLength(), ::ASN1_STRING_length(signature));
  EXPECT_EQ(std::memcmp(cert.getSignature(), ::ASN1_STRING_get0_data(signature),
                        static_cast<size_t>(cert.getSignatureLength())),
            0);

  CertSpec v3;
  v3.subject = {{"OU", "Unit"}, {"O", "Org"}};
  Issued byOrg = vesktest::MakeCert(v3);
  // Without a CN, the subject CN falls back to O, and O wins over OU even when OU comes first in
  // the name.
  EXPECT_EQ(Unverified(byOrg.get()).getSubjectCN(), "Org") << "O before OU";
  EXPECT_EQ(Unverified(byOrg.get()).getVersion(), 2);
  v3.subject = {{"OU", "Unit"}};
  Issued byUnit = vesktest::MakeCert(v3);
  EXPECT_EQ(Unverified(byUnit.get()).getSubjectCN(), "Unit");
  v3.subject = {{"C", "BR"}};
  Issued none = vesktest::MakeCert(v3);
  // With none of CN, O or OU present, the answer is empty.
  EXPECT_EQ(Unverified(none.get()).getSubjectCN(), "");
}

TEST_F(CertificateObject, VerifiedPathAndTheCertificateList) {
  Issued root = vesktest::MakeCert(vesktest::CaSpec("Root"));
  Issued inter = vesktest::MakeCert(vesktest::CaSpec("Inter"), &root);
  Issued leaf = vesktest::MakeCert(vesktest::LeafSpec("leaf.example.org"), &inter);
  // The stack passed as fourth argument supplies root and intermediate, so verification succeeds
  // without any stored files.
  palisar::crypto::X509StackRefPtr authorities(sk_X509_new_null());
  sk_X509_push(authorities.get(), root.get());
  sk_X509_push(authorities.get(), inter.get());

  VeskX509Certificate cert(nullptr, leaf.get(), &m_security, authorities.get(), true, false, false);
  EXPECT_EQ(cert.status, 0);
  EXPECT_EQ(cert.getCertStatusStringResId(), 22000);
  VeskX509Certificates* path = cert.getCertPathChain();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(cert.getCertPathChain(), path) << "built once";
  // The path holds three certificates, leaf first and root last, with the intermediate between
  // them.
  ASSERT_EQ(path->getNumCertificates(), 3);
  EXPECT_EQ(path->getCertificate(0)->getSubjectCN(), "leaf.example.org");
  VeskX509Certificate* last = path->getCertificate(2);
  EXPECT_EQ(last->getSubjectCN(), "Root");
  // Certificates inside the path are wrapped unverified, so even the root reports 52.
  EXPECT_EQ(last->status, 52);
  EXPECT_EQ(path->getCertificate(3), nullptr);
  EXPECT_EQ(path->getCertificate(-1), nullptr);

  VeskX509Certificates empty(nullptr, nullptr, &m_security);
  // A list over no stack counts -1 rather than 0, and any index gives null.
  EXPECT_EQ(empty.getNumCertificates(), -1);
  EXPECT_EQ(empty.getCertificate(0), nullptr);
}

}  // namespace
