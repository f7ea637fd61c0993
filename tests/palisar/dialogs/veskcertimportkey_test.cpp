// SPDX-License-Identifier: Apache-2.0
// The private-key import dialog: symmetric password edits, the export box, OK's check, storing the key.
#include "palisar/dialogs/veskcertimportkey.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "palisar/crypto/opensslptr.h"
#include "palisar/line/vesksecurityexception.h"
#include "palisar/store/veskx509util.h"
#include "platform/window/tcontrol.h"
#include "tests/palisar/dialogs/importfixture.h"

namespace {

namespace crypto = palisar::crypto;

// Drives VeskCertImportKey through a scripted user and checks three things: how the password and
// repetition edits gate OK, how the exportable box toggles, and what StorePrivateKey leaves on
// disk. KeyDialog joins ImportFixture's application, security context, issued keys and folder with
// gtest. Run queues the user's script before calling Execute, because Execute runs the modal loop
// and returns only when the script closes the dialog. Accept wraps Run for the usual path of
// typing the same password twice and pressing OK. OpenKeyFile reads the stored PKCS#12 back with
// OpenSSL so the stored key can be compared with the original. Each test ends by reading
// Presenter().Boxes(), the message boxes the dialog raised.
constexpr int kPassword = VeskCertImportKey::kPasswordEdit;
constexpr int kRepeat = VeskCertImportKey::kRepeatEdit;
constexpr int kBox = VeskCertImportKey::kExportableBox;
constexpr int kOk = VeskCertImportKey::kOkButton;

// Dereferences GetControl's result without a check, so id must name a control of this dialog.
bool Enabled(TDialog& dialog, int id) { return dialog.GetControl(id)->IsWindowEnabled(); }
// The static_cast assumes the control is a check box; only BST_CHECKED counts, so an indeterminate
// state reads as unchecked.
bool Checked(TDialog& dialog, int id) {
  return static_cast<TCheckBox*>(dialog.GetControl(id))->GetCheck() == BST_CHECKED;
}

class KeyDialog : public vesktest::ImportFixture, public ::testing::Test {
 protected:
  // The script must be registered first: Execute blocks in the modal loop and returns the id that
  // closed the dialog, such as IDOK or IDCANCEL.
  int Run(VeskCertImportKey& dialog, std::function<void(TDialog&)> user) {
    m_app.Presenter().OperateDialog(std::move(user));
    return dialog.Execute();
  }

  // Closes a key dialog with OK after giving password (ticking the box when exportable).
  void Accept(VeskCertImportKey& dialog, const std::string& password, bool exportable) {
    // Inside a void helper a failed ASSERT_EQ returns only from Accept, so the calling test goes
    // on to its next statement.
    ASSERT_EQ(Run(dialog,
                  [&](TDialog& d) {
                    d.Type(kPassword, password);
                    d.Type(kRepeat, password);
                    // The box starts unchecked, so one click makes the key exportable and no click
                    // leaves it not exportable.
                    if (exportable) d.Click(kBox);
                    d.Click(kOk);
                  }),
              IDOK);
  }

  // Opens the key file at path with password; null when it does not open.
  static crypto::EvpPkeyPtr OpenKeyFile(const std::string& path, const char* password) {
    // A missing or unreadable file gives a null BIO, and parsing is then skipped.
    crypto::BioPtr bio(::BIO_new_file(path.c_str(), "rb"));
    // d2i_PKCS12_bio reads the DER form, so a file in any other encoding also yields null here.
    crypto::Pkcs12Ptr p12(bio ? ::d2i_PKCS12_bio(bio.get(), nullptr) : nullptr);
    EVP_PKEY* key = nullptr;
    // PKCS12_parse returns 1 on success; the certificate and chain outputs are passed as null
    // because only the key is compared.
    if (!p12 || ::PKCS12_parse(p12.get(), password, &key, nullptr, nullptr) != 1) return nullptr;
    // The smart pointer takes ownership of the parsed key and frees it.
    return crypto::EvpPkeyPtr(key);
  }

  // Built on the same security context as the dialogs, so the key and marker paths it returns are
  // where StorePrivateKey writes.
  VeskX509Util m_util{nullptr, &m_security};
};

// "Secret" and "secret" differ only in case. OK is enabled as soon as both edits hold text, but
// pressing it with unequal texts raises one mismatch box and leaves the dialog open.
TEST_F(KeyDialog, DifferentTextsKeepAskingEqualOnesClose) {
  VeskCertImportKey dialog(nullptr, &m_security);
  const int closed = Run(dialog, [&](TDialog& d) {
    EXPECT_TRUE(Enabled(d, kPassword));
    EXPECT_TRUE(Enabled(d, kRepeat));
    EXPECT_TRUE(Enabled(d, kBox));
    EXPECT_FALSE(Checked(d, kBox));
    EXPECT_FALSE(Enabled(d, kOk));
    d.Type(kPassword, "Secret");
    EXPECT_FALSE(Enabled(d, kOk)) << "the repetition is still empty";
    d.Type(kRepeat, "secret");
    EXPECT_TRUE(Enabled(d, kOk));
    d.Click(kOk);  // compared case-sensitively
    EXPECT_TRUE(d.IsCreated());
    // SetText clears the repetition without typing, and OK goes off again, so the check follows
    // every change of content.
    d.SetText(kRepeat, "");
    EXPECT_FALSE(Enabled(d, kOk));
    d.Type(kRepeat, "Secret");
    d.Click(kOk);
  });
  EXPECT_EQ(closed, IDOK);
  // Both getters still answer after the window is gone, so the texts are kept when OK closes the
  // dialog.
  EXPECT_EQ(dialog.GetPassword(), "Secret");
  EXPECT_EQ(dialog.GetRepeatedPassword(), "Secret");
  EXPECT_FALSE(dialog.IsExportable());
  const auto boxes = m_app.Presenter().Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Caption, "Private Key importing");
  EXPECT_EQ(boxes[0].Text, "Password and its repetition are not equal. Try again.");
}

TEST_F(KeyDialog, LeavingBothEditsEnablesOkOnlyWithTexts) {
  // The third constructor argument replaces the default caption.
  VeskCertImportKey dialog(nullptr, &m_security, "Own title");
  const int closed = Run(dialog, [&](TDialog& d) {
    EXPECT_EQ(d.GetCaption(), "Own title");
    // Two empty edits left behind would protect the key with nothing.
    d.LeaveFocus(kPassword);
    d.LeaveFocus(kRepeat);
    EXPECT_FALSE(Enabled(d, kOk));
    // Here the texts are set and then focus leaves each edit, so leaving an edit also re-evaluates
    // OK, not only typing.
    d.SetText(kPassword, "abc");
    d.SetText(kRepeat, "abc");
    d.LeaveFocus(kPassword);
    d.LeaveFocus(kRepeat);
    EXPECT_TRUE(Enabled(d, kOk));
    // The box toggles the permission both ways.
    d.Click(kBox);
    EXPECT_TRUE(Checked(d, kBox));
    EXPECT_TRUE(dialog.IsExportable());
    d.Click(kBox);
    EXPECT_FALSE(Checked(d, kBox));
    // An id the dialog does not handle raises a box whose text starts with that id, and the dialog
    // stays open for the cancel that follows.
    dialog.EvCommand(4711, nullptr, BN_CLICKED);
    d.Click(IDCANCEL);  // "Do not import"
  });
  EXPECT_EQ(closed, IDCANCEL);
  EXPECT_FALSE(dialog.IsExportable());
  const auto boxes = m_app.Presenter().Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text,
            "4711\nPrivate Key importing internal error.\r\nPlease, inform to the Call Center the above code.");
}

TEST_F(KeyDialog, StoresTheKeyAndTheExportMarkerWhenTicked) {
  // Each pass uses a different owner (m_user, then m_server), so the second pass finds no marker
  // left behind by the first.
  for (bool exportable : {true, false}) {
    SCOPED_TRACE(exportable ? "exportable" : "not exportable");
    vesktest::Issued& owner = exportable ? m_user : m_server;
    VeskCertImportKey dialog(nullptr, &m_security);
    Accept(dialog, "key password", exportable);
    ASSERT_TRUE(dialog.StorePrivateKey(owner.get(), owner.key.get()));

    const std::string keyFile = m_util.PrivateKeyFile(owner.get());
    crypto::EvpPkeyPtr stored = OpenKeyFile(keyFile, "key password");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(::EVP_PKEY_eq(stored.get(), owner.key.get()), 1);
    // Zero-initialised so that st_mode is defined; the mode is masked with 0777 to compare only
    // the permission bits, which must be owner read and write.
    struct stat info {};
    ASSERT_EQ(::stat(keyFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The export marker file exists exactly when the box was ticked.
    EXPECT_EQ(std::filesystem::exists(m_util.ExportMarkerFile(owner.get())), exportable);
  }
  EXPECT_TRUE(m_app.Presenter().Boxes().empty());
}

TEST_F(KeyDialog, FailedStoreTellsWhy) {
  // A file where the key folder belongs: nothing can be made below it.
  vesktest::WriteText(m_dir / "security/certificates/personal/keys", "in the way");
  VeskCertImportKey dialog(nullptr, &m_security);
  Accept(dialog, "pw", false);
  EXPECT_FALSE(dialog.StorePrivateKey(m_user.get(), m_user.key.get()));
  // A key the library refuses to write also says that nothing was stored.
  EXPECT_FALSE(dialog.StorePrivateKey(m_user.get(), nullptr));
  const auto boxes = m_app.Presenter().Boxes();
  // The two failures raise three boxes in all: only the first is checked for the fopen failure,
  // and the list ends with the "Certificates Admin" notice.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].Caption, "Certificate Private Key");
  EXPECT_NE(boxes[0].Text.find("(fopen)"), std::string::npos) << boxes[0].Text;
  EXPECT_EQ(boxes[1].Caption, "Certificate Private Key");
  EXPECT_EQ(boxes[2].Caption, "Certificates Admin");
  EXPECT_EQ(boxes[2].Text, "Certofocate Private key was not stored");
}

TEST_F(KeyDialog, RefusesToExistWithoutSecurity) {
  // A null security context makes construction throw, so no dialog exists without one.
  EXPECT_THROW(VeskCertImportKey(nullptr, nullptr), VeskSecurityException);
  VeskCertImportKey dialog(nullptr, &m_security);
  EXPECT_STREQ(dialog.GetClassNameA(), "VeskCertImportKey");
}

}  // namespace
