// SPDX-License-Identifier: Apache-2.0
// The certificate viewer on test certificates: its pages, the Details values, the path tree and the nested viewer.
#include "palisar/dialogs/veskcertdlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "palisar/dialogs/veskcertdlg_p.h"
#include "palisar/line/vesksecurityexception.h"
#include "palisar/x509/veskx509.h"
#include "platform/window/tcontrol.h"
#include "platform/window/ttreewindow.h"
#include "quenor/base/veskutil.h"
#include "tests/palisar/x509/x509fixture.h"
#include "tests/support/headlessapp.h"

namespace {

using vesktest::CertSpec;
using vesktest::Issued;
using palisar::detail::DetailValueText;
using Dlg = VeskCertificateDlg;

// Every date the tests build uses the same format as the viewer, so expected and shown texts
// agree.
constexpr VeskDate::DateFormat kFormat = VeskDate::Brazilian;

std::string Caption(TDialog& d, int id) { return d.GetControl(id)->GetCaption(); }

class CertificateViewer : public vesktest::AppDirFixture, public ::testing::Test {
 protected:
  // A viewer made modeless, so that the test looks at it while it is up.
  std::unique_ptr<Dlg> Open(VeskX509Certificate* cert, const char* caption = nullptr) {
    // With no caption given, the viewer uses "Digital Certificate". The SSL connection argument is
    // null, so the certificate comes only from the last argument.
    auto dlg = std::make_unique<Dlg>(nullptr, &m_security, kFormat, caption, nullptr, cert);
    // A failed Create is recorded, but the dialog is still returned, so the test's later checks
    // also report what went wrong.
    EXPECT_TRUE(dlg->Create());
    return dlg;
  }
  // Wraps x with the fixture's security context and null other pointers. The verdict a viewer
  // shows then comes from its own verification unless a test sets status.
  VeskX509Certificate Unverified(X509* x) { return {nullptr, x, &m_security, nullptr, false, false, false}; }
  // Keeps only the text of the detail value; whether it is fixed pitch is checked directly where
  // it matters.
  std::string Value(VeskX509Certificate& cert, int resId, int index = -1) {
    return DetailValueText(cert, resId, index, kFormat).text;
  }
  // The value of the entry the certificate's extension of that display id has.
  std::string ExtensionValue(VeskX509Certificate& cert, int resId) {
    VeskX509Extensions* extensions = cert.getExtensions();
    // The first extension whose display id matches is used, and its index is passed on so
    // DetailValueText formats that extension.
    for (int i = 0; i < extensions->getNumExtensions(); ++i) {
      if (extensions->getExtensionResId(i) == resId) return Value(cert, resId, i);
    }
    // An id that no extension of the certificate shows under fails the test and yields an empty
    // string.
    ADD_FAILURE() << "no extension shown as " << resId;
    return {};
  }

  vesktest::HeadlessApp m_app;
};

TEST_F(CertificateViewer, RefusesWithoutAnInitialisedSecurityContext) {
  VeskUseSecurity notInited(false, false);
  // Both a context that was never initialised and no context at all make the constructor throw.
  EXPECT_THROW(Dlg(nullptr, &notInited, kFormat, nullptr, nullptr, nullptr), VeskSecurityException);
  EXPECT_THROW(Dlg(nullptr, nullptr, kFormat, nullptr, nullptr, nullptr), VeskSecurityException);
  const int before = m_security.CallCount();
  Dlg viewer(nullptr, &m_security, kFormat, nullptr, nullptr, nullptr);
  // A usable context is called exactly once while the viewer is constructed.
  EXPECT_EQ(m_security.CallCount(), before + 1);
  EXPECT_STREQ(viewer.GetClassNameA(), "VeskCertificateDlg");
}

TEST_F(CertificateViewer, WithoutACertificateOnlyTheGeneralPageSaysSo) {
  auto dlg = Open(nullptr);
  EXPECT_EQ(dlg->GetCaption(), "Digital Certificate");
  EXPECT_EQ(Caption(*dlg, Dlg::kGeneralText), "          Server certificate not available...\n");
  EXPECT_TRUE(dlg->GetDetailIds().empty());
  // No certificate means no Details entries, an empty path tree and an empty status line.
  EXPECT_EQ(static_cast<TTreeWindow*>(dlg->GetControl(Dlg::kPathTree))->GetCount(), 0);
  EXPECT_EQ(Caption(*dlg, Dlg::kStatusText), "");
  // The General page is visible at first and the Details list is hidden.
  EXPECT_TRUE(dlg->GetControl(Dlg::kGeneralText)->IsWindowVisible());
  EXPECT_FALSE(dlg->GetControl(Dlg::kDetailsList)->IsWindowVisible());
}

TEST_F(CertificateViewer, VersionOneCertificateListsExactlyTheElevenFields) {
  CertSpec profile;
  profile.version = 1;
  Issued v1 = vesktest::MakeCert(profile);
  VeskX509Certificate cert = Unverified(v1.get());
  auto dlg = Open(&cert);
  // A version-one certificate has no extensions, so only the eleven fixed entries appear, in this
  // order.
  const std::vector<int> fixed = {22101, 22102, 22103, 22104, 22105, 22106, 22107, 22108, 22109, 22110, 22111};
  EXPECT_EQ(dlg->GetDetailIds(), fixed);
  auto* list = static_cast<TListBox*>(dlg->GetControl(Dlg::kDetailsList));
  ASSERT_EQ(list->GetCount(), 11);
  EXPECT_EQ(list->GetString(0), "Version");
  EXPECT_EQ(list->GetString(10), "Hash Code");
  // The first entry is selected at once, and its value, the version, is already in the value edit.
  EXPECT_EQ(list->GetSelIndex(), 0);
  EXPECT_EQ(Caption(*dlg, Dlg::kDetailsValue), "V1");
}

TEST_F(CertificateViewer, SerialNumberAsANumberWithALeadingBlankElseItsHexText) {
  const std::pair<std::vector<unsigned char>, std::string> rows[] = {
      {{0x01}, " 1"},
      {{0x7F, 0xFF, 0xFF, 0xFF}, " 2147483647"},
      {{0x81}, "-129"},  // the test PKI makes 0x81 the negative serial -129
      {{0x01, 0x02, 0x03, 0x04, 0x05}, "0102 0304 05\r\n"},  // does not fit 32 bits
  };
  // Each row makes its own certificate, so only the serial differs between rows.
  for (const auto& [serial, text] : rows) {
    CertSpec profile;
    profile.serial = serial;
    Issued issued = vesktest::MakeCert(profile);
    VeskX509Certificate cert = Unverified(issued.get());
    EXPECT_EQ(Value(cert, 22102), text) << serial.size() << " bytes";
  }
}

TEST_F(CertificateViewer, FixedFieldValuesAndTheirFonts) {
  CertSpec profile = vesktest::LeafSpec("leaf.example.org");
  profile.rsaBits = 2048;
  Issued root = vesktest::MakeCert(vesktest::CaSpec("Root"));
  Issued leaf = vesktest::MakeCert(profile, &root);
  VeskX509Certificate cert = Unverified(leaf.get());
  // Builds the expected hex dumps with the same utility and line widths the viewer uses: 18 bytes
  // a line for signature and key, 26 for the hash.
  auto hex = [](const unsigned char* bytes, int length, int perLine) {
    return VeskUtil::getHexPrintable(const_cast<unsigned char*>(bytes), length, perLine, nullptr);
  };
  struct Row {
    int id;
    std::string value;
    bool fixedPitch;
  };
  // Each fixed entry's text and font kind: the signature and the public key are hex dumps in fixed
  // pitch; the hash code is not fixed pitch, even though it is hex.
  const Row rows[] = {
      {22101, "V3", false},
      {22103, "ecdsa-with-SHA256", false},
      {22104, hex(cert.getSignature(), cert.getSignatureLength(), 18), true},
      {22105, "CN=Root\r\n", false},
      {22106, cert.getNotBefore()->getDateTimeString(kFormat) + " (GMT)", false},
      {22107, cert.getNotAfter()->getDateTimeString(kFormat) + " (GMT)", false},
      {22108, "CN=leaf.example.org\r\n", false},
      {22109, "rsaEncryption (2048 bits):\r\n\r\n" + hex(cert.getPublicKey()->getKey(), cert.getPublicKey()->getKeyLength(), 18),
       true},
      {22110, "sha1", false},
      {22111, hex(cert.getHashCode(VeskX509Oid::kRSA_SHA1), 20, 26), false},
  };
  for (const Row& row : rows) {
    const palisar::detail::DetailValue value = DetailValueText(cert, row.id, -1, kFormat);
    EXPECT_EQ(value.text, row.value) << row.id;
    EXPECT_EQ(value.fixedPitch, row.fixedPitch) << row.id;
  }
  // Twenty bytes, 26 a line: one line.
  EXPECT_EQ(Value(cert, 22111).find("\r\n"), Value(cert, 22111).size() - 2);

  // The value edit follows the list's selection, in the font the entry asks for; a
  // cancelled selection comes back to the entry shown.
  auto dlg = Open(&cert);
  auto* value = dlg->GetControl(Dlg::kDetailsValue);
  // Tab 1 is Details. Entry 3 is the signature, rows[2], shown in Courier New; entry 4 is the
  // issuer, shown in bold Arial.
  ASSERT_TRUE(dlg->SelectTab(Dlg::kTabs, 1));
  ASSERT_TRUE(dlg->SelectItem(Dlg::kDetailsList, 3));
  EXPECT_EQ(value->GetCaption(), rows[2].value);
  EXPECT_EQ(value->GetWindowFont()->GetFaceName(), "COURIER NEW");
  ASSERT_TRUE(dlg->SelectItem(Dlg::kDetailsList, 4));
  EXPECT_EQ(value->GetCaption(), "CN=Root\r\n");
  EXPECT_EQ(value->GetWindowFont()->GetFaceName(), "Arial");
  EXPECT_EQ(value->GetWindowFont()->GetWeight(), TFont::FW_BOLD);
  // Selecting -1 cancels the selection, and the list goes back to entry 4, the one whose value is
  // shown.
  ASSERT_TRUE(dlg->SelectItem(Dlg::kDetailsList, -1));
  EXPECT_EQ(static_cast<TListBox*>(dlg->GetControl(Dlg::kDetailsList))->GetSelIndex(), 4);
}

TEST(CertificateViewerHex, LongBlocksAreShownWholeInTheSameLines) {
  std::vector<unsigned char> bytes(600);
  // The byte at index i is i taken modulo 256, so for example byte 594 holds 0x52.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i);
  // As one call writes them where it can.
  EXPECT_EQ(palisar::detail::HexLines(bytes.data(), 40, 18),
            VeskUtil::getHexPrintable(bytes.data(), 40, 18, nullptr));
  const std::string text = palisar::detail::HexLines(bytes.data(), 600, 18);
  EXPECT_EQ(text.find("Maximum"), std::string::npos);
  // Eighteen bytes make nine groups of four hex digits, each followed by a blank, then CR LF: 9 ×
  // 5 + 2 = 47 characters.
  EXPECT_EQ(text.substr(0, 47), "0001 0203 0405 0607 0809 0A0B 0C0D 0E0F 1011 \r\n");
  // 600 = 33 × 18 + 6, so the last line holds bytes 594 to 599, 0x52 to 0x57, in three groups: 3 ×
  // 5 + 2 = 17 characters.
  EXPECT_EQ(text.substr(text.size() - 17), "5253 5455 5657 \r\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 34);  // 33 full lines and 6 bytes
  // A null buffer gives a fixed text instead of a dump.
  EXPECT_EQ(palisar::detail::HexLines(nullptr, 4, 18), "Null Pointer !");
}

// A leaf with every extension the Details page explains.
class RichViewer : public CertificateViewer {
 protected:
  // Built once for the whole suite: registering the OID and signing the certificates happen a
  // single time, and the heap objects are freed in TearDownTestSuite.
  static void SetUpTestSuite() {
    // Registers the OID with OpenSSL's object table so that a raw extension can carry it; the
    // viewer shows it as an unknown extension.
    s_unknownNid = ::OBJ_create("1.3.6.1.4.1.99999.7.1", "viewerTestExt", "Viewer test extension");
    s_ca = new Issued(vesktest::MakeCert(vesktest::CaSpec("Rich CA")));
    CertSpec profile;
    profile.subject = {{"C", "BR"}, {"O", "Acme"}, {"CN", "host"}};
    // The policy section has one CPS qualifier and two user notices, the second one empty;
    // ExtensionValues checks how each one is shown.
    profile.config = R"(
[pol1]
policyIdentifier = 1.3.6.1.4.1.99999.1.1
CPS.1 = "http://example.org/cps"
userNotice.1 = @notice
userNotice.2 = @empty
[notice]
explicitText = "One, two. Three & four"
organization = "Acme Org"
noticeNumbers = 1, 2
[empty]
)";
    // The extensions go into the certificate in this order, and the Details list keeps that order.
    profile.extensions = {
        {"basicConstraints", "critical,CA:TRUE,pathlen:0"},
        {"keyUsage", "digitalSignature,keyCertSign"},
        {"extendedKeyUsage", "serverAuth,clientAuth,1.3.6.1.4.1.99999.3.1"},
        {"subjectAltName", "DNS:host.example.org,URI:http://example.org/"},
        {"issuerAltName", "email:ca@example.org"},
        {"certificatePolicies", "@pol1"},
        {"crlDistributionPoints", "URI:http://example.org/pki/ca.crl"},
        {"authorityInfoAccess", "OCSP;URI:http://ocsp.example.org/"},
        {"nsCertType", "client,server,objCA"},
        {"nsComment", "A comment"},
        {"policyConstraints", "requireExplicitPolicy:1"},
        {"subjectKeyIdentifier", "hash"},
        {"authorityKeyIdentifier", "keyid,issuer:always"},
    };
    // Two extensions are added as raw values after the named ones: the registered OID marked
    // critical, and a private key usage period.
    profile.raw = {{s_unknownNid, true, {0x04, 0x03, 'a', 'b', 'c'}},
                   {NID_private_key_usage_period, false, vesktest::UsagePeriodDer(-60, 3600)}};
    s_leaf = new Issued(vesktest::MakeCert(profile, s_ca));
  }
  static void TearDownTestSuite() {
    delete s_leaf;
    delete s_ca;
  }
  // Each test wraps the shared leaf anew, so a status set in one test does not carry over to the
  // next.
  VeskX509Certificate Cert() { return Unverified(s_leaf->get()); }

  static int s_unknownNid;
  static Issued* s_ca;
  static Issued* s_leaf;
};
int RichViewer::s_unknownNid = 0;
Issued* RichViewer::s_ca = nullptr;
Issued* RichViewer::s_leaf = nullptr;

TEST_F(RichViewer, EveryExtensionHasItsEntryInTheCertificatesOrder) {
  VeskX509Certificate cert = Cert();
  auto dlg = Open(&cert);
  const std::vector<int> ids = dlg->GetDetailIds();
  // After the eleven fixed entries come the fifteen extensions in the order they were added:
  // thirteen named ones, then the two raw ones. Entry 24 is therefore the registered OID.
  const std::vector<int> expected = {22101, 22102, 22103, 22104, 22105, 22106, 22107, 22108, 22109, 22110, 22111,
                                     22121, 22113, 22124, 22118, 22119, 22116, 22125, 22136, 22128, 22135,
                                     22123, 22114, 22112, 22137, 22115};
  EXPECT_EQ(ids, expected);
  auto* list = static_cast<TListBox*>(dlg->GetControl(Dlg::kDetailsList));
  EXPECT_EQ(list->GetString(11), "Basic Constraints");
  EXPECT_EQ(list->GetString(24), "Certificate unknow extension (1.3.6.1.4.1.99999.7.1)");
}

TEST_F(RichViewer, ExtensionValues) {
  VeskX509Certificate cert = Cert();
  // Each extension's text begins with its name, then its OID and whether it is critical, then a
  // blank line.
  const std::string critical = "[2.5.29.19 - Critical]\r\n\r\n";
  struct Row {
    int id;
    std::string text;
  };
  // Texts compared whole. The policy-constraints entry, 22123, shows only question marks.
  const Row exact[] = {
      {22121, "Basic Constraints:\r\n" + critical + "Subject Type: Certificate Authority\r\nPath length: 0\r\n"},
      {22113, "Key Usage:\r\n[2.5.29.15 - Non Critical]\r\n\r\n - Digital signature,\r\n - Certificate signature,\r\n"},
      {22124, "Extended Key Usage:\r\n[2.5.29.37 - Non Critical]\r\n\r\n"
              "Server authentication (1.3.6.1.5.5.7.3.1)\r\nClient authentication (1.3.6.1.5.5.7.3.2)\r\n"
              "Unknow key usage (1.3.6.1.4.1.99999.3.1):\r\n1.3.6.1.4.1.99999.3.1\r\n"},
      {22128, "Netscape - Certificate Type:\r\n[2.16.840.1.113730.1.1 - Non Critical]\r\n\r\n"
              "SSL client authentication\r\nSSL server authentication\r\n"
              "Certificates signature (for Objects signing)\r\n"},
      {22135, "Netscape - Comment:\r\n[2.16.840.1.113730.1.13 - Non Critical]\r\n\r\nA comment"},
      {22118, "Alternative Subject [2.5.29.17 - Non Critical]\r\n"
              "DNS (dNSDomain):\r\n   host.example.org\r\nInternet Address (URI):\r\n   http://example.org/\r\n"},
      // The issuer's entry shows the subject's names too, under its own identifier.
      {22119, "Alternative Issuer [2.5.29.18 - Non Critical]\r\n"
              "DNS (dNSDomain):\r\n   host.example.org\r\nInternet Address (URI):\r\n   http://example.org/\r\n"},
      {22125, "Certificates Revoked List (CRL):\r\n[2.5.29.31 - Non Critical]\r\n\r\n"
              "[1]-CRL distribution point - Distribution point name:\r\n"
              "   [1.1]-Full name: URL=http://example.org/pki/ca.crl\r\n"},
      {22136, "Certificate Authority Information:\r\n[1.3.6.1.5.5.7.1.1 - Non Critical]\r\n\r\n"
              "[1] - Access Information: Access Method = OCSP, Full name = URL=http://ocsp.example.org/\r\n          "},
      {22123, "??????"},
  };
  for (const Row& row : exact) EXPECT_EQ(ExtensionValue(cert, row.id), row.text) << row.id;

  // The policies text is long, so its parts are checked one by one: the header, the policy OID,
  // the CPS URL and both user notices.
  const std::string policies = ExtensionValue(cert, 22116);
  const char* policyParts[] = {
      "Certificate Policies:\r\n[2.5.29.32 - Non Critical]\r\n\r\n",
      "[1]-Policy = Policy Oid: 1.3.6.1.4.1.99999.1.1\r\n",
      "    [1.1]-Policy Qualifier = Policy Qualifier type: Policy Qualifier CPS\r\n        URL=http://example.org/cps\r\n",
      "    [1.2]-Policy Qualifier = Policy Qualifier type: Policy Qualifier User Notice\r\n        Notice:\r\n"
      "        Notice issuer: Acme Org\r\n        Notice number: 1, 2\r\n"
      "        Notice text: \r\n        One,\r\n         two. \r\n        Three  & \r\n         four\r\n",
      "    [1.3]-Policy Qualifier = Policy Qualifier type: Policy Qualifier User Notice\r\n        Empty Notice\r\n",
  };
  for (const char* part : policyParts) EXPECT_NE(policies.find(part), std::string::npos) << part << "\nin\n" << policies;

  const std::string authority = ExtensionValue(cert, 22112);
  // The authority key identifier entry starts with the key id, then names the issuing CA by
  // directory name and serial number.
  EXPECT_EQ(authority.rfind("Key Identifier:\r\n", 0), 0u) << authority;
  EXPECT_NE(authority.find("\r\nIssuer:\r\nDirectory Name:\r\n        CN=Rich CA\r\n        \r\nSerial number: 1"),
            std::string::npos)
      << authority;
  const std::string subjectKey = ExtensionValue(cert, 22114);
  EXPECT_EQ(subjectKey.size(), 20u * 2 + 10 + 2) << subjectKey;  // 20 bytes, a blank after every second, CR LF

  const std::string period = ExtensionValue(cert, 22115);
  // The private key usage period shows a From date and a To date, each marked GMT.
  EXPECT_NE(period.find("\r\n\r\nFrom:  "), std::string::npos) << period;
  EXPECT_NE(period.find(" (GMT)\r\n  To:  "), std::string::npos) << period;

  // The registered OID is the fourteenth extension, so its index is 13. Its entry is fixed pitch:
  // a header, then hex with a printable column.
  palisar::detail::DetailValue unknown = DetailValueText(cert, 22137, 13, kFormat);
  EXPECT_TRUE(unknown.fixedPitch);
  EXPECT_EQ(unknown.text.rfind("Certificate unknow extension:\r\n[1.3.6.1.4.1.99999.7.1 - Critical]\r\n\r\n", 0), 0u)
      << unknown.text;
  EXPECT_NE(unknown.text.find("\r\n\r\n0403616263 "), std::string::npos) << unknown.text;
  EXPECT_NE(unknown.text.find(" - ..abc"), std::string::npos) << unknown.text;
}

TEST_F(CertificateViewer, EntriesOfExtensionsTheCertificateLacks) {
  CertSpec profile;
  // The certificate carries one extension only, the issuer alternative name.
  profile.extensions = {{"issuerAltName", "email:ca@example.org"}};
  Issued bare = vesktest::MakeCert(profile);
  VeskX509Certificate cert = Unverified(bare.get());
  // For each of these ids an absent extension gives "Extension not found".
  for (int id : {22113, 22114, 22115, 22116, 22121, 22124, 22125, 22128, 22129, 22133, 22135, 22136}) {
    EXPECT_EQ(Value(cert, id, 0), "Extension not found") << id;
  }
  // Index 5 is past the certificate's single extension, so the unknown-extension id finds nothing
  // there.
  EXPECT_EQ(Value(cert, 22137, 5), "Extension not found");
  // These three ids give an empty text rather than "not found", and the next group gives question
  // marks.
  for (int id : {22112, 22118, 22119}) EXPECT_EQ(Value(cert, id, 0), "") << id;
  for (int id : {22117, 22120, 22122, 22123, 22126, 22127}) EXPECT_EQ(Value(cert, id, 0), "??????") << id;
}

TEST_F(RichViewer, AFullEntryTableStopsTheListWithAMessage) {
  VeskX509Certificate cert = Cert();
  TListBox list(nullptr, 1, 0, 0, 10, 10);
  // Room for 13 entries: the eleven fixed ones plus two of the leaf's fifteen extensions.
  palisar::detail::DetailEntries entries(13);
  palisar::detail::FillDetailList(list, cert, entries, nullptr);
  EXPECT_EQ(list.GetCount(), 13);
  EXPECT_EQ(entries.Count(), 13);
  // The table is full, so adding one more entry fails.
  EXPECT_FALSE(entries.Add(22101, -1));
  const auto boxes = m_app.Presenter().Boxes();
  // Filling stops with one box, whatever the number of extensions that did not fit.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Certificado details number\r\nexceeds limit.\r\nInternal error.");
  EXPECT_EQ(boxes[0].Caption, "Certificate Data");
}

TEST(CertificateViewerWrap, ANameIsBrokenOnceAtABlank) {
  const std::string indent(12, ' ');
  const std::string name = "Autoridade Certificadora Raiz Brasileira v10";  // 44 characters
  struct Row {
    std::string name;
    int available;
    std::string wrapped;
  };
  // With 6 pixels a character and 247 available, the break is looked for from 31 on.
  const Row rows[] = {
      {name, 264, name},
      {name, 247, "Autoridade Certificadora Raiz Brasileira\r\n" + indent + " v10"},
      {"Autoridade Certificadora Raiz BrasileiraXXXX", 247,
       "Autoridade Certificadora Raiz\r\n" + indent + " BrasileiraXXXX"},
      {"Autoridade-Certificadora-Raiz-Brasileira-v10", 247,
       "Autoridade-Certificadora-Raiz-B\r\n" + indent + "rasileira-v10"},
  };
  for (const Row& row : rows) {
    // The width passed is the name's full pixel width at 6 pixels a character.
    const int width = static_cast<int>(row.name.size()) * 6;
    EXPECT_EQ(palisar::detail::WrapName(row.name, row.available, width, 6, indent), row.wrapped) << row.name;
  }
}

TEST_F(CertificateViewer, GeneralTextNamesAndDates) {
  // The General edit is 318 pixels wide; the headless bold font is 6 pixels a
  // character, so after the indent 247 pixels (41 characters) take a name.
  const std::string wide = "Autoridade Certificadora Raiz Brasileira v10";
  Issued root = vesktest::MakeCert(vesktest::CaSpec(wide));
  CertSpec noName;
  noName.subject = {{"C", "BR"}};
  Issued leaf = vesktest::MakeCert(vesktest::LeafSpec("leaf.example.org"), &root);
  Issued anonymous = vesktest::MakeCert(noName, &root);

  VeskX509Certificate cert = Unverified(leaf.get());
  auto dlg = Open(&cert);
  const std::string from = cert.getNotBefore()->getDate(kFormat);
  const std::string to = cert.getNotAfter()->getDate(kFormat);
  // The issuer's name is wrapped as in WrapName's 247-pixel row: " v10" goes to a second, indented
  // line.
  EXPECT_EQ(Caption(*dlg, Dlg::kGeneralText),
            "\r\n        Issued to: \r\n\r\n            leaf.example.org"
            "\r\n\r\n        Issuer: \r\n\r\n            Autoridade Certificadora Raiz Brasileira\r\n             v10"
            "\r\n\r\n        Valid: \r\n\r\n               From\t:  " + from +
                " \r\n                 To\t:  " + to + " ");
  EXPECT_EQ(dlg->GetControl(Dlg::kGeneralText)->GetWindowFont()->GetFaceName(), "Arial");

  VeskX509Certificate unnamed = Unverified(anonymous.get());
  auto second = Open(&unnamed);
  // A subject without a common name shows "Subject not found" in place of a name.
  EXPECT_NE(Caption(*second, Dlg::kGeneralText).find("Issued to: \r\n\r\n                    Subject not found...\n\r\n"),
            std::string::npos);
}

// A stored root and intermediate above a leaf: the verified path of three.
class PathViewer : public CertificateViewer {
 protected:
  PathViewer()
      : m_root(vesktest::MakeCert(vesktest::CaSpec("Root"))),
        m_inter(vesktest::MakeCert(vesktest::CaSpec("Inter"), &m_root)),
        m_leaf(vesktest::MakeCert(vesktest::LeafSpec("leaf.example.org"), &m_inter)) {
    // Root and intermediate are stored in the trusted and intermediate files before each test; the
    // leaf is not stored.
    vesktest::WritePemCerts(Trusted(), {m_root.get()});
    vesktest::WritePemCerts(Intermediates(), {m_inter.get()});
  }
  Issued m_root, m_inter, m_leaf;
};

TEST_F(PathViewer, TreeShowsThePathFromTheRootDownAndShowWorksAboveTheCertificate) {
  VeskX509Certificate cert = Unverified(m_leaf.get());
  auto dlg = Open(&cert, "Server");
  auto* tree = static_cast<TTreeWindow*>(dlg->GetControl(Dlg::kPathTree));
  auto* show = dlg->GetControl(Dlg::kShowCertificate);
  EXPECT_EQ(Caption(*dlg, Dlg::kStatusText), "    This certificate is valid");
  EXPECT_EQ(dlg->GetControl(Dlg::kStatusText)->GetWindowFont()->GetWeight(), TFont::FW_BOLD);

  // Each level of the tree has one child, from the root down to the leaf. The item data counts
  // steps up from the leaf: 2 for the root, 1 for the intermediate, 0 for the leaf.
  std::vector<TTreeNode> top = tree->GetRoot().GetChildren();
  ASSERT_EQ(top.size(), 1u);
  const TTreeNode root = top[0];
  ASSERT_EQ(root.GetChildren().size(), 1u);
  const TTreeNode inter = root.GetChildren()[0];
  ASSERT_EQ(inter.GetChildren().size(), 1u);
  const TTreeNode leaf = inter.GetChildren()[0];
  EXPECT_EQ(root.GetText(), "Root");
  EXPECT_EQ(inter.GetText(), "Inter");
  EXPECT_EQ(leaf.GetText(), "leaf.example.org");
  EXPECT_EQ(root.GetItemData(), 2);
  EXPECT_EQ(inter.GetItemData(), 1);
  EXPECT_EQ(leaf.GetItemData(), 0);
  EXPECT_TRUE(root.IsExpanded() && inter.IsExpanded() && leaf.IsExpanded());
  // The leaf, the certificate being viewed, is selected at first.
  EXPECT_EQ(tree->GetSelection().GetHTreeItem(), leaf.GetHTreeItem());

  ASSERT_TRUE(dlg->SelectTab(Dlg::kTabs, 2));
  // Switching to the path tab puts the focus on the tree.
  EXPECT_EQ(GetFocus(), tree->GetHandle());
  // Show is disabled while the viewed certificate is selected and enabled for any certificate
  // above it.
  EXPECT_FALSE(show->IsWindowEnabled());
  const std::pair<TTreeNode, bool> selections[] = {{inter, true}, {root, true}, {leaf, false}};
  for (const auto& [node, enabled] : selections) {
    ASSERT_TRUE(dlg->SelectTreeNode(Dlg::kPathTree, node.GetHTreeItem()));
    EXPECT_EQ(show->IsWindowEnabled(), enabled) << node.GetText();
  }

  // The nested viewer: the intermediate, 10 pixels right of and below this one, with
  // this one's title, its own verdict and a path of two.
  ASSERT_TRUE(dlg->SelectTreeNode(Dlg::kPathTree, inter.GetHTreeItem()));
  const TRect here = dlg->GetWindowRect();
  bool operated = false;
  m_app.Presenter().OperateDialog([&](TDialog& d) {
    operated = true;
    auto& nested = dynamic_cast<Dlg&>(d);
    EXPECT_EQ(nested.GetCaption(), "Server");
    // The nested viewer opens 10 pixels right of and below this one, with the caption passed to
    // this viewer.
    EXPECT_EQ(nested.GetWindowRect().TopLeft(), TPoint(here.left + 10, here.top + 10));
    EXPECT_EQ(nested.GetCertificate()->getSubjectCN(), "Inter");
    EXPECT_EQ(Caption(nested, Dlg::kStatusText), "    This certificate is valid");
    auto* nestedTree = static_cast<TTreeWindow*>(nested.GetControl(Dlg::kPathTree));
    // The nested viewer's path has two nodes, intermediate and root, with its own certificate
    // selected.
    EXPECT_EQ(nestedTree->GetCount(), 2);
    EXPECT_EQ(nestedTree->GetSelection().GetText(), "Inter");
    d.Click(IDOK);
  });
  // Click returns after the nested modal viewer has closed; the outer viewer is still created
  // afterwards.
  ASSERT_TRUE(dlg->Click(Dlg::kShowCertificate));
  EXPECT_TRUE(operated);
  const auto dialogs = m_app.Presenter().Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].Answer, IDOK);
  EXPECT_TRUE(dlg->IsCreated());
}

TEST_F(PathViewer, VerdictIsTheCallersWhenItGaveOneElseTheFreshVerification) {
  struct Row {
    int given;
    std::string shown;
  };
  const Row rows[] = {
      {52, "    This certificate is valid"},  // not verified: the viewer's own verification decides
      {51, "    Common name mismatch"},       // a handshake's verdict stays
      {10, "    Certificate has expired"},
  };
  for (const Row& row : rows) {
    VeskX509Certificate cert = Unverified(m_leaf.get());
    // The status is set before the viewer opens. In these rows, 51 and 10 are shown as given,
    // while 52 is replaced by the viewer's own verification.
    cert.status = row.given;
    auto dlg = Open(&cert);
    EXPECT_EQ(Caption(*dlg, Dlg::kStatusText), row.shown) << row.given;
    // Every row leaves a path chain set on the certificate.
    EXPECT_NE(cert.getCertPathChain(), nullptr);
  }
  // Without a stored authority above it, a certificate's path is itself alone.
  Issued stranger = vesktest::MakeCert(vesktest::LeafSpec("stranger"));
  VeskX509Certificate cert = Unverified(stranger.get());
  auto dlg = Open(&cert);
  auto* tree = static_cast<TTreeWindow*>(dlg->GetControl(Dlg::kPathTree));
  // With no stored issuer, the tree holds only the certificate itself, with item data 0.
  ASSERT_EQ(tree->GetCount(), 1);
  EXPECT_EQ(tree->GetSelection().GetText(), "stranger");
  EXPECT_EQ(tree->GetSelection().GetItemData(), 0);
}

TEST_F(PathViewer, EachTabShowsAndEnablesItsOwnControlsOnly) {
  VeskX509Certificate cert = Unverified(m_leaf.get());
  auto dlg = Open(&cert);
  const std::vector<int> pages[] = {
      {Dlg::kGeneralGroup, Dlg::kGeneralText},
      {Dlg::kDetailsGroup, Dlg::kDetailsList, Dlg::kDetailsValue},
      {Dlg::kPathGroup, Dlg::kPathTree, Dlg::kStatusGroup, Dlg::kStatusText},
  };
  // Three tabs: General, Details and Certification Path, in that order.
  auto* tabs = static_cast<TNoteTab*>(dlg->GetControl(Dlg::kTabs));
  ASSERT_EQ(tabs->GetCount(), 3);
  EXPECT_EQ(tabs->GetLabel(0), "General");
  EXPECT_EQ(tabs->GetLabel(1), "Details");
  EXPECT_EQ(tabs->GetLabel(2), "Certification Path");
  // Tabs are visited 2, 1, 0 and back to 2, so switching is checked in both directions.
  for (int tab : {2, 1, 0, 2}) {
    ASSERT_TRUE(dlg->SelectTab(Dlg::kTabs, tab));
    for (int page = 0; page < 3; ++page) {
      for (int id : pages[page]) {
        TControl* c = dlg->GetControl(id);
        // A control is both visible and enabled only while its own page's tab is selected.
        EXPECT_EQ(c->IsWindowVisible(), page == tab) << "tab " << tab << " control " << id;
        EXPECT_EQ(c->IsWindowEnabled(), page == tab) << "tab " << tab << " control " << id;
      }
    }
    // The Show button belongs to the path tab, while OK stays visible on every tab.
    EXPECT_EQ(dlg->GetControl(Dlg::kShowCertificate)->IsWindowVisible(), tab == 2);
    EXPECT_TRUE(dlg->GetControl(IDOK)->IsWindowVisible());
  }
}

TEST_F(PathViewer, OkClosesAndHelpTellsWhenTheHelpFileIsMissing) {
  VeskX509Certificate cert = Unverified(m_leaf.get());
  // The viewer is run modally with Execute, so its steps are queued as an answer before it opens.
  Dlg dlg(nullptr, &m_security, kFormat, nullptr, nullptr, &cert);
  m_app.Presenter().OperateDialog([](TDialog& d) {
    // Help reports the missing help file in a box and returns, and OK then closes the viewer.
    EXPECT_TRUE(d.Click(Dlg::kHelp));
    d.Click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  const auto boxes = m_app.Presenter().Boxes();
  // Exactly one box is shown, the help error, with its own caption.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Help file (Lexidor.chm) not found");
  EXPECT_EQ(boxes[0].Caption, "Help - Error");
}

}  // namespace
