// SPDX-License-Identifier: Apache-2.0
// The import dialogs on real widgets: hidden password entry, the states set-up gives, input reaching them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "palisar/dialogs/veskcertimportkey.h"
#include "palisar/dialogs/veskimportcert.h"
#include "palisar/line/veskusesecurity.h"
#include "tests/gui/qtdialogtest.h"

namespace {

// Creates the import dialogs from their templates on real widgets and types into them. The tests
// check that passwords are echoed hidden and that the controls start disabled. They also check
// that each dialog enables the password field and its action button according to what is typed.
// Every dialog shares the fixture's VeskUseSecurity, built with true and false, and each test
// destroys its dialog with IDCANCEL after its checks.
class GuiImport : public vesktest::QtDialogTest {
 protected:
  GuiImport() : QtDialogTest("gui-import") {}

  VeskUseSecurity m_security{true, false};
};

TEST_F(GuiImport, FileDialogsHidePasswordsAndFollowTheFileName) {
  // One row per template: the same typed PEM name enables the Import template's button, but the A3
  // template's Ok stays off for it.
  const struct {
    int templateId;
    const char* title;
    const char* button;
    const char* typed;
    bool importEnabled;
  } rows[] = {
      {VeskImportCertificates::kImportTemplate, "Certificates importing", "&Import", "chain.pem", true},
      {VeskImportCertificates::kA3Template, "A3 type Certificates", "&Ok", "chain.pem", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.title);
    // The template id picks which of the two layouts, titles and button texts is built.
    VeskImportCertificates dialog(nullptr, &m_security, VeskDate::Brazilian, row.templateId);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(m_presenter->WidgetOf(dialog)->windowTitle().toStdString(), row.title);
    auto* file = Widget<QLineEdit>(dialog, VeskImportCertificates::kFileNameEdit);
    auto* password = Widget<QLineEdit>(dialog, VeskImportCertificates::kPasswordEdit);
    auto* import = Widget<QPushButton>(dialog, VeskImportCertificates::kImportButton);
    ASSERT_TRUE(file && password && import);
    EXPECT_EQ(import->text().toStdString(), row.button);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(password->isEnabled());
    EXPECT_FALSE(import->isEnabled());

    QTest::keyClicks(file, row.typed);
    EXPECT_EQ(dialog.GetFileName(), row.typed);
    EXPECT_EQ(import->isEnabled(), row.importEnabled);
    // clear() empties the box first, so the next keyClicks leaves just user.p12 and no leftover
    // chain.pem.
    file->clear();
    QTest::keyClicks(file, "user.p12");
    // In both templates, a .p12 name turns the password field on and keeps the action off until a
    // password is typed.
    EXPECT_TRUE(password->isEnabled());
    EXPECT_FALSE(import->isEnabled());
    QTest::keyClicks(password, "secret");
    EXPECT_EQ(dialog.GetPassword(), "secret");
    EXPECT_TRUE(import->isEnabled());
    dialog.Destroy(IDCANCEL);
  }
}

TEST_F(GuiImport, KeyDialogChecksItsBoxOncePerClick) {
  VeskCertImportKey dialog(nullptr, &m_security);
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(m_presenter->WidgetOf(dialog)->windowTitle().toStdString(), "Private key importing");
  auto* password = Widget<QLineEdit>(dialog, VeskCertImportKey::kPasswordEdit);
  auto* repeat = Widget<QLineEdit>(dialog, VeskCertImportKey::kRepeatEdit);
  auto* box = Widget<QCheckBox>(dialog, VeskCertImportKey::kExportableBox);
  auto* ok = Widget<QPushButton>(dialog, VeskCertImportKey::kOkButton);
  ASSERT_TRUE(password && repeat && box && ok);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(repeat->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_FALSE(box->isChecked());

  QTest::keyClicks(password, "pw");
  QTest::keyClicks(repeat, "pw");
  // OK becomes enabled once both fields hold the same typed text, pw.
  EXPECT_TRUE(ok->isEnabled());
  // Clicked 6 pixels from the left at half height; two clicks must toggle the box on and then off,
  // each time reaching IsExportable.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(dialog.IsExportable());
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(dialog.IsExportable());
  dialog.Destroy(IDCANCEL);
}

}  // namespace
