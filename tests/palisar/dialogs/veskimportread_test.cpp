// SPDX-License-Identifier: Apache-2.0
// Reading the files offered for import: every kind, its results, its errors and its flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors_p.h"
#include "palisar/dialogs/veskimportcert.h"
#include "palisar/line/vesksecurityexception.h"
#include "tests/palisar/dialogs/importfixture.h"

namespace {

namespace crypto = palisar::crypto;
using vesktest::CrlPtr;

// Not a code the reading returns. A row carrying it only checks that ReadFile gave some nonzero
// result; the damaged-block row uses it because it leaves the exact code open.
constexpr unsigned long kAnyError = 0xFFFFFFFFUL;
// Compared exactly against ReadFile's return, and a mismatch is printed through
// crypto::ErrorString. In the table, kNoStartLine is expected both for an empty PEM file and for a
// file that is neither DER nor PEM. kBadFileType is expected for an extension the chosen template
// does not read.
constexpr unsigned long kNoStartLine = 0x0906D06C;
constexpr unsigned long kBadFileType = 0x0B06F064;
constexpr unsigned long kWrongPassword = 0x23076071;  // PKCS12, PKCS12_parse, mac verify failure
constexpr unsigned long kMissingFile = 0x02001002;    // system, fopen, ENOENT
// Expected as written for the PKCS#7 file that holds enveloped rather than signed data.
constexpr unsigned long kNotSignedData = 114;

// The BEGIN and END lines are well formed but the body holds characters outside base64. The
// framing is therefore found, but its contents cannot be decoded.
const char kDamagedBlock[] = "-----BEGIN CERTIFICATE-----\nMIIB!!!not base64\n-----END CERTIFICATE-----\n";

// One row of the table in EveryKindOfFile: which file to read, under which template and password,
// the box answers queued beforehand, and what the dialog must report afterwards. certs, crls and
// the IsCrlFile flag are checked only when code is 0.
struct ReadCase {
  const char* name;
  std::string file;  // made by the fixture
  int templateId;
  const char* password;
  // Each answer is used by one revocation-list question. An answer left over fails the Unanswered
  // check at the end of the row.
  std::vector<int> answers;  // to the revocation-list questions, in order
  unsigned long code;        // kAnyError: any failure
  std::vector<X509*> certs;  // expected, in order (compared by content)
  // Also decides the IsCrlFile expectation, which is true exactly when crls is above 0.
  int crls;                  // lists kept
  // Independent of code: declining every list still returns 0 but leaves this false.
  bool readSucceeded;
};

class ImportRead : public vesktest::ImportFixture, public ::testing::Test {
 protected:
  // Two lists are built for every test. m_crlA is issued by m_root and revokes serial 0x05; m_crlB
  // is issued by m_intermediate and revokes nothing. The other MakeCrl arguments are passed as
  // they stand.
  ImportRead()
      : m_crlA(vesktest::MakeCrl(m_root, -60, 3600, {{0x05}})), m_crlB(vesktest::MakeCrl(m_intermediate, -30, 7200)) {}

  // Reads path as the dialog's Import does, answering the questions with answers.
  unsigned long Read(VeskImportCertificates& dialog, const std::string& path, const char* password,
                     const std::vector<int>& answers) {
    // The answers must be queued before ReadFile runs, since the list questions are asked while
    // the file is being read.
    for (int answer : answers) m_app.Presenter().AnswerBox(answer);
    // File and password are set on the dialog first, as its Import would do, and ReadFile takes
    // both from there. The value returned is the dialog's result code.
    dialog.SetFile(path.c_str());
    dialog.SetPassword(password);
    return dialog.ReadFile();
  }

  // The vector holds the stack's own pointers, not copies, so it is only good while the dialog
  // that returned the stack keeps it.
  static std::vector<X509*> List(STACK_OF(X509)* stack) {
    std::vector<X509*> out;
    for (int i = 0; i < sk_X509_num(stack); ++i) out.push_back(sk_X509_value(stack, i));
    return out;
  }

  CrlPtr m_crlA, m_crlB;
};

// Every file is written first. Each is then read through a fresh dialog, so no flag or list passes
// from one row to the next.
TEST_F(ImportRead, EveryKindOfFile) {
  using vesktest::WriteText;
  X509* root = m_root.get();
  X509* inter = m_intermediate.get();
  X509* server = m_server.get();
  X509* user = m_user.get();
  vesktest::WritePemCerts(File("three.pem"), {root, inter, server});
  // The same three blocks with plain text after the last one; the row expects the text to be
  // ignored rather than to fail the reading.
  WriteText(File("trailing.pem"), vesktest::ReadText(File("three.pem")) + "\nsome text after the blocks\n");
  // A damaged block with more after it (one ending the file would end the reading like its end).
  WriteText(File("damaged.pem"),
            vesktest::ReadText(File("three.pem")) + kDamagedBlock + vesktest::ReadText(File("three.pem")));
  WriteText(File("empty.pem"), "");
  vesktest::WriteDerCert(File("server.cer"), server);
  vesktest::WritePemCerts(File("two.crt"), {inter, server});
  WriteText(File("junk.cer"), "neither DER nor PEM");
  {
    // What the export writes for a .cer file: a trusted-certificate PEM block.
    crypto::BioPtr bio{::BIO_new_file(File("exported.cer").c_str(), "w")};
    // PEM_write_bio_X509_AUX writes the TRUSTED CERTIFICATE form rather than a plain CERTIFICATE
    // block. The enclosing scope ends the BIO before the file is read.
    ASSERT_TRUE(bio && ::PEM_write_bio_X509_AUX(bio.get(), server) == 1);
  }
  // user.p12 carries root and intermediate beside the key's certificate. older.pfx carries only
  // the intermediate and is written with WritePkcs12's last flag set, for the "older systems" row.
  vesktest::WritePkcs12(File("user.p12"), m_user.key.get(), user, {root, inter}, "secret");
  vesktest::WritePkcs12(File("older.pfx"), m_user.key.get(), user, {inter}, "secret", true);
  vesktest::WritePkcs7Certs(File("chain.p7b"), {inter, root});
  // rsaBits is set on a leaf profile to make the recipient certificate for the enveloped-data
  // file.
  vesktest::Issued rsa = vesktest::MakeCert([] {
    vesktest::CertSpec profile = vesktest::LeafSpec("recipient");
    profile.rsaBits = 2048;
    return profile;
  }());
  vesktest::WritePkcs7Enveloped(File("sealed.p7b"), rsa.get());
  // two.crl and pem.crl hold both lists, in DER and PEM respectively. b.pem is only a source of
  // PEM text for mixed.crl.
  vesktest::WriteDerCrls(File("two.crl"), {m_crlA.get(), m_crlB.get()});
  vesktest::WritePemCrls(File("pem.crl"), {m_crlA.get(), m_crlB.get()});
  vesktest::WritePemCrls(File("b.pem"), {m_crlB.get()});
  vesktest::WriteDerCrls(File("mixed.crl"), {m_crlA.get()});
  // The DER file is read back and rewritten with b.pem's text and two blank lines appended, so one
  // file holds a DER list followed by a PEM one.
  WriteText(File("mixed.crl"), vesktest::ReadText(File("mixed.crl")) + vesktest::ReadText(File("b.pem")) + "\n\n");
  WriteText(File("notes.txt"), "text");

  const int kImport = VeskImportCertificates::kImportTemplate;
  const int kA3 = VeskImportCertificates::kA3Template;
  // Rows are grouped by outcome. Certificates are expected in file order, except that a PKCS#12
  // key's certificate comes first (user, then root, then inter). For two.crl the answers go to the
  // lists in turn: IDOK then IDCANCEL keeps one, giving crls 1. Declining both still returns 0 but
  // leaves readSucceeded false. The A3 template reads PKCS#12 only, so three.pem under it gives
  // kBadFileType.
  const ReadCase cases[] = {
      // Read whole.
      {"PEM with three certificates", File("three.pem"), kImport, "", {}, 0, {root, inter, server}, 0, true},
      {"PEM with text after the blocks", File("trailing.pem"), kImport, "", {}, 0, {root, inter, server}, 0, true},
      {"DER certificate", File("server.cer"), kImport, "", {}, 0, {server}, 0, true},
      {"PEM certificates in a .crt", File("two.crt"), kImport, "", {}, 0, {inter, server}, 0, true},
      {"trusted-certificate PEM in a .cer", File("exported.cer"), kImport, "", {}, 0, {server}, 0, true},
      {"PKCS#12, key's certificate first", File("user.p12"), kImport, "secret", {}, 0, {user, root, inter}, 0, true},
      {"PKCS#12 as older systems export it", File("older.pfx"), kImport, "secret", {}, 0, {user, inter}, 0, true},
      {"PKCS#12 in the removable-media form", File("user.p12"), kA3, "secret", {}, 0, {user, root, inter}, 0, true},
      {"PKCS#7 signed-data", File("chain.p7b"), kImport, "", {}, 0, {inter, root}, 0, true},
      {"DER lists, one declined", File("two.crl"), kImport, "", {IDOK, IDCANCEL}, 0, {}, 1, true},
      {"PEM lists, both kept", File("pem.crl"), kImport, "", {IDOK, IDOK}, 0, {}, 2, true},
      {"a DER list, then a PEM one and blank lines", File("mixed.crl"), kImport, "", {IDOK, IDOK}, 0, {}, 2, true},
      // Read, but nothing to import.
      {"every list declined", File("two.crl"), kImport, "", {IDCANCEL, IDCANCEL}, 0, {}, 0, false},
      // Refused.
      {"damaged block after good ones", File("damaged.pem"), kImport, "", {}, kAnyError, {}, 0, false},
      {"empty PEM file", File("empty.pem"), kImport, "", {}, kNoStartLine, {}, 0, false},
      {"neither DER nor PEM", File("junk.cer"), kImport, "", {}, kNoStartLine, {}, 0, false},
      {"PKCS#12 with a wrong password", File("user.p12"), kImport, "wrong", {}, kWrongPassword, {}, 0, false},
      {"PKCS#7 enveloped-data", File("sealed.p7b"), kImport, "", {}, kNotSignedData, {}, 0, false},
      {"unknown extension", File("notes.txt"), kImport, "", {}, kBadFileType, {}, 0, false},
      {"PEM in the removable-media form", File("three.pem"), kA3, "", {}, kBadFileType, {}, 0, false},
      {"missing file", File("absent.pem"), kImport, "", {}, kMissingFile, {}, 0, false},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The template id chosen here decides which extensions the dialog reads.
    VeskImportCertificates dialog(nullptr, &m_security, VeskDate::Brazilian, c.templateId);
    const unsigned long code = Read(dialog, c.file, c.password, c.answers);
    if (c.code == kAnyError) {
      EXPECT_NE(code, 0u);
    } else {
      EXPECT_EQ(code, c.code) << crypto::ErrorString(code);
    }
    // Must mirror ReadFile's return in every row, failures included.
    EXPECT_EQ(dialog.GetLastResult(), code);
    EXPECT_EQ(dialog.IsReadSucceeded(), c.readSucceeded);
    // The lists are compared only after a success; in the failing rows they are not checked here.
    if (c.code == 0) {
      const std::vector<X509*> read = List(dialog.GetCertificates());
      ASSERT_EQ(read.size(), c.certs.size());
      for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(::X509_cmp(read[i], c.certs[i]), 0) << "certificate " << i;
      EXPECT_EQ(sk_X509_CRL_num(dialog.GetCrls()), c.crls);
      EXPECT_EQ(dialog.IsCrlFile(), c.crls > 0);
    }
    // A leftover answer means the dialog asked fewer questions than the row expects. ClearRecords
    // then empties the presenter's records so the next row starts clean.
    EXPECT_TRUE(m_app.Presenter().Unanswered().empty());
    m_app.Presenter().ClearRecords();
  }
}

// One dialog reads three times, to show that each ReadFile starts again from what the file holds
// rather than from the previous reading.
TEST_F(ImportRead, PkcsTwelveKeepsTheKeyAndNamesIt) {
  vesktest::WritePkcs12(File("user.pfx"), m_user.key.get(), m_user.get(), {m_root.get()}, "secret");
  // No key and no chain, so reading this file yields exactly one certificate and no key.
  vesktest::WritePkcs12(File("nokey.pfx"), nullptr, m_user.get(), {}, "secret");
  VeskImportCertificates dialog(nullptr, &m_security, VeskDate::Brazilian);
  ASSERT_EQ(Read(dialog, File("user.pfx"), "secret", {}), 0u);
  EXPECT_TRUE(dialog.IsPkcs12());
  EXPECT_TRUE(dialog.HasKey());
  EXPECT_EQ(::EVP_PKEY_eq(dialog.GetKey(), m_user.key.get()), 1);
  // The number is X509_issuer_and_serial_hash of the key's certificate masked with 0xFFFFFFFF, so
  // only its low 32 bits count where unsigned long is wider.
  EXPECT_EQ(dialog.GetKeyNameNumber(), ::X509_issuer_and_serial_hash(m_user.get()) & 0xFFFFFFFFUL);
  // The extension is the text after the last dot, without the dot.
  EXPECT_EQ(dialog.GetExtension(), "pfx");

  // The key handed over is the caller's; the dialog no longer holds it.
  crypto::EvpPkeyPtr taken(dialog.TakeKey());
  EXPECT_NE(taken, nullptr);
  EXPECT_EQ(dialog.GetKey(), nullptr);

  // A second reading starts from nothing.
  ASSERT_EQ(Read(dialog, File("nokey.pfx"), "secret", {}), 0u);
  EXPECT_TRUE(dialog.IsPkcs12());
  EXPECT_FALSE(dialog.HasKey());
  EXPECT_EQ(dialog.GetKeyNameNumber(), 0u);
  EXPECT_EQ(sk_X509_num(dialog.GetCertificates()), 1);

  // A later failure clears the flags of the earlier success.
  EXPECT_NE(Read(dialog, File("user.pfx"), "wrong", {}), 0u);
  EXPECT_FALSE(dialog.IsPkcs12());
  EXPECT_FALSE(dialog.IsReadSucceeded());
  EXPECT_EQ(sk_X509_num(dialog.GetCertificates()), 0);
}

TEST_F(ImportRead, RevocationListIsOfferedWithIssuerAndDates) {
  // The list sits in a subfolder so that GetCrlFileName can be seen to keep only the last path
  // component.
  vesktest::WriteDerCrls(File("sub/root.crl"), {m_crlA.get()});
  VeskImportCertificates dialog(nullptr, &m_security, VeskDate::Brazilian);
  ASSERT_EQ(Read(dialog, File("sub/root.crl"), "", {IDOK}), 0u);
  EXPECT_EQ(dialog.GetCrlFileName(), "root.crl");

  const auto boxes = m_app.Presenter().Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Caption, "Certificates importing");
  // Type is masked because other style bits may be set; only the OK/Cancel buttons are required.
  EXPECT_EQ(boxes[0].Type & MB_OKCANCEL, static_cast<UINT>(MB_OKCANCEL));
  // The issuer's entries from the last to the first, then the validity in the dialog's format.
  const std::string date = R"(\d\d/\d\d/\d{4} - \d\d:\d\d:\d\d h)";
  // regex_match must cover the whole text, so nothing may precede the issuer's entries or follow
  // the question.
  const std::regex expected("Import Root\r\nVesk Test\r\nBR\r\nValid: \r\n\tFrom: " + date +
                            "\\(GMT\\)\r\n\t  To: " + date +
                            "\\(GMT\\)\r\n\nCertificates Revoked List\\(CRL\\) being imported\\. Are you sure \\?");
  EXPECT_TRUE(std::regex_match(boxes[0].Text, expected)) << boxes[0].Text;
}

TEST_F(ImportRead, BackslashesInTheNameAreFolders) {
  vesktest::WriteDerCrls(File("win/root.crl"), {m_crlA.get()});
  // Every separator in the name is turned into a backslash. Read returning 0 shows the file is
  // still found, and the expected name shows the folders are split off as they are for slashes.
  std::string name = File("win/root.crl");
  std::replace(name.begin(), name.end(), '/', '\\');
  VeskImportCertificates dialog(nullptr, &m_security, VeskDate::Brazilian);
  ASSERT_EQ(Read(dialog, name, "", {IDOK}), 0u);
  EXPECT_EQ(dialog.GetCrlFileName(), "root.crl");
}

TEST_F(ImportRead, StaleQueueIsNotBlamedOnTheReading) {
  vesktest::WritePemCerts(File("one.pem"), {m_root.get()});
  // An error is left on the OpenSSL queue before reading. The successful read must still return 0
  // and leave the queue empty, so the stale entry is neither reported as the reading's result nor
  // left behind.
  crypto::PushOwnError("test", __LINE__);
  VeskImportCertificates dialog(nullptr, &m_security, VeskDate::Brazilian);
  EXPECT_EQ(Read(dialog, File("one.pem"), "", {}), 0u);
  EXPECT_EQ(crypto::PeekFirstError(), 0u);
}

TEST_F(ImportRead, ExtensionsAreTakenAfterTheLastDotAndComparedExactly) {
  // Each row gives a file name, the extension taken from it, and whether the normal and A3 forms
  // accept it. "a.b/c.pem" shows a dot in a folder is ignored, and "dot." gives an empty
  // extension. Uppercase P12 and CER are refused by both forms, and crl and spc are refused by the
  // A3 form.
  const struct {
    const char* file;
    const char* extension;
    bool accepted;
    bool acceptedA3;
  } rows[] = {
      {"a.b/c.pem", "pem", true, false}, {"c.P12", "P12", false, false}, {"c.CER", "CER", false, false},
      {"c.p12", "p12", true, true},      {"c.pfx", "pfx", true, true},   {"noext", "", false, false},
      {"dot.", "", false, false},        {"c.crl", "crl", true, false},  {"c.spc", "spc", true, false},
  };
  // Both dialogs are reused across rows: SetFile alone updates the extension and its acceptance,
  // without reading anything.
  VeskImportCertificates import(nullptr, &m_security, VeskDate::Brazilian);
  VeskImportCertificates a3(nullptr, &m_security, VeskDate::Brazilian, VeskImportCertificates::kA3Template);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    import.SetFile(row.file);
    a3.SetFile(row.file);
    EXPECT_EQ(import.GetExtension(), row.extension);
    EXPECT_EQ(import.IsExtensionAccepted(), row.accepted);
    EXPECT_EQ(a3.IsExtensionAccepted(), row.acceptedA3);
  }
  // Capitals name no kind the reading knows.
  vesktest::WritePemCerts(File("upper.CER"), {m_root.get()});
  import.SetFile(File("upper.CER").c_str());
  // ReadFile itself refuses upper.CER with kBadFileType, although its contents are a valid PEM
  // certificate.
  EXPECT_EQ(import.ReadFile(), kBadFileType);
}

TEST_F(ImportRead, RefusesToExistWithoutSecurity) {
  VeskUseSecurity uninitialised(false, false);
  // Construction throws VeskSecurityException both for a null context and for one built with
  // (false, false). A usable context is consulted, as the rising CallCount shows.
  EXPECT_THROW(VeskImportCertificates(nullptr, nullptr, VeskDate::Brazilian), VeskSecurityException);
  EXPECT_THROW(VeskImportCertificates(nullptr, &uninitialised, VeskDate::Brazilian), VeskSecurityException);
  const int before = m_security.CallCount();
  VeskImportCertificates dialog(nullptr, &m_security, VeskDate::USEnglish);
  EXPECT_GT(m_security.CallCount(), before);
  EXPECT_STREQ(dialog.GetClassNameA(), "VeskImportCertificates");
}

}  // namespace
