// SPDX-License-Identifier: Apache-2.0
// The certificate export dialog as a user drives it: format choices, options, file name, password and Export.
#include "palisar/dialogs/veskexportcert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "palisar/line/vesksecurityexception.h"
#include "platform/window/tcontrol.h"
#include "tests/palisar/dialogs/exportfixture.h"

namespace {

namespace crypto = palisar::crypto;
using Dialog = VeskExportCertificate;

// Drives VeskExportCertificate with scripted user actions. The tests check which format radios and
// key options are offered, how the file name gets the format's extension, when the password edit
// and Export button are enabled, what ends up in the written file and in the key store, and which
// message boxes appear. ExportDialog builds on ExportFixture, which supplies the security context,
// the user, stranger and root certificates, the authority stack, file paths and the helpers that
// store keys and read results back. Make builds a dialog for the user's certificate, and Run
// queues the script before the modal Execute. BoxTexts flattens the recorded boxes, and NameFile
// types a name and leaves the edit as a user would. Enabled and Checked probe controls; ids passed
// to Checked must name a radio or a check box, since the dynamic_cast result is dereferenced.
bool Enabled(TDialog& dialog, int id) { return dialog.GetControl(id)->IsWindowEnabled(); }
bool Checked(TDialog& dialog, int id) {
  return dynamic_cast<TCheckBox*>(dialog.GetControl(id))->GetCheck() == BST_CHECKED;
}

class ExportDialog : public vesktest::ExportFixture, public ::testing::Test {
 protected:
  // A dialog for the user's certificate: personal with the given key, or from another list.
  std::unique_ptr<Dialog> Make(bool personal, EVP_PKEY* key = nullptr, STACK_OF(X509)* authorities = nullptr) {
    // A null authorities argument falls back to the fixture's full stack, while a null key means
    // no key is given with the certificate.
    return std::make_unique<Dialog>(nullptr, &m_security, VeskDate::Brazilian, personal, m_user.get(), key,
                                    authorities ? authorities : m_authorities.get());
  }
  // Runs the dialog with what the user does in it; answers how it closed.
  int Run(Dialog& dialog, std::function<void(TDialog&)> user) {
    m_app.Presenter().OperateDialog(std::move(user));
    // Execute returns only when the script closes the dialog, so the script must already be
    // queued.
    return dialog.Execute();
  }
  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    // Joining caption and text with "|" lets a whole run of boxes be compared as one vector of
    // strings.
    for (const auto& box : m_app.Presenter().Boxes()) texts.push_back(box.Caption + "|" + box.Text);
    return texts;
  }
  // Names the file as a user does: types it and leaves the edit.
  static void NameFile(TDialog& d, const std::string& name) {
    d.SetText(Dialog::kFileNameEdit, name);
    // The extension is settled when focus leaves the edit, not while the text is being typed.
    d.LeaveFocus(Dialog::kFileNameEdit);
  }
};

TEST_F(ExportDialog, RefusesToExistWithoutSecurity) {
  VeskUseSecurity uninitialised(false, false);
  // Both a null context and a context built with (false, false) make the constructor throw.
  EXPECT_THROW(Dialog(nullptr, nullptr, VeskDate::Brazilian, false, m_user.get(), nullptr, nullptr),
               VeskSecurityException);
  EXPECT_THROW(Dialog(nullptr, &uninitialised, VeskDate::Brazilian, false, m_user.get(), nullptr, nullptr),
               VeskSecurityException);
}

TEST_F(ExportDialog, SetUpOffersTheFormatsOfTheCertificate) {
  // The user's key is stored with its export marker (true) and the stranger's without one (false);
  // the rows below rely on this.
  StoreKey(m_user.get(), m_user.key.get(), "pw", true);
  StoreKey(m_stranger.get(), m_stranger.key.get(), "pw", false);
  enum { kBase64 = Dialog::kBase64Radio, kPkcs7 = Dialog::kPkcs7Radio, kPkcs12 = Dialog::kPkcs12Radio };
  struct Row {
    const char* what;
    bool personal;
    const vesktest::Issued* cert;
    bool withKey;
    Dialog::Format format;
    const char* extension;
    std::vector<int> enabled;   // among the radios and boxes
    std::vector<int> checked;
  };
  // Every radio and option box is checked against each row, so an id missing from a row's lists
  // must be disabled and unchecked.
  const std::vector<int> choices = {kBase64, kPkcs7, Dialog::kPkcs7PathBox, kPkcs12, Dialog::kPkcs12PathBox,
                                    Dialog::kExportKeyBox, Dialog::kRemoveKeyBox};
  // Traced: a certificate from another list offers only Base64 and PKCS#7, with Base64 chosen and
  // "cer", even when a key is given. A personal certificate offers only PKCS#12 and "pfx". The key
  // boxes are enabled only when a key is given and the store holds its marker, and then "export
  // key" starts ticked.
  const Row rows[] = {
      {"other list", false, &m_user, false, Dialog::kBase64, "cer", {kBase64, kPkcs7}, {kBase64}},
      {"other list, a key given", false, &m_user, true, Dialog::kBase64, "cer", {kBase64, kPkcs7}, {kBase64}},
      {"personal, exportable key",
       true,
       &m_user,
       true,
       Dialog::kPkcs12,
       "pfx",
       {kPkcs12, Dialog::kPkcs12PathBox, Dialog::kExportKeyBox, Dialog::kRemoveKeyBox},
       {kPkcs12, Dialog::kExportKeyBox}},
      {"personal, key without export marker", true, &m_stranger, true, Dialog::kPkcs12, "pfx",
       {kPkcs12, Dialog::kPkcs12PathBox}, {kPkcs12}},
      {"personal, no key (password refused)", true, &m_user, false, Dialog::kPkcs12, "pfx",
       {kPkcs12, Dialog::kPkcs12PathBox}, {kPkcs12}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Dialog dialog(nullptr, &m_security, VeskDate::Brazilian, row.personal, row.cert->get(),
                  row.withKey ? row.cert->key.get() : nullptr, m_authorities.get());
    Run(dialog, [&](TDialog& d) {
      for (int id : choices) {
        const bool enabled = std::find(row.enabled.begin(), row.enabled.end(), id) != row.enabled.end();
        const bool checked = std::find(row.checked.begin(), row.checked.end(), id) != row.checked.end();
        EXPECT_EQ(Enabled(d, id), enabled) << id;
        EXPECT_EQ(Checked(d, id), checked) << id;
      }
      EXPECT_TRUE(Enabled(d, Dialog::kFileNameEdit));
      EXPECT_TRUE(Enabled(d, Dialog::kSearchButton));
      EXPECT_FALSE(Enabled(d, Dialog::kPasswordEdit));
      EXPECT_FALSE(Enabled(d, Dialog::kExportButton));
      // The heading names the certificate and the end of its validity.
      const std::string heading = d.GetControl(Dialog::kHeading)->GetCaption();
      // rfind with position 0 tests for a prefix, since the validity date that follows differs
      // from run to run.
      EXPECT_EQ(heading.rfind(row.cert == &m_user ? "Export User\r\nValid to: " : "Export Stranger\r\nValid to: ", 0),
                0u)
          << heading;
      EXPECT_EQ(d.GetControl(Dialog::kHeading)->GetWindowFont()->GetFaceName(), "Verdana");
      d.Close();
    });
    EXPECT_EQ(dialog.GetFormat(), row.format);
    EXPECT_EQ(dialog.GetExtension(), row.extension);
    // Only the user's key, given and stored with a marker, counts as exportable; the export-key
    // option also needs a personal certificate.
    EXPECT_EQ(dialog.IsExportable(), row.withKey && row.cert == &m_user);
    EXPECT_EQ(dialog.IsExportKeyOn(), row.personal && dialog.IsExportable());
  }
  EXPECT_TRUE(m_app.Presenter().Boxes().empty());
}

TEST_F(ExportDialog, TheFormatDecidesTheContentNotTheName) {
  auto dialog = Make(false);
  // The folder name contains dots, which must not be taken for an extension.
  const std::string base = File("dir.with.dots/user");
  EXPECT_EQ(Run(*dialog,
                [&](TDialog& d) {
                  NameFile(d, base);
                  // A dot in a folder's name is no extension: the name gets one.
                  EXPECT_EQ(d.GetControl(Dialog::kFileNameEdit)->GetCaption(), base + ".cer");
                  EXPECT_FALSE(Enabled(d, Dialog::kPasswordEdit));
                  EXPECT_TRUE(Enabled(d, Dialog::kExportButton));
                  // PKCS#7 chosen afterwards: the name stays, the content follows the choice.
                  EXPECT_FALSE(Enabled(d, Dialog::kPkcs7PathBox));
                  d.Click(Dialog::kPkcs7Radio);
                  EXPECT_TRUE(Enabled(d, Dialog::kPkcs7PathBox));
                  EXPECT_EQ(d.GetControl(Dialog::kFileNameEdit)->GetCaption(), base + ".cer");
                  d.Click(Dialog::kPkcs7PathBox);
                  EXPECT_TRUE(Checked(d, Dialog::kPkcs7PathBox));
                  d.Click(Dialog::kExportButton);
                }),
            IDOK);
  // The extension reports PKCS#7 even though the file keeps its ".cer" name, which is where the
  // content is read from below.
  EXPECT_EQ(dialog->GetExtension(), "p7b");
  crypto::Pkcs7Ptr p7 = ReadPkcs7(base + ".cer");
  ASSERT_TRUE(p7);
  // With the path box ticked, the PKCS#7 holds the chain, leaf first: user, intermediate, root.
  EXPECT_EQ(vesktest::Names(p7->d.sign->cert),
            (std::vector<std::string>{"Export User", "Export Intermediate", "Export Root"}));
  EXPECT_TRUE(BoxTexts().empty());

  // Leaving the edit again replaces the extension with the chosen format's.
  auto again = Make(false);
  Run(*again, [&](TDialog& d) {
    d.Click(Dialog::kPkcs7Radio);
    // Naming after choosing PKCS#7 replaces ".cer" with ".p7b".
    NameFile(d, File("plain.cer"));
    EXPECT_EQ(d.GetControl(Dialog::kFileNameEdit)->GetCaption(), File("plain.p7b"));
    // Back on Base64 the path box is disabled, and the file under the ".p7b" name holds PEM text
    // with the trusted-certificate label.
    d.Click(Dialog::kBase64Radio);
    EXPECT_FALSE(Enabled(d, Dialog::kPkcs7PathBox));
    d.Click(Dialog::kExportButton);
  });
  EXPECT_EQ(Contents(File("plain.p7b")).rfind("-----BEGIN TRUSTED CERTIFICATE-----", 0), 0u);
}

TEST_F(ExportDialog, PersonalExportNeedsAPasswordAndWritesTheKey) {
  // The store password differs from the file password, so the file can only open with the password
  // typed in the dialog.
  StoreKey(m_user.get(), m_user.key.get(), "store pw", true);
  auto dialog = Make(true, m_user.key.get());
  EXPECT_EQ(Run(*dialog,
                [&](TDialog& d) {
                  NameFile(d, File("mine"));
                  EXPECT_EQ(d.GetControl(Dialog::kFileNameEdit)->GetCaption(), File("mine.pfx"));
                  EXPECT_TRUE(Enabled(d, Dialog::kPasswordEdit));
                  EXPECT_FALSE(Enabled(d, Dialog::kExportButton));
                  // Passing through the password edit without typing leaves Export off.
                  d.LeaveFocus(Dialog::kPasswordEdit);
                  EXPECT_FALSE(Enabled(d, Dialog::kExportButton));
                  d.Type(Dialog::kPasswordEdit, "file pw");
                  EXPECT_TRUE(Enabled(d, Dialog::kExportButton));
                  // Clearing the text turns Export off again, so Export follows the password's
                  // content, not only the events.
                  d.SetText(Dialog::kPasswordEdit, "");
                  EXPECT_FALSE(Enabled(d, Dialog::kExportButton));
                  d.Type(Dialog::kPasswordEdit, "file pw");
                  d.LeaveFocus(Dialog::kPasswordEdit);
                  EXPECT_TRUE(Enabled(d, Dialog::kExportButton));
                  d.Click(Dialog::kPkcs12PathBox);
                  d.Click(Dialog::kExportButton);
                }),
            IDOK);
  EXPECT_EQ(dialog->GetPassword(), "file pw");
  EXPECT_TRUE(dialog->WroteKey());
  EXPECT_EQ(FileMode(File("mine.pfx")), 0600u);
  crypto::Pkcs12Ptr p12 = ReadPkcs12(File("mine.pfx"));
  ASSERT_TRUE(p12);
  EVP_PKEY* rawKey = nullptr;
  X509* rawCert = nullptr;
  STACK_OF(X509)* rawOthers = nullptr;
  // The chain output must hold 2 certificates, the intermediate and the root, because the PKCS#12
  // path box was ticked.
  ASSERT_EQ(::PKCS12_parse(p12.get(), "file pw", &rawKey, &rawCert, &rawOthers), 1);
  // The raw outputs are wrapped at once so that each is freed even if a later expectation fails.
  crypto::EvpPkeyPtr key(rawKey);
  crypto::X509Ptr cert(rawCert);
  crypto::X509StackPtr others(rawOthers);
  ASSERT_TRUE(key);
  EXPECT_EQ(::EVP_PKEY_eq(key.get(), m_user.key.get()), 1);
  EXPECT_EQ(::X509_cmp(cert.get(), m_user.get()), 0);
  EXPECT_EQ(sk_X509_num(others.get()), 2);
  // Without the removal option the store keeps the key.
  EXPECT_TRUE(std::filesystem::exists(KeyFile(m_user.get())));
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(ExportDialog, KeyOptions) {
  struct Row {
    const char* what;
    std::vector<int> clicks;  // on the option boxes, in order
    bool keyInFile;
    bool keyStays;
    std::vector<std::string> boxes;
  };
  // Traced: by default the key goes into the file and stays in the store. Ticking removal deletes
  // the key and marker from the store and raises one box. Unticking "export key" leaves the key
  // out of the file. Unticking it after removal also undoes the removal.
  const Row rows[] = {
      {"key exported and kept", {}, true, true, {}},
      {"key exported and removed", {Dialog::kRemoveKeyBox}, true, false,
       {"Certificate Private Key|Certificate private key removed"}},
      {"key not exported", {Dialog::kExportKeyBox}, false, true, {}},
      // Removal is ticked, then the key is left out: the removal goes with it.
      {"key left out after ticking removal", {Dialog::kRemoveKeyBox, Dialog::kExportKeyBox}, false, true, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    m_app.Presenter().ClearRecords();
    // The key is stored again for each row because a removal row deletes both the key and its
    // marker.
    StoreKey(m_user.get(), m_user.key.get(), "store pw", true);
    auto dialog = Make(true, m_user.key.get());
    const std::string path = File("options.pfx");
    // Removes the previous row's file, so ReadPkcs12 sees only this row's output.
    std::filesystem::remove(path);
    EXPECT_EQ(Run(*dialog,
                  [&](TDialog& d) {
                    for (int id : row.clicks) d.Click(id);
                    // The removal box is enabled only while "export key" is on, and both boxes'
                    // ticks match the dialog's getters.
                    EXPECT_EQ(Enabled(d, Dialog::kRemoveKeyBox), dialog->IsExportKeyOn());
                    EXPECT_EQ(Checked(d, Dialog::kRemoveKeyBox), dialog->IsRemoveKeyOn());
                    EXPECT_EQ(Checked(d, Dialog::kExportKeyBox), dialog->IsExportKeyOn());
                    NameFile(d, path);
                    d.Type(Dialog::kPasswordEdit, "pw");
                    d.Click(Dialog::kExportButton);
                  }),
              IDOK);
    crypto::Pkcs12Ptr p12 = ReadPkcs12(path);
    ASSERT_TRUE(p12);
    EVP_PKEY* rawKey = nullptr;
    X509* rawCert = nullptr;
    // Parsing succeeds even without a key in the file, and rawKey then stays null.
    ASSERT_EQ(::PKCS12_parse(p12.get(), "pw", &rawKey, &rawCert, nullptr), 1);
    crypto::EvpPkeyPtr key(rawKey);
    crypto::X509Ptr cert(rawCert);
    EXPECT_EQ(key != nullptr, row.keyInFile);
    EXPECT_EQ(std::filesystem::exists(KeyFile(m_user.get())), row.keyStays);
    EXPECT_EQ(std::filesystem::exists(MarkerFile(m_user.get())), row.keyStays);
    EXPECT_EQ(BoxTexts(), row.boxes);
  }
}

TEST_F(ExportDialog, FailuresKeepTheDialogOpenAndWriteNothing) {
  crypto::X509StackPtr rootsOnly(sk_X509_new_null());
  ::X509_up_ref(m_root.get());
  sk_X509_push(rootsOnly.get(), m_root.get());
  struct Row {
    const char* what;
    EVP_PKEY* key;  // given as the user's
    STACK_OF(X509)* authorities;
    std::vector<std::string> boxes;
  };
  // Traced: the stranger's key with the user's certificate raises the mismatch box; the roots-only
  // stack raises OpenSSL's unable-to-get-issuer text followed by the chain message.
  const Row rows[] = {
      {"key of another certificate", m_stranger.key.get(), m_authorities.get(),
       {"Certificates exporting|Private Key does not belong to certificate"}},
      {"path cannot be built", m_user.key.get(), rootsOnly.get(),
       {std::string("Certificates exporting|") + ::X509_verify_cert_error_string(X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY) +
        "\nCertificate chain is not available"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    m_app.Presenter().ClearRecords();
    StoreKey(m_user.get(), m_user.key.get(), "store pw", true);
    const std::string path = File("failed.pfx");
    // The earlier content must survive, which shows a failed export writes nothing over an
    // existing file.
    vesktest::WriteText(path, "earlier");
    auto dialog = Make(true, row.key, row.authorities);
    Run(*dialog, [&](TDialog& d) {
      d.Click(Dialog::kPkcs12PathBox);
      NameFile(d, path);
      d.Type(Dialog::kPasswordEdit, "pw");
      d.Click(Dialog::kExportButton);
      // A failed Export leaves the dialog open; the script's Close then makes the return value
      // IDCANCEL.
      EXPECT_TRUE(d.IsCreated()) << "still open";
      d.Close();
    });
    EXPECT_EQ(dialog->GetReturnValue(), IDCANCEL);
    EXPECT_EQ(Contents(path), "earlier");
    EXPECT_EQ(BoxTexts(), row.boxes);
    EXPECT_TRUE(std::filesystem::exists(KeyFile(m_user.get())));
  }
}

TEST_F(ExportDialog, LibraryErrorsAreShownWithTheExportText) {
  auto dialog = Make(false);
  // A folder where the file should be: the system refuses the rename.
  std::filesystem::create_directories(File("taken.cer"));
  Run(*dialog, [&](TDialog& d) {
    // The name becomes "taken.cer", the folder made above, so writing the result there fails.
    NameFile(d, File("taken"));
    d.Click(Dialog::kExportButton);
    d.Close();
  });
  const auto boxes = m_app.Presenter().Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Caption, "Certificates exporting");
  // The box text starts with the dialog's own export error line, followed by the library's or
  // system's detail.
  EXPECT_EQ(boxes[0].Text.rfind("Certificate exporting error\r\n", 0), 0u) << boxes[0].Text;
  EXPECT_EQ(dialog->GetReturnValue(), IDCANCEL);
}

TEST_F(ExportDialog, SearchProposesTheFormatsFiles) {
  StoreKey(m_user.get(), m_user.key.get(), "store pw", true);
  auto dialog = Make(true, m_user.key.get());
  // File-dialog answers are used in order, one per Search click: a cancel first, then a chosen
  // name.
  m_app.Presenter().CancelFileDialog();
  // The ".txt" ending is replaced by the format's extension once the name is accepted.
  m_app.Presenter().AnswerFileDialog(File("chosen.txt"));
  Run(*dialog, [&](TDialog& d) {
    NameFile(d, File("typed"));
    d.Type(Dialog::kPasswordEdit, "pw");
    // Cancelled: what was usable stays usable.
    d.Click(Dialog::kSearchButton);
    EXPECT_TRUE(Enabled(d, Dialog::kExportButton));
    EXPECT_EQ(dialog->GetFileName(), File("typed.pfx"));
    // A name chosen: it takes the format's extension, and the password is asked again.
    d.Click(Dialog::kSearchButton);
    EXPECT_EQ(d.GetControl(Dialog::kFileNameEdit)->GetCaption(), File("chosen.pfx"));
    EXPECT_EQ(dialog->GetFileName(), File("chosen.pfx"));
    EXPECT_EQ(d.GetControl(Dialog::kPasswordEdit)->GetCaption(), "");
    EXPECT_TRUE(Enabled(d, Dialog::kPasswordEdit));
    EXPECT_FALSE(Enabled(d, Dialog::kExportButton));
    d.Close();
  });
  const auto files = m_app.Presenter().FileDialogs();
  ASSERT_EQ(files.size(), 2u);
  // With PKCS#12 as the format, every file dialog is a Save dialog offering only ".pfx" and all
  // files.
  for (const auto& file : files) {
    // A file to be written: the dialog that accepts a name not yet taken.
    EXPECT_EQ(file.Kind, TOpenSaveDialog::TKind::Save);
    EXPECT_EQ(file.Title, "Certificates exporting");
    EXPECT_EQ(file.Filter, "PKCS#12 Personal Information (*.pfx)|*.pfx|All Files|*.*|");
    EXPECT_EQ(file.DefExt, "pfx");
  }
  // An empty Unanswered list shows that both queued answers were used.
  EXPECT_TRUE(m_app.Presenter().Unanswered().empty());
}

TEST_F(ExportDialog, UnknownCommandsShowTheirId) {
  auto dialog = Make(false);
  Run(*dialog, [&](TDialog& d) {
    // The unknown id 4711 raises the first internal-error box, which leads with that id.
    dialog->EvCommand(4711, nullptr, BN_CLICKED);
    // The format group reports only its radios' ids.
    dialog->EvCommand(Dialog::kFormatGroup, nullptr, 3);
    d.Click(Dialog::kPkcs7Radio);
    d.Close();
  });
  const std::string text = "\nCertificates exporting internal error.\r\nPlease, inform to the Call Center the above code.";
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Certificates exporting|4711" + text,
                                                  "Certificates exporting|22813" + text}));
  // After both error boxes, the radio click still sets the format, so the errors neither close nor
  // reset the dialog.
  EXPECT_EQ(dialog->GetFormat(), Dialog::kPkcs7);
}

}  // namespace
