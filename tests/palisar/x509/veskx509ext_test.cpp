// SPDX-License-Identifier: Apache-2.0
// Extensions and names of a certificate that carries every kind the model reads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "palisar/x509/veskx509.h"
#include "tests/palisar/x509/x509fixture.h"

namespace {

using vesktest::CertSpec;
using vesktest::Issued;

// A leaf of a small authority, with every extension the viewer shows.
class RichCertificate : public vesktest::SecurityFixture, public ::testing::Test {
 protected:
  // The authority and its leaf are built once for the whole suite; every test wraps the same leaf
  // afresh through Cert().
  static void SetUpTestSuite() {
    s_ca = new Issued(vesktest::MakeCert(vesktest::CaSpec("Rich CA")));
    CertSpec profile;
    profile.subject = {{"C", "BR"}, {"O", "Acme"}, {"CN", "host"}};
    // The named sections are referenced from the extension values below: @pol1 and @notice from
    // certificatePolicies, dp_rel and its rdn from crlDistributionPoints, and crl_issuer through
    // dirName.
    profile.config = R"(
[pol1]
policyIdentifier = 1.3.6.1.4.1.99999.1.1
CPS.1 = "http://example.org/cps"
userNotice.1 = @notice
[notice]
explicitText = "Explicit text"
organization = "Acme Org"
noticeNumbers = 1, 2, 3
[dp_rel]
relativename = rdn
reasons = keyCompromise, CACompromise, AACompromise
CRLissuer = dirName:crl_issuer
[rdn]
CN = CRL1
[crl_issuer]
CN = CRL Issuer
)";
    // Thirteen extensions come from configuration text. Their order here is the order the list
    // test later sees, with basicConstraints at index 0 and keyUsage at index 1.
    profile.extensions = {
        {"basicConstraints", "critical,CA:TRUE,pathlen:0"},
        {"keyUsage", "digitalSignature,keyCertSign"},
        {"extendedKeyUsage", "serverAuth,1.3.6.1.4.1.99999.3.1,clientAuth,1.2.3.5,1.2.3.6,1.2.3.7,1.2.3.8"},
        {"issuerAltName", "email:ca@example.org"},
        {"certificatePolicies", "@pol1,1.2.3.4"},
        {"crlDistributionPoints", "URI:http://example.org/pki/ca.crl,dp_rel"},
        {"authorityInfoAccess", "OCSP;URI:http://ocsp.example.org/,caIssuers;URI:http://example.org/ca.cer"},
        {"nsCertType", "client,server,email,objsign,sslCA,emailCA,objCA"},
        {"nsComment", "A comment"},
        {"nsBaseUrl", "http://base.example.org/"},
        {"policyMappings", "1.2.3.4:1.2.3.5"},
        {"subjectKeyIdentifier", "hash"},
        {"authorityKeyIdentifier", "keyid,issuer:always"},
    };
    // The alternative names and the usage period are added as ready DER. That makes fifteen
    // extensions in all, and the usage period runs from a minute ago to an hour ahead.
    profile.raw = {{NID_subject_alt_name, false, vesktest::AllNamesDer()},
                {NID_private_key_usage_period, false, vesktest::UsagePeriodDer(-60, 3600)}};
    // The leaf is issued by s_ca, so its authority key identifier can be compared with the CA's
    // subject key identifier.
    s_leaf = new Issued(vesktest::MakeCert(profile, s_ca));
  }
  // The leaf goes first, then its authority; both were allocated in SetUpTestSuite.
  static void TearDownTestSuite() {
    delete s_leaf;
    delete s_ca;
  }

  // Verification is off, so these tests see only parsed fields and never depend on stored
  // authorities.
  VeskX509Certificate Cert() { return {nullptr, s_leaf->get(), &m_security, nullptr, false, false, false}; }

  static Issued* s_ca;
  static Issued* s_leaf;
};
Issued* RichCertificate::s_ca = nullptr;
Issued* RichCertificate::s_leaf = nullptr;

TEST_F(RichCertificate, EveryGeneralNameTypeHasItsPrefixedText) {
  struct Row {
    int type;
    int typeResource;
    int identifier;
    const char* value;
  };
  // Each general-name type's resource id is 22138 plus the type. The identifier is the OID of the
  // value's kind, or -1 where the type carries none.
  const Row rows[] = {
      {0, 22138, 0, "OTHER=other-value"},  // an OID OpenSSL does not name: NID 0
      {1, 22139, 460, "EMAIL=user@example.org"},
      {2, 22140, 451, "DNS=host.example.org"},
      {3, 22141, -1, "X400="},  // not an OCTET STRING: nothing after the prefix
      {4, 22142, 382, "DIR=/C=BR/O=Acme/CN=host"},
      {5, 22143, -1, "EDI=A:P"},
      {6, 22144, -1, "URL=http://example.org/pki/ca.crl"},
      {7, 22145, -1, "IP=192.168.1.20"},
      {7, 22145, -1, "IP=2001:db8::1"},
      {8, 22146, -1, "RID=1.2.3.4.5.6.7.8.9"},  // whole, not cut to the encoded length
  };
  // The name list belongs to the certificate wrapper, so cert must stay alive while names and its
  // elements are used.
  VeskX509Certificate cert = Cert();
  VeskX509AlternativeNames* names = cert.getSubjectAltNames();
  ASSERT_NE(names, nullptr);
  EXPECT_FALSE(names->critical);
  EXPECT_EQ(names->getOid()->getId(), 85);
  // Ten names are expected: the nine types, with IP appearing twice for one IPv4 and one IPv6
  // address.
  ASSERT_EQ(names->getCount(), static_cast<int>(std::size(rows)));
  for (int i = 0; i < names->getCount(); ++i) {
    SCOPED_TRACE(rows[i].value);
    VeskX509Name* name = names->getAltName(i);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getType(), rows[i].type);
    EXPECT_EQ(name->getTypeResource(), rows[i].typeResource);
    ASSERT_NE(name->getIdentifier(), nullptr);
    EXPECT_EQ(name->getIdentifier()->getId(), rows[i].identifier);
    EXPECT_EQ(name->getValue(), rows[i].value);
  }
  // Valid indexes are 0 to 9, so 10 and -1 both give null.
  EXPECT_EQ(names->getAltName(10), nullptr);
  EXPECT_EQ(names->getAltName(-1), nullptr);

  VeskX509Name* dns = names->getAltName(2);
  // getValueNoId drops the "DNS=" prefix and leaves the bare value.
  EXPECT_STREQ(dns->getValueNoId(), "host.example.org");
  // Only directory names have entries; for a DNS name the entry text is empty.
  EXPECT_EQ(dns->getValueEntries("\r\n"), "");
  VeskX509Name* dir = names->getAltName(4);
  // Directory entries come in stored order, each followed by the given separator, unlike the
  // reversed subject DN of the certificate.
  EXPECT_EQ(dir->getValueEntries("\r\n"), "C=BR\r\nO=Acme\r\nCN=host\r\n");
}

TEST(VeskX509Name, NullAndUnusualNames) {
  // A name built on null has type 0, no identifier and empty texts, so callers need no null
  // checks.
  VeskX509Name none(nullptr);
  EXPECT_EQ(none.getType(), 0);
  EXPECT_EQ(none.getIdentifier(), nullptr);
  EXPECT_EQ(none.getValue(), "");
  EXPECT_STREQ(none.getValueNoId(), "");

  // An EDI party without an assigner still puts the party after the colon.
  GENERAL_NAME* edi = ::GENERAL_NAME_new();
  EDIPARTYNAME* party = ::EDIPARTYNAME_new();
  ::ASN1_STRING_free(party->partyName);
  // The party name becomes a UTF8String "P" while the assigner stays unset;
  // GENERAL_NAME_set0_value then hands the party to the name.
  party->partyName = ::ASN1_STRING_type_new(V_ASN1_UTF8STRING);
  ::ASN1_STRING_set(party->partyName, "P", -1);
  ::GENERAL_NAME_set0_value(edi, GEN_EDIPARTY, party);
  // Compared with the "EDI=A:P" row above, a missing assigner leaves the colon with nothing before
  // it.
  EXPECT_EQ(VeskX509Name(edi).getValue(), "EDI=:P");
  ::GENERAL_NAME_free(edi);

  // A value cut at its first 0 byte; an address of the wrong length shows no address.
  GENERAL_NAME* dns = ::GENERAL_NAME_new();
  ASN1_IA5STRING* text = ::ASN1_IA5STRING_new();
  ::ASN1_STRING_set(text, "a\0b", 3);
  ::GENERAL_NAME_set0_value(dns, GEN_DNS, text);
  // The stored length is three, but the shown value stops at the 0 byte after "a".
  EXPECT_EQ(VeskX509Name(dns).getValue(), "DNS=a");
  ::GENERAL_NAME_free(dns);
  GENERAL_NAME* ip = ::GENERAL_NAME_new();
  ASN1_OCTET_STRING* bytes = ::ASN1_OCTET_STRING_new();
  ::ASN1_OCTET_STRING_set(bytes, reinterpret_cast<const unsigned char*>("\x01\x02\x03"), 3);
  ::GENERAL_NAME_set0_value(ip, GEN_IPADD, bytes);
  // Only 4-byte and 16-byte addresses are formatted, as the rows above show. Three bytes leave the
  // prefix alone.
  EXPECT_EQ(VeskX509Name(ip).getValue(), "IP=");
  ::GENERAL_NAME_free(ip);

  // An absent name list counts -1 and gives null for any index.
  VeskX509Names empty(nullptr);
  EXPECT_FALSE(empty.IsPresent());
  EXPECT_EQ(empty.getCount(), -1);
  EXPECT_EQ(empty.getName(0), nullptr);
}

TEST_F(RichCertificate, ExtensionListByIndexAndByIdentifier) {
  VeskX509Certificate cert = Cert();
  VeskX509Extensions* list = cert.getExtensions();
  ASSERT_NE(list, nullptr);
  int count = list->getNumExtensions();
  // Fifteen extensions: the thirteen configured ones plus the two raw DER ones.
  EXPECT_EQ(count, 15);
  EXPECT_EQ(cert.getNumExtensions(), count);
  // Index 0 is basicConstraints, which has its own display id 22121 and dotted form 2.5.29.19.
  EXPECT_EQ(list->getExtensionResId(0), 22121);
  EXPECT_EQ(list->getExtensionDottedOid(0), "2.5.29.19");
  VeskX509Extension* first = list->getExtension(0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->present);
  EXPECT_TRUE(first->critical);
  EXPECT_GT(first->length, 0);
  EXPECT_EQ(first->getOid()->getId(), 87);

  // An index equal to the count still returns an object, marked not present and without an OID,
  // while -1 gives null.
  VeskX509Extension* beyond = list->getExtension(count);
  ASSERT_NE(beyond, nullptr);
  EXPECT_FALSE(beyond->present);
  EXPECT_EQ(beyond->getOid(), nullptr);
  EXPECT_EQ(list->getExtension(-1), nullptr);
  // Any out-of-range index gets the shared fallback id 22137, and the dotted text is the
  // placeholder.
  EXPECT_EQ(list->getExtensionResId(-1), 22137);
  EXPECT_EQ(list->getExtensionResId(count), 22137);
  EXPECT_EQ(list->getExtensionDottedOid(-1), "??????");
  EXPECT_EQ(list->getExtensionOid(-1), nullptr);
  ASSERT_NE(list->getExtensionOid(1), nullptr);
  // Index 1 is keyUsage, the second configured extension, OpenSSL id 83.
  EXPECT_EQ(list->getExtensionOid(1)->getId(), 83);

  // Policy mappings has no display name of its own.
  bool sawMapping = false;
  // The mapping's position is found by its dotted form rather than assumed.
  for (int i = 0; i < count; ++i) {
    if (list->getExtensionDottedOid(i) == "2.5.29.33") {
      sawMapping = true;
      EXPECT_EQ(list->getExtensionResId(i), 22137);
    }
  }
  EXPECT_TRUE(sawMapping);
  // IsExtensionPresent also takes display ids. 22117 maps to no extension and the fallback 22137
  // never counts as present, while 22113 is keyUsage.
  EXPECT_FALSE(list->IsExtensionPresent(22117));
  EXPECT_FALSE(list->IsExtensionPresent(22137));
  EXPECT_TRUE(list->IsExtensionPresent(22113));
  EXPECT_TRUE(list->IsExtensionPresent(VeskX509Oid::kNsComment));
  EXPECT_FALSE(list->IsExtensionPresent(VeskX509Oid::kDeltaCRL));

  VeskX509Extension* raw = nullptr;
  // On success the lookup returns a positive value and sets raw to a new extension, which the
  // caller deletes.
  EXPECT_GT(list->getExtension(VeskX509Oid::kKeyUsage, &raw), 0);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->getOid()->getId(), 83);
  delete raw;
  // On a miss it returns 0 and writes null, so raw can be reused without a dangling pointer.
  EXPECT_EQ(list->getExtension(VeskX509Oid::kDeltaCRL, &raw), 0);
  EXPECT_EQ(raw, nullptr);
}

TEST_F(RichCertificate, SimpleExtensionWrappers) {
  VeskX509Certificate cert = Cert();
  VeskX509BasicConstraints* bc = cert.getBasicConstraints();
  ASSERT_NE(bc, nullptr);
  EXPECT_TRUE(bc->critical);
  // The configured value is critical,CA:TRUE,pathlen:0, so the path length is present and equal to
  // 0 rather than absent.
  EXPECT_TRUE(bc->IsCertificateAuthority());
  EXPECT_TRUE(bc->IsPathLenPresent());
  EXPECT_EQ(bc->getPathLenConstraint(), 0);

  VeskX509KeyUsage* ku = cert.getKeyUsage();
  ASSERT_NE(ku, nullptr);
  // From digitalSignature and keyCertSign, only the first and sixth of the nine flags are set.
  const bool expected[] = {true, false, false, false, false, true, false, false, false};
  const bool actual[] = {ku->IsDigitalSignature(), ku->IsNonRepudiation(), ku->IsKeyEncipherment(),
                         ku->IsDataEncipherment(), ku->IsKeyAgreement(),   ku->IsKeyCertSign(),
                         ku->IsCRLSign(),          ku->IsEncipherOnly(),   ku->IsDecipherOnly()};
  for (int bit = 0; bit < 9; ++bit) EXPECT_EQ(actual[bit], expected[bit]) << "bit " << bit;

  VeskX509ExtKeyUsage* eku = cert.getExtKeyUsage();
  ASSERT_NE(eku, nullptr);
  EXPECT_TRUE(eku->IsServer_auth());
  EXPECT_TRUE(eku->IsClient_auth());
  EXPECT_FALSE(eku->IsCode_sign());
  EXPECT_FALSE(eku->IsOCSP_sign());
  // All five other purposes are kept, in order.
  EXPECT_EQ(eku->getUnknowPurposeCount(), 5);
  ASSERT_NE(eku->getUnknowPurpose(0), nullptr);
  EXPECT_EQ(eku->getUnknowPurpose(0)->getDottedId(), "1.3.6.1.4.1.99999.3.1");
  EXPECT_EQ(eku->getUnknowPurpose(4)->getDottedId(), "1.2.3.8");
  EXPECT_EQ(eku->getUnknowPurpose(5), nullptr);
  EXPECT_EQ(eku->getUnknowPurpose(-1), nullptr);
  // getPurposeOID answers an identifier for any known purpose, even one this certificate lacks.
  EXPECT_EQ(eku->getPurposeOID(VeskX509Oid::kTimeStamping)->getShortName(), "timeStamping");

  VeskX509NetscapeCertType* ns = cert.getNetscapeCertType();
  ASSERT_NE(ns, nullptr);
  // All seven configured Netscape types come out as set flags.
  EXPECT_TRUE(ns->sslClient && ns->sslServer && ns->smime && ns->objectSigning && ns->sslCA && ns->smimeCA &&
              ns->objectSigningCA);

  VeskX509NetscapeOther* comment = cert.getNetscapeOther(VeskX509Oid::kNsComment);
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(comment->getValue(), "A comment");
  // "A comment" is nine characters, so the length counts the text bytes.
  EXPECT_EQ(comment->getLength(), 9);
  // The same id returns the same object, so each Netscape text extension is wrapped once per
  // certificate.
  EXPECT_EQ(cert.getNetscapeOther(VeskX509Oid::kNsComment), comment) << "kept for the same id";
  VeskX509NetscapeOther* base = cert.getNetscapeOther(VeskX509Oid::kNsBaseUrl);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->getValue(), "http://base.example.org/");
  EXPECT_EQ(base->getOid()->getId(), 72);
  // An absent Netscape extension gives null rather than an empty wrapper.
  EXPECT_EQ(cert.getNetscapeOther(VeskX509Oid::kNsRevocationUrl), nullptr);

  VeskX509PKeyUsagePeriod* period = cert.getPKeyUsagePeriod();
  ASSERT_NE(period, nullptr);
  EXPECT_TRUE(period->IsPresent());
  // The raw usage period starts a minute before the certificate was made, so its start time
  // exists.
  EXPECT_NE(period->NotBeforeTime(), nullptr);
}

TEST_F(RichCertificate, KeyIdentifiers) {
  VeskX509Certificate cert = Cert();
  VeskX509SubjectKeyId* ski = cert.getSubjectKeyID();
  ASSERT_NE(ski, nullptr);
  // The key id is 20 bytes, followed by a 0 byte at index 20.
  EXPECT_EQ(ski->getKeyIdLength(), 20);  // the SHA-1 "hash" method
  EXPECT_EQ(ski->getKeyId()[20], 0);

  VeskX509AuthKeyId* aki = cert.getAuthorityKeyID();
  ASSERT_NE(aki, nullptr);
  EXPECT_EQ(aki->getKeyIdLength(), 20);
  const ASN1_OCTET_STRING* caKey = ::X509_get0_subject_key_id(s_ca->get());
  // The "keyid" option copies the authority's subject key identifier, so the bytes match s_ca's.
  EXPECT_EQ(0, std::memcmp(aki->getKeyId(), ::ASN1_STRING_get0_data(caKey), 20));
  ASSERT_NE(aki->getIssuer(), nullptr);
  // "issuer:always" adds the authority's name and serial, which shows up as a directory name and
  // serial 1.
  EXPECT_EQ(aki->getIssuer()->getName(0)->getValue(), "DIR=/CN=Rich CA");
  EXPECT_EQ(aki->getSerialNumber(), 1);

  // Built from a null byte buffer with length 0, the identifier has no key, no issuer and serial
  // -1.
  VeskX509AuthKeyId bytes(nullptr, 0);
  EXPECT_EQ(bytes.getKeyId(), nullptr);
  EXPECT_EQ(bytes.getKeyIdLength(), 0);
  EXPECT_EQ(bytes.getIssuer(), nullptr);
  EXPECT_EQ(bytes.getSerialNumber(), -1);
  VeskX509AuthKeyId structure(static_cast<const AUTHORITY_KEYID*>(nullptr), false);
  // Built from a null structure, the length is -1, unlike the 0 from the byte-buffer form.
  EXPECT_EQ(structure.getKeyIdLength(), -1);
  VeskX509SubjectKeyId empty(static_cast<const ASN1_OCTET_STRING*>(nullptr), false);
  EXPECT_EQ(empty.getKeyIdLength(), -1);
  // Both key identifier types keep that difference: 0 for an empty buffer and -1 for a null
  // structure.
  EXPECT_EQ(VeskX509SubjectKeyId(nullptr, 0).getKeyIdLength(), 0);
}

TEST_F(RichCertificate, PoliciesDistributionPointsAndAuthorityInformation) {
  VeskX509Certificate cert = Cert();
  VeskX509CertificatePolicies* policies = cert.getCertificatePolicies();
  ASSERT_NE(policies, nullptr);
  // Two policies: @pol1 with its qualifiers and the bare 1.2.3.4.
  ASSERT_EQ(policies->getCount(), 2);
  VeskX509CertificatePolicy* policy = policies->getPolicyInfo(0);
  EXPECT_EQ(policy->getPolicyOID()->getDottedId(), "1.3.6.1.4.1.99999.1.1");
  // pol1 has two qualifiers, the CPS URI first and then the user notice.
  ASSERT_EQ(policy->getQualifiersCount(), 2);
  VeskX509PolicyQualifier* cps = policy->getQualifier(0);
  EXPECT_TRUE(cps->IsCPSUri());
  EXPECT_FALSE(cps->IsUserNotice() || cps->IsOther());
  EXPECT_EQ(cps->getCPSUri(), "http://example.org/cps");
  // Each qualifier answers only its own kind; the other getters give null or empty text.
  EXPECT_EQ(cps->getUserNotice(), nullptr);
  EXPECT_EQ(cps->getOther(), "");
  VeskX509PolicyQualifier* notice = policy->getQualifier(1);
  ASSERT_TRUE(notice->IsUserNotice());
  EXPECT_EQ(notice->getCPSUri(), "");
  VeskX509UserNotice* text = notice->getUserNotice();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->HasNoticeRef());
  EXPECT_EQ(text->getNoticeRefOrg(), "Acme Org");
  EXPECT_EQ(text->getNoticeRefNumCount(), 3);
  // The notice numbers 1, 2, 3 sit at indexes 0 to 2, so index 2 is 3 and index 3 is -1.
  EXPECT_EQ(text->getNoticeRefNum(2), 3);
  EXPECT_EQ(text->getNoticeRefNum(3), -1);
  EXPECT_TRUE(text->HasExpText());
  EXPECT_EQ(text->getExpText(), "Explicit text");
  EXPECT_EQ(policy->getQualifier(2), nullptr);
  VeskX509CertificatePolicy* bare = policies->getPolicyInfo(1);
  EXPECT_FALSE(bare->IsQualifiersPresent());
  EXPECT_EQ(bare->getQualifiersCount(), 0);

  VeskX509CRLDistPoints* points = cert.getDistributionPoints();
  ASSERT_NE(points, nullptr);
  // Two points: the full URI name and the dp_rel section with a relative name.
  ASSERT_EQ(points->getCount(), 2);
  VeskX509CRLDistPoint* uri = points->getDistPoint(0);
  ASSERT_NE(uri->getName(), nullptr);
  ASSERT_NE(uri->getName()->getFullName(), nullptr);
  EXPECT_EQ(uri->getName()->getRelativeName(), nullptr);
  // The URI point holds a full name only, with no reasons and no CRL issuer.
  EXPECT_EQ(uri->getName()->getFullName()->getName(0)->getValue(), "URL=http://example.org/pki/ca.crl");
  EXPECT_FALSE(uri->IsReasonPresent());
  EXPECT_FALSE(uri->IsDistReason(VeskX509CRLDistPoint::KeyCompromise));
  EXPECT_EQ(uri->getIssuer(), nullptr);
  VeskX509CRLDistPoint* relative = points->getDistPoint(1);
  ASSERT_NE(relative->getName(), nullptr);
  EXPECT_EQ(relative->getName()->getFullName(), nullptr);
  VeskX509NameEntries* entries = relative->getName()->getRelativeName();
  ASSERT_NE(entries, nullptr);
  ASSERT_EQ(entries->getCount(), 1);
  VeskX509NameEntry* entry = entries->getX509NameEntry(0);
  EXPECT_EQ(entry->getEntryShortName(), "CN");
  EXPECT_EQ(entry->getEntryLongName(), "commonName");
  EXPECT_STREQ(reinterpret_cast<const char*>(entry->getEntryValue()), "CRL1");
  // getSize is the byte length of the value "CRL1", which is 4.
  EXPECT_EQ(entry->getSize(), 4);
  EXPECT_TRUE(relative->IsReasonPresent());
  for (int reason = 0; reason < 8; ++reason) {
    // The three configured reasons read as indexes 0, 1 and 7; every other index up to 7 is clear.
    bool set = reason == 0 || reason == 1 || reason == 7;
    EXPECT_EQ(relative->IsDistReason(reason), set) << "reason " << reason;
  }
  // Index 8 is beyond the reasons and reads as false.
  EXPECT_FALSE(relative->IsDistReason(8));
  ASSERT_NE(relative->getIssuer(), nullptr);
  // The CRL issuer from dirName:crl_issuer appears as a directory name.
  EXPECT_EQ(relative->getIssuer()->getName(0)->getValue(), "DIR=/CN=CRL Issuer");
  EXPECT_EQ(points->getDistPoint(2), nullptr);

  VeskX509AuthorityInfo* info = cert.getAuthorityInfo();
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->getCount(), 2);
  VeskX509Oid* method = info->getMethod(0);
  // The method of entry 0 and the location of entry 1 are fetched before another getter is called
  // on the list.
  VeskX509Name* location = info->getLocation(1);
  EXPECT_EQ(method->getShortName(), "OCSP");
  EXPECT_EQ(location->getValue(), "URL=http://example.org/ca.cer");
  EXPECT_EQ(info->getMethod(1)->getShortName(), "caIssuers");
  EXPECT_EQ(location->getValue(), "URL=http://example.org/ca.cer") << "each getter keeps its own element";
  EXPECT_EQ(info->getLocation(2), nullptr);
}

TEST_F(RichCertificate, AlgorithmsAndPublicKey) {
  VeskX509Certificate cert = Cert();
  VeskX509Algorithm* sign = cert.getSignAlgorithm();
  ASSERT_NE(sign, nullptr);
  EXPECT_EQ(sign->identifier.getShortName(), "ecdsa-with-SHA256");
  // This signature algorithm carries no parameters, so the type is -1 and the value is null.
  EXPECT_EQ(sign->getParameterType(), -1);
  EXPECT_EQ(sign->getParameterValue(), nullptr);

  VeskX509PublicKey* key = cert.getPublicKey();
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->getRsaLength(), 256);
  // getKeyLength counts the public key's bit-string bytes.
  EXPECT_EQ(key->getKeyLength(), 65);  // uncompressed P-256 point
  ASSERT_NE(key->getKey(), nullptr);
  EXPECT_EQ(key->getKey()[0], 0x04);
  VeskX509Algorithm* keyAlgorithm = key->getAlgorithm();
  EXPECT_EQ(keyAlgorithm->identifier.getShortName(), "id-ecPublicKey");
  // The named curve parameter: its DER content is the curve's OID bytes.
  EXPECT_EQ(keyAlgorithm->getParameterType(), V_ASN1_OBJECT);
  EXPECT_EQ(keyAlgorithm->getParameterLength(), 8);

  VeskX509Algorithm* hash = cert.getHashAlgorithm();
  // The hash algorithm is a separate object, also without parameters.
  EXPECT_EQ(hash->identifier.getId(), 64);
  EXPECT_EQ(hash->getParameterType(), -1);
}

TEST(VeskX509Extensions, EmptyListAndEmptyWrappers) {
  VeskX509Extensions list(nullptr);
  // An empty extension list counts 0 rather than the -1 other empty wrappers give.
  EXPECT_EQ(list.getNumExtensions(), 0);
  EXPECT_EQ(list.getExtensionDottedOid(0), "??????");
  EXPECT_EQ(list.getExtensionResId(0), 22137);
  EXPECT_EQ(list.getExtension(VeskX509Oid::kKeyUsage), nullptr);
  EXPECT_FALSE(list.IsExtensionPresent(VeskX509Oid::kKeyUsage));
  VeskX509Extension* none = nullptr;
  EXPECT_EQ(list.getExtension(VeskX509Oid::kKeyUsage, &none), 0);
  EXPECT_EQ(none, nullptr);
  // Even on an empty list index 0 returns an object, while -1 gives null.
  ASSERT_NE(list.getExtension(0), nullptr);
  EXPECT_EQ(list.getExtension(-1), nullptr);  // and the destructor frees nothing twice

  // Each wrapper built on null answers its empty value: -1 for counts, lengths and path length,
  // false for flags, null for elements and empty text for strings.
  EXPECT_EQ(VeskX509BasicConstraints(nullptr, false).getPathLenConstraint(), -1);
  EXPECT_FALSE(VeskX509KeyUsage(nullptr, false).IsDigitalSignature());
  EXPECT_FALSE(VeskX509ExtKeyUsage(nullptr, false).IsPresent());
  EXPECT_EQ(VeskX509CRLDistPoints(nullptr, false).getCount(), -1);
  EXPECT_EQ(VeskX509CertificatePolicies(nullptr, false).getPolicyInfo(0), nullptr);
  EXPECT_EQ(VeskX509AuthorityInfo(nullptr, false).getLocation(0), nullptr);
  EXPECT_EQ(VeskX509NetscapeOther(nullptr, VeskX509Oid::kNsComment, false).getLength(), -1);
  VeskX509UserNotice notice(nullptr);
  EXPECT_EQ(notice.getNoticeRefNumCount(), -1);
  EXPECT_EQ(notice.getExpText(), "");
  EXPECT_EQ(VeskX509NameEntry(nullptr).getSet(), -1);
  EXPECT_EQ(VeskX509PublicKey(nullptr).getRsaLength(), -1);
}

}  // namespace
