// SPDX-License-Identifier: Apache-2.0
// The certificate administration's import as a user runs it, and its revocation-list database file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors_p.h"
#include "palisar/dialogs/roraredavuz.h"
#include "palisar/dialogs/veskcertimportkey.h"
#include "palisar/dialogs/veskimportcert.h"
#include "palisar/store/veskx509util.h"
#include "tests/palisar/dialogs/adminfixture.h"

namespace {

namespace crypto = palisar::crypto;
using Dlg = RoraRedaVuzinDlg;

// Unlike the export fixture, this one stores nothing up front, so a list that receives nothing
// shows its "Certificate not found" placeholder.
class AdminImport : public vesktest::AdminFixture, public ::testing::Test {
 protected:
  // Queues the import dialog's user: the file, its password when given, Import.
  void ChooseFile(const std::string& path, const std::string& password = "") {
    // The file name and password are captured by value because the queued answer runs only when
    // the import dialog opens.
    m_app.Presenter().OperateDialog([path, password](TDialog& d) {
      d.SetText(VeskImportCertificates::kFileNameEdit, path);
      // A password is typed only when one is given; the PKCS#12 files need one, while the PEM, DER
      // and CRL files do not.
      if (!password.empty()) d.Type(VeskImportCertificates::kPasswordEdit, password);
      d.Click(VeskImportCertificates::kImportButton);
    });
  }

  // Clicks Import with the users of the dialogs it opens queued by queue.
  void Import(Dlg& d, const std::function<void()>& queue) {
    // Answers are queued before the click because the dialogs the click opens take their answers
    // from the queue while the click is still running.
    queue();
    d.Click(Dlg::kImportButton);
  }

  // The certificates stored in a category, by subject common name.
  std::vector<std::string> Stored(int folderId) {
    // The store is read through a fresh utility object on the fixture's security context, not
    // through the dialog's lists, so these checks see what reached the files.
    VeskX509Util util(nullptr, &m_security);
    // The stack is created empty and passed by address to the loader, which fills it from the
    // category's file.
    STACK_OF(X509)* list = sk_X509_new_null();
    util.LoadCertificatesStack(folderId, &list, nullptr, nullptr);
    // Errors that loading leaves queued, for example from a category that was never written, are
    // cleared so that they do not reach later checks.
    crypto::ClearErrors();
    std::vector<std::string> names = Subjects(list);
    // Each loaded certificate is freed along with the stack once its subject names have been
    // copied out.
    sk_X509_pop_free(list, ::X509_free);
    return names;
  }
};

TEST_F(AdminImport, PemChainGoesToThreeListsAndTwiceIsRefused) {
  vesktest::WritePemCerts(File("chain.pem"), {m_root.get(), m_intermediate.get(), m_server.get()});
  RunAdmin([&](Dlg& d) {
    Import(d, [&] { ChooseFile(File("chain.pem")); });
    // Root, intermediate and server are each sorted into their own list; the personal list gets
    // nothing and keeps its placeholder.
    EXPECT_EQ(Names(d, Dlg::kTrustedTab), std::vector<std::string>{"Import Root"});
    EXPECT_EQ(Names(d, Dlg::kIntermediateTab), std::vector<std::string>{"Import Intermediate"});
    EXPECT_EQ(Names(d, Dlg::kOtherTab), std::vector<std::string>{"server.example"});
    EXPECT_EQ(Names(d, Dlg::kPersonalTab), std::vector<std::string>{"Certificate not found"});
    // The tab of the last certificate stored, shown.
    EXPECT_EQ(d.GetCurrentTab(), Dlg::kOtherTab);
    // Only the current tab's list view is visible.
    EXPECT_TRUE(View(d, Dlg::kOtherTab).IsWindowVisible());
    EXPECT_FALSE(View(d, Dlg::kPersonalTab).IsWindowVisible());
    // GetAllCAs returns the two authorities in the order they were stored: root first, then
    // intermediate.
    EXPECT_EQ(Subjects(d.GetAllCAs()), (std::vector<std::string>{"Import Root", "Import Intermediate"}));
    // Records are cleared so that BoxTexts below holds only the second import's messages.
    m_app.Presenter().ClearRecords();
    Import(d, [&] { ChooseFile(File("chain.pem")); });
  });
  // Builds the refusal text for a certificate that is already stored, with its common name on the
  // first line of the box.
  auto already = [](const std::string& cn) {
    return "Certificates Admin|" + cn + "\nCertificate is already stored.\r\nRemove it before importing again";
  };
  // One refusal per certificate, in file order, followed by a summary that nothing was imported.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{already("Import Root"), already("Import Intermediate"),
                                                  already("server.example"),
                                                  "Certificates Admin|No certificate was imported"}));
  // Each category still holds exactly one certificate: the refused second import added no
  // duplicates.
  EXPECT_EQ(Stored(VeskX509Util::kTrustedCAs), std::vector<std::string>{"Import Root"});
  EXPECT_EQ(Stored(VeskX509Util::kIntermediateCAs), std::vector<std::string>{"Import Intermediate"});
  EXPECT_EQ(Stored(VeskX509Util::kOther), std::vector<std::string>{"server.example"});
  EXPECT_TRUE(m_app.Presenter().Unanswered().empty());
}

TEST_F(AdminImport, ReportsTheTotal) {
  vesktest::WritePemCerts(File("chain.pem"), {m_root.get(), m_intermediate.get(), m_server.get()});
  vesktest::WriteDerCert(File("one.cer"), m_user.get());
  RunAdmin([&](Dlg& d) {
    Import(d, [&] { ChooseFile(File("chain.pem")); });
    Import(d, [&] { ChooseFile(File("one.cer")); });
  });
  // The count shapes the summary: three certificates give a box with the "Certificates importing"
  // caption, while one gives "1(one)" under the admin caption.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Certificates importing|3 certificados were imported\n",
                                                  "Certificates Admin|1(one) certificate was imported"}));
}

TEST_F(AdminImport, AListThatCannotBeSavedIsNotCountedAsImported) {
  vesktest::WritePemCerts(File("chain.pem"), {m_root.get(), m_intermediate.get(), m_server.get()});
  // A folder in the other list's file place: that list cannot be written.
  std::filesystem::create_directories(Other());
  RunAdmin([&](Dlg& d) {
    Import(d, [&] { ChooseFile(File("chain.pem")); });
    // The server certificate, whose list could not be saved, is not shown; the root, whose list
    // was saved, is.
    EXPECT_EQ(Names(d, Dlg::kOtherTab), std::vector<std::string>{"Certificate not found"});
    EXPECT_EQ(Names(d, Dlg::kTrustedTab), std::vector<std::string>{"Import Root"});
  });
  const auto boxes = BoxTexts();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes.front().rfind("Certificates Admin|", 0), 0u);
  // The first box carries the system's error text for writing to a directory.
  EXPECT_NE(boxes.front().find("Is a directory"), std::string::npos) << boxes.front();
  // The summary counts two, the root and the intermediate; the server certificate, whose save
  // failed, is left out.
  EXPECT_EQ(boxes.back(), "Certificates importing|2 certificados were imported\n");
}

TEST_F(AdminImport, Pkcs12StoresTheKeyAndSortsTheAuthorities) {
  // The PKCS#12 holds the user's key and certificate and a chain of intermediate and root, all
  // under the password "secret".
  vesktest::WritePkcs12(File("user.p12"), m_user.key.get(), m_user.get(), {m_intermediate.get(), m_root.get()},
                        "secret");
  RunAdmin([&](Dlg& d) {
    Import(d, [&] {
      ChooseFile(File("user.p12"), "secret");
      // A second answer for the key dialog that opens after the import dialog. It sets a new key
      // password twice and ticks the exportable box.
      m_app.Presenter().OperateDialog([](TDialog& key) {
        EXPECT_EQ(key.GetTemplateId(), static_cast<unsigned>(VeskCertImportKey::kTemplate));
        key.Type(VeskCertImportKey::kPasswordEdit, "keypass");
        key.Type(VeskCertImportKey::kRepeatEdit, "keypass");
        // Ticking the exportable box is what makes ExportMarkerFile exist after the import.
        key.Click(VeskCertImportKey::kExportableBox);
        key.Click(VeskCertImportKey::kOkButton);
      });
    });
    // The chain is sorted: the user certificate goes to the personal list, and each authority goes
    // to the list for its kind.
    EXPECT_EQ(Names(d, Dlg::kPersonalTab), std::vector<std::string>{"Import User"});
    EXPECT_EQ(Names(d, Dlg::kIntermediateTab), std::vector<std::string>{"Import Intermediate"});
    EXPECT_EQ(Names(d, Dlg::kTrustedTab), std::vector<std::string>{"Import Root"});
    // Importing it again is refused before anything else is asked.
    Import(d, [&] { ChooseFile(File("user.p12"), "secret"); });
  });
  // The authorities' own count box comes first, then the total of three; the repeat import is
  // refused at once, without the key dialog.
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{
                "Certificates Admin|2 certificados were imported\nCertificates Authority",
                "Certificates importing|3 certificados were imported\n",
                "Certificates Admin|Import User\nCertificate is already stored.\r\nRemove it before importing again",
                "Certificates Admin|Certificate/CRL was not imported"}));
  EXPECT_EQ(Stored(VeskX509Util::kPersonal), std::vector<std::string>{"Import User"});
  VeskX509Util util(nullptr, &m_security);
  // Both the private key file and the exportable marker are found through the utility's paths for
  // the user certificate.
  EXPECT_TRUE(std::filesystem::exists(util.PrivateKeyFile(m_user.get())));
  EXPECT_TRUE(std::filesystem::exists(util.ExportMarkerFile(m_user.get())));
  EXPECT_TRUE(m_app.Presenter().Unanswered().empty());
}

TEST_F(AdminImport, AfterAPkcs12ImportThePersonalListIsShownEvenWhenItsRootWasStored) {
  vesktest::WritePemCerts(File("root.pem"), {m_root.get()});
  // The PKCS#12 carries the same root that the PEM import already stored.
  vesktest::WritePkcs12(File("user.p12"), m_user.key.get(), m_user.get(), {m_root.get()}, "secret");
  RunAdmin([&](Dlg& d) {
    Import(d, [&] { ChooseFile(File("root.pem")); });
    // The PEM import of a root leaves the trusted tab current.
    EXPECT_EQ(d.GetCurrentTab(), Dlg::kTrustedTab);
    Import(d, [&] {
      ChooseFile(File("user.p12"), "secret");
      // The key dialog is cancelled, but the certificate itself is still stored.
      m_app.Presenter().OperateDialog([](TDialog& key) { key.Click(IDCANCEL); });
    });
    EXPECT_EQ(Names(d, Dlg::kPersonalTab), std::vector<std::string>{"Import User"});
    // The tab bar and the list under it agree, on the certificate just imported.
    EXPECT_EQ(d.GetCurrentTab(), Dlg::kPersonalTab);
    EXPECT_TRUE(View(d, Dlg::kPersonalTab).IsWindowVisible());
    EXPECT_FALSE(View(d, Dlg::kTrustedTab).IsWindowVisible());
  });
}

TEST_F(AdminImport, Pkcs12KeyDeclinedKeepsTheCertificate) {
  // No chain this time: the PKCS#12 holds only the key and the user certificate.
  vesktest::WritePkcs12(File("user.p12"), m_user.key.get(), m_user.get(), {}, "secret");
  RunAdmin([&](Dlg& d) {
    Import(d, [&] {
      ChooseFile(File("user.p12"), "secret");
      m_app.Presenter().OperateDialog([](TDialog& key) { key.Click(IDCANCEL); });
    });
  });
  VeskX509Util util(nullptr, &m_security);
  // Declining the key dialog stores no key file, but the certificate still goes into the personal
  // category.
  EXPECT_FALSE(std::filesystem::exists(util.PrivateKeyFile(m_user.get())));
  EXPECT_EQ(Stored(VeskX509Util::kPersonal), std::vector<std::string>{"Import User"});
  const auto boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].rfind("Certificates Admin|", 0), 0u);
  // The first box names the certificate by its subject's distinguished name and says that its key
  // was not stored.
  EXPECT_NE(boxes[0].find("CN=Import User"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("\nCertofocate Private key was not stored"), std::string::npos) << boxes[0];
  EXPECT_EQ(boxes[1], "Certificates Admin|1(one) certificate was imported");
}

TEST_F(AdminImport, RevocationListsDeclinedOrTaken) {
  const vesktest::CrlPtr crl = vesktest::MakeCrl(m_intermediate, -60, 86400);
  vesktest::WriteDerCrls(File("inter.crl"), {crl.get()});
  RunAdmin([&](Dlg& d) {
    // AnswerBox queues the answer to the next message box. Each of the two CRL imports asks first:
    // the refused one ends "not imported", the accepted one reports one CRL.
    m_app.Presenter().AnswerBox(IDCANCEL);
    Import(d, [&] { ChooseFile(File("inter.crl")); });
    m_app.Presenter().AnswerBox(IDOK);
    Import(d, [&] { ChooseFile(File("inter.crl")); });
    // Cancelled: nothing read.
    Import(d, [&] { m_app.Presenter().OperateDialog([](TDialog& i) { i.Click(IDCANCEL); }); });
  });
  const auto boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[1], "Certificates Admin|Certificate/CRL was not imported");
  EXPECT_EQ(boxes[3], "Certificates Admin|1(one) Certificates Revoked List(CRL) was imported");
  EXPECT_EQ(boxes[4], "Certificates Admin|Certificate/CRL was not imported");
  // The CRL is filed in a folder named by the hash of the server certificate's issuer name and
  // keeps the file name it was imported from.
  EXPECT_TRUE(std::filesystem::exists(Crls() + "/" + vesktest::IssuerHashOld(m_server.get()) + "/inter.crl"));
}

class AdminCrlDatabase : public vesktest::AdminFixture, public ::testing::Test {
 protected:
  // The CRL database file sits directly in the CRL directory.
  std::string Database() const { return Crls() + "/X509CertDB.mep"; }
  // The dialog is built with no parent and never shown; the tests use only its CRL save and load
  // methods.
  Dlg m_dialog{nullptr, &m_security, VeskDate::Brazilian};
};

TEST_F(AdminCrlDatabase, SavesAndLoadsPemLists) {
  const vesktest::CrlPtr first = vesktest::MakeCrl(m_root, -60, 86400, {{2}});
  const vesktest::CrlPtr second = vesktest::MakeCrl(m_intermediate, -60, 86400, {{3}, {4}});
  crypto::X509CrlStackPtr lists(sk_X509_CRL_new_null());
  // Copies are pushed so that the stack owns and frees its own entries while first and second stay
  // available for comparison.
  sk_X509_CRL_push(lists.get(), ::X509_CRL_dup(first.get()));
  sk_X509_CRL_push(lists.get(), ::X509_CRL_dup(second.get()));
  // The methods take the stack's address, so a raw pointer to the owned stack is passed in.
  STACK_OF(X509_CRL)* raw = lists.get();
  ASSERT_EQ(m_dialog.SaveCRLStack(&raw), 0u);
  const std::string text = vesktest::ReadText(Database());
  // The database is PEM text, starting with the CRL header.
  EXPECT_EQ(text.rfind("-----BEGIN X509 CRL-----", 0), 0u);

  // Loading replaces what the list held.
  crypto::X509CrlStackPtr loaded(sk_X509_CRL_new_null());
  // The target stack already holds one entry before loading; getting back two entries, not three,
  // shows that loading replaces the contents.
  sk_X509_CRL_push(loaded.get(), ::X509_CRL_dup(first.get()));
  raw = loaded.get();
  ASSERT_EQ(m_dialog.LoadCRLStack(&raw), 0u);
  ASSERT_EQ(sk_X509_CRL_num(loaded.get()), 2);
  // X509_CRL_cmp returns 0 for equal entries; the loaded CRLs come back in the order they were
  // saved.
  EXPECT_EQ(::X509_CRL_cmp(sk_X509_CRL_value(loaded.get(), 0), first.get()), 0);
  EXPECT_EQ(::X509_CRL_cmp(sk_X509_CRL_value(loaded.get(), 1), second.get()), 0);
  EXPECT_EQ(crypto::PeekFirstError(), 0u);

  // An empty slot: the system's own error, and the earlier file stays whole.
  sk_X509_CRL_push(lists.get(), nullptr);
  raw = lists.get();
  EXPECT_EQ(m_dialog.SaveCRLStack(&raw), VeskX509Util::kEmptySlot);
  // DrainErrors empties the error queue. Exactly one entry is expected, and its code, file tag and
  // line are all pinned.
  const auto queued = crypto::DrainErrors();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].Code, 0x80000044u);
  EXPECT_EQ(queued[0].File, "RORAREDAVUZ");
  EXPECT_EQ(queued[0].Line, 474);
  // The database text is byte for byte what the successful save wrote.
  EXPECT_EQ(vesktest::ReadText(Database()), text);
}

TEST_F(AdminCrlDatabase, LoadFailuresGiveTheLibraryCode) {
  crypto::X509CrlStackPtr loaded(sk_X509_CRL_new_null());
  STACK_OF(X509_CRL)* raw = loaded.get();
  // Nothing has written the database in this test, so this load meets a missing file and returns a
  // system-library code.
  const unsigned long missing = m_dialog.LoadCRLStack(&raw);
  EXPECT_EQ(crypto::ErrorLib(missing), crypto::kLibSystem);
  vesktest::WriteText(Database(), "no lists here\n");
  // A file with no PEM header gives the no-start-line code.
  EXPECT_EQ(m_dialog.LoadCRLStack(&raw), crypto::kNoStartLineError);
  // Neither failed load adds anything to the stack.
  EXPECT_EQ(sk_X509_CRL_num(loaded.get()), 0);
}

}  // namespace
