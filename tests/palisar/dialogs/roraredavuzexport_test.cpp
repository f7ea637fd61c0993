// SPDX-License-Identifier: Apache-2.0
// The certificate administration's export as a user runs it: the selected certificate, a personal one with its key.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "palisar/crypto/opensslptr.h"
#include "palisar/dialogs/roraredavuz.h"
#include "palisar/dialogs/veskexportcert.h"
#include "palisar/store/veskx509util.h"
#include "quenor/ui/veskinputdialog.h"
#include "tests/palisar/dialogs/adminfixture.h"

namespace {

namespace crypto = palisar::crypto;
using Dlg = RoraRedaVuzinDlg;
using Export = VeskExportCertificate;

class AdminExport : public vesktest::AdminFixture, public ::testing::Test {
 protected:
  AdminExport() { StoreOnePerList(); }

  // Queues the answer at the key's password dialog.
  void AnswerPassword(bool ok, const std::string& password) {
    // The password and the choice are captured by value because the queued answer runs later, when
    // the password dialog opens. The password is typed even on a refusal; the refusing row passes
    // an empty one.
    m_app.Presenter().OperateDialog([ok, password](TDialog& d) {
      d.Type(VeskInputDialog::kEditId, password);
      // IDOK accepts the typed password and IDCANCEL refuses it; the refusing row in
      // PersonalCertificateWithItsKey expects the certificate to be exported without its key.
      d.Click(ok ? IDOK : IDCANCEL);
    });
  }
  // Queues the export dialog's user: checks it, names the file, types the password when
  // one is given and exports; without a file name it cancels.
  void ExportAs(const std::string& path, const std::string& password, const std::function<void(TDialog&)>& check) {
    // [=] copies path, password and the check function into the queued answer, so the caller's
    // temporaries may end before the export dialog opens.
    m_app.Presenter().OperateDialog([=](TDialog& d) {
      // Whatever dialog takes this answer must be the export dialog; if another dialog opens
      // first, this expectation fails there.
      EXPECT_EQ(d.GetTemplateId(), static_cast<unsigned>(Export::kTemplate));
      // The check runs before anything is typed, so it sees the controls as the dialog first shows
      // them, such as the key box's enabled state.
      if (check) check(d);
      // An empty path means cancel; CancelledExportIsTold relies on it and expects only the "not
      // exported" box.
      if (path.empty()) {
        d.Click(IDCANCEL);
        return;
      }
      d.SetText(Export::kFileNameEdit, path);
      // Focus leaves the file name edit before Export is clicked, as when a user tabs away after
      // typing the name.
      d.LeaveFocus(Export::kFileNameEdit);
      // No password is typed when none is given; the other-certificate export passes an empty one
      // because its key box is disabled.
      if (!password.empty()) d.Type(Export::kPasswordEdit, password);
      d.Click(Export::kExportButton);
    });
  }
  static bool KeyBoxUsable(TDialog& d) { return d.GetControl(Export::kExportKeyBox)->IsWindowEnabled(); }

  // The key in a PKCS#12 file, or null.
  crypto::EvpPkeyPtr KeyIn(const std::string& path, const char* password) {
    // A missing file gives a null BIO and so a null PKCS12, which makes the expectation below fail
    // with the path in its message.
    crypto::BioPtr bio(::BIO_new_file(path.c_str(), "rb"));
    crypto::Pkcs12Ptr p12(bio ? ::d2i_PKCS12_bio(bio.get(), nullptr) : nullptr);
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    // A file that parses but holds no key leaves key null, so the caller can tell a
    // certificate-only file from one that carries its key.
    EXPECT_TRUE(p12 && ::PKCS12_parse(p12.get(), password, &key, &cert, nullptr) == 1) << path;
    ::X509_free(cert);
    return crypto::EvpPkeyPtr(key);
  }

  // Expected message boxes are written as caption and text joined by a bar, the form BoxTexts
  // compares against.
  const std::string kExported = "Certificates exporting|Certificate successfully exported";
  const std::string kNotExported = "Certificates Admin|Certificate not exported";
};

TEST_F(AdminExport, NothingSelectedExportsNothing) {
  RunAdmin([&](Dlg& d) {
    // With nothing selected, ExportCertificate must return false on every tab, and no export
    // dialog may open.
    for (int tab = 0; tab < Dlg::kTabCount; ++tab) EXPECT_FALSE(d.ExportCertificate(tab)) << tab;
  });
  // Only one dialog is recorded, the administration itself: no export dialog opened for any tab.
  EXPECT_EQ(m_app.Presenter().Dialogs().size(), 1u) << "the administration alone";
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(AdminExport, OtherCertificateAsBase64) {
  const std::string path = File("server");
  RunAdmin([&](Dlg& d) {
    ExportAs(path, "", [](TDialog& d) { EXPECT_FALSE(KeyBoxUsable(d)); });
    // The tab is selected before the item, so SelectItem works on the list that tab shows.
    d.SelectTab(Dlg::kTabControl, Dlg::kOtherTab);
    d.SelectItem(Dlg::kOtherList, 0);
    d.Click(Dlg::kExportButton);
  });
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{kExported});
  // rfind with position 0 tests for a prefix. The dialog appends ".cer" to the chosen name, and
  // the file starts with the trusted-certificate PEM header.
  EXPECT_EQ(vesktest::ReadText(path + ".cer").rfind("-----BEGIN TRUSTED CERTIFICATE-----", 0), 0u);
}

TEST_F(AdminExport, PersonalCertificateWithItsKey) {
  VeskX509Util util(nullptr, &m_security);
  // The user key is stored under "store pw" before the dialog runs, so the export finds a key and
  // asks for that password.
  ASSERT_EQ(util.SavePrivateKey(m_user.get(), m_user.key.get(), "store pw", true), 0u);
  struct Row {
    const char* what;
    bool ok;
    const char* password;
    bool keyInFile;
    std::vector<std::string> boxes;
  };
  // One row per answer at the key's password dialog: the right password gives a file with the key,
  // and a refusal gives two boxes followed by a certificate-only export.
  const Row rows[] = {
      {"right password", true, "store pw", true, {kExported}},
      {"password refused: the certificate alone", false, "", false,
       {"Certificate Private Key|Private Key access not authorized",
        "Certificate Private Key|\r\nInvalid Password\n", kExported}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Records are cleared so that BoxTexts and Unanswered hold only this row's dialogs.
    m_app.Presenter().ClearRecords();
    // Each row writes its own file, so the second row cannot read the first row's file by mistake.
    const std::string path = File(std::string(row.ok ? "with" : "without") + "-key");
    RunAdmin([&](Dlg& d) {
      // The password answer is queued before the export answer because the key's password dialog
      // opens first; the key box's state in the export dialog already follows that answer.
      AnswerPassword(row.ok, row.password);
      ExportAs(path, "file pw", [&](TDialog& d) { EXPECT_EQ(KeyBoxUsable(d), row.keyInFile); });
      d.SelectItem(Dlg::kPersonalList, 0);
      d.Click(Dlg::kExportButton);
    });
    EXPECT_EQ(BoxTexts(), row.boxes);
    // Both rows use "file pw". A certificate-only file still parses, so only the presence of the
    // key separates the two rows.
    EXPECT_EQ(KeyIn(path + ".pfx", "file pw") != nullptr, row.keyInFile);
    // Every queued answer must have been taken; one left over would mean a dialog the row expected
    // never opened.
    EXPECT_TRUE(m_app.Presenter().Unanswered().empty());
  }
}

TEST_F(AdminExport, CancelledExportIsTold) {
  RunAdmin([&](Dlg& d) {
    // The empty path makes the queued answer cancel the export dialog. No password answer is
    // queued because this personal certificate has no stored key.
    ExportAs("", "", {});
    d.SelectItem(Dlg::kPersonalList, 0);
    d.Click(Dlg::kExportButton);
  });
  // No key file: nothing asked, nothing told but the outcome.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{kNotExported});
}

}  // namespace
