// SPDX-License-Identifier: Apache-2.0
// The certificate import dialog as a user drives it: control states, Search, Import and its errors.
#include "palisar/dialogs/veskimportcert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/tcontrol.h"
#include "tests/palisar/dialogs/importfixture.h"

namespace {

// Control ids of the dialog, shortened for the tests below.
constexpr int kEdit = VeskImportCertificates::kFileNameEdit;
constexpr int kSearch = VeskImportCertificates::kSearchButton;
constexpr int kPassword = VeskImportCertificates::kPasswordEdit;
constexpr int kImport = VeskImportCertificates::kImportButton;

// True when the dialog's control with this id is enabled.
bool Enabled(TDialog& dialog, int id) { return dialog.GetControl(id)->IsWindowEnabled(); }

// Joins the import fixture, which provides the app with its presenter, m_security and
// certificates, with a gtest fixture.
class ImportDialog : public vesktest::ImportFixture, public ::testing::Test {
 protected:
  // Runs a dialog on template id with what the user does in it; answers how it closed.
  int Run(VeskImportCertificates& dialog, std::function<void(TDialog&)> user) {
    // The presenter keeps the callback and runs it once the dialog is shown; Execute returns the
    // code the dialog closed with.
    m_app.Presenter().OperateDialog(std::move(user));
    return dialog.Execute();
  }

  // One entry per message box shown, in order, as caption|text.
  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& box : m_app.Presenter().Boxes()) texts.push_back(box.Caption + "|" + box.Text);
    return texts;
  }
};

// Matching is exact and case-sensitive ("cert.CER", "cert.P12" enable nothing), and on template
// 22605 the table expects no name to enable Import.
TEST_F(ImportDialog, FileNameDecidesWhatCanBeUsed) {
  const struct {
    int templateId;
    const char* name;
    bool password;
    bool import;
  } rows[] = {
      {22600, "cert.pem", false, true},  {22600, "cert.crl", false, true},  {22600, "cert.p12", true, false},
      {22600, "cert.pfx", true, false},  {22600, "cert", false, false},     {22600, "cert.", false, false},
      {22600, "cert.txt", false, false}, {22600, "cert.CER", false, false}, {22600, "", false, false},
      {22605, "cert.pem", false, false}, {22605, "cert.p12", true, false},  {22605, "cert.P12", false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.templateId) + " " + row.name);
    VeskImportCertificates dialog(nullptr, &m_security, VeskDate::Brazilian, row.templateId);
    Run(dialog, [&](TDialog& d) {
      // Set-up: only the file name and Search are usable.
      EXPECT_TRUE(Enabled(d, kEdit));
      EXPECT_TRUE(Enabled(d, kSearch));
      EXPECT_FALSE(Enabled(d, kPassword));
      EXPECT_FALSE(Enabled(d, kImport));
      // Starting from a name that enables Import makes each row's name a change away from that
      // state, so disabling is tested too.
      d.SetText(kEdit, "earlier.pem");
      d.SetText(kEdit, row.name);
      EXPECT_EQ(Enabled(d, kPassword), row.password);
      EXPECT_EQ(Enabled(d, kImport), row.import);
      d.Close();
    });
    // The name is kept exactly as entered, even when it enables nothing.
    EXPECT_EQ(dialog.GetFileName(), row.name);
  }
}

TEST_F(ImportDialog, PasswordEnablesImport) {
  VeskImportCertificates dialog(nullptr, &m_security, VeskDate::Brazilian);
  Run(dialog, [&](TDialog& d) {
    d.SetText(kEdit, "user.p12");
    // Import needs a password once a PKCS#12 name is given; typing into the enabled edit supplies
    // one.
    d.Type(kPassword, "se");
    EXPECT_TRUE(Enabled(d, kImport));
    EXPECT_EQ(dialog.GetPassword(), "se");
    d.SetText(kPassword, "");
    EXPECT_FALSE(Enabled(d, kImport));
    // Leaving the edit takes its text, even an empty one, once a file is named.
    d.LeaveFocus(kPassword);
    EXPECT_TRUE(Enabled(d, kImport));
    EXPECT_EQ(dialog.GetPassword(), "");
    // A new PKCS#12 name empties the password edit and waits for it again.
    d.Type(kPassword, "x");
    d.SetText(kEdit, "other.pfx");
    EXPECT_EQ(d.GetControl(kPassword)->GetCaption(), "");
    EXPECT_FALSE(Enabled(d, kImport));
    d.Close();
  });
}

TEST_F(ImportDialog, SearchFillsTheNameOrLeavesItAlone) {
  const std::string chosen = File("user.p12");
  // Two answers are queued in order: the first file dialog returns chosen, the second is
  // cancelled.
  m_app.Presenter().AnswerFileDialog(chosen);
  m_app.Presenter().CancelFileDialog();
  VeskImportCertificates dialog(nullptr, &m_security, VeskDate::Brazilian);
  Run(dialog, [&](TDialog& d) {
    d.Type(kPassword, "ignored");  // not enabled yet: nothing typed
    d.Click(kSearch);
    EXPECT_EQ(d.GetControl(kEdit)->GetCaption(), chosen);
    // The extension is reported without its dot.
    EXPECT_EQ(dialog.GetExtension(), "p12");
    EXPECT_TRUE(Enabled(d, kPassword));
    EXPECT_FALSE(Enabled(d, kImport));
    d.Type(kPassword, "secret");
    EXPECT_TRUE(Enabled(d, kImport));
    // Cancelled: the name stays, Import waits.
    d.Click(kSearch);
    EXPECT_EQ(d.GetControl(kEdit)->GetCaption(), chosen);
    // After the cancelled search the name stays but Import turns off until a password is entered
    // again.
    EXPECT_FALSE(Enabled(d, kImport));
    d.Close();
  });
  const auto files = m_app.Presenter().FileDialogs();
  // Each Search click opened one Open dialog with the same title and filter, checked on the first.
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].Kind, TOpenSaveDialog::TKind::Open);
  EXPECT_EQ(files[0].Title, "Certificates importing");
  EXPECT_EQ(files[0].Filter,
            "Personal Information Exchange|*.pfx;*.p12|Certificados X509 Base64 Encoded|*.pem;*.cer;*crt|"
            "Arquivos de Certificados PKCS#7|*.p7b;*.spc|Lista de Certificados Revogados (CRL)|*.crl|"
            "Todos os Arquivos|*.*|");
}

TEST_F(ImportDialog, ReadErrorKeepsTheDialogOpenUntilCorrected) {
  // A PKCS#12 with the user's key and certificate plus the root, locked with "secret".
  vesktest::WritePkcs12(File("user.p12"), m_user.key.get(), m_user.get(), {m_root.get()}, "secret");
  VeskImportCertificates dialog(nullptr, &m_security, VeskDate::Brazilian);
  const int closed = Run(dialog, [&](TDialog& d) {
    d.SetText(kEdit, File("user.p12"));
    d.Type(kPassword, "wrong");
    d.Click(kImport);
    // An import error shows a box and keeps the dialog open.
    EXPECT_TRUE(d.IsCreated()) << "still open after the error";
    d.SetText(kPassword, "secret");
    d.Click(kImport);
  });
  EXPECT_EQ(closed, IDOK);
  EXPECT_TRUE(dialog.IsReadSucceeded());
  EXPECT_TRUE(dialog.HasKey());
  // The user certificate and the root from the file.
  EXPECT_EQ(sk_X509_num(dialog.GetCertificates()), 2);
  // One box: the library's refusal shown as a wrong password, under the dialog's title.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Certificates importing|File not found\r\n\r\nInvalid Password\n"});
}

TEST_F(ImportDialog, MissingFileAndRefusedExtensionAreShown) {
  VeskImportCertificates dialog(nullptr, &m_security, VeskDate::Brazilian);
  const int closed = Run(dialog, [&](TDialog& d) {
    // Import with a name that doesn't exist on disk gives the first box.
    d.SetText(kEdit, File("absent.pem"));
    d.Click(kImport);
    // Capitals are no accepted extension; only a command that bypasses the disabled
    // button reaches Import with one.
    d.SetText(kEdit, File("cert.CER"));
    // The command is sent directly because the Import button is disabled for this name.
    dialog.EvCommand(kImport, nullptr, BN_CLICKED);
    // An id the dialog doesn't handle shows the internal-error box carrying that id.
    dialog.EvCommand(4711, nullptr, BN_CLICKED);
    EXPECT_TRUE(d.IsCreated());
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(closed, IDCANCEL);
  EXPECT_FALSE(dialog.IsReadSucceeded());
  const std::vector<std::string> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 3u);
  // Only the prefix is checked, since the rest of the message isn't fixed by the test.
  EXPECT_EQ(boxes[0].rfind("Certificates importing|File not found\r\n(fopen)\r\n", 0), 0u) << boxes[0];
  EXPECT_EQ(boxes[1], "Certificates importing|CER\nThis certificate file extension isn't supported");
  EXPECT_EQ(boxes[2],
            "Certificates importing|4711\nCertificates importing internal error.\r\n"
            "Please, inform to the Call Center the above code.");
}

TEST_F(ImportDialog, CaptionAndTemplateTitle) {
  // One dialog takes the caption from its template; the other gets its own title and a top-left
  // position.
  VeskImportCertificates plain(nullptr, &m_security, VeskDate::Brazilian, VeskImportCertificates::kA3Template);
  VeskImportCertificates titled(nullptr, &m_security, VeskDate::Brazilian, VeskImportCertificates::kImportTemplate,
                                "Own title", TPoint(10, 20));
  Run(plain, [](TDialog& d) { d.Close(); });
  Run(titled, [](TDialog& d) { d.Close(); });
  const auto dialogs = m_app.Presenter().Dialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].Caption, "A3 type Certificates");
  EXPECT_EQ(dialogs[1].Caption, "Own title");
  // The given point becomes the window's top-left corner.
  EXPECT_EQ(titled.GetWindowRect().TopLeft(), TPoint(10, 20));
}

}  // namespace
