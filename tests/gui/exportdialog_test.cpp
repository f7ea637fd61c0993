// SPDX-License-Identifier: Apache-2.0
// The export dialog on real widgets: its template's texts, the heading's own font, input reaching the model.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "palisar/dialogs/veskexportcert.h"
#include "palisar/line/veskusesecurity.h"
#include "quenor/base/veskdiskobject.h"
#include "tests/gui/qtdialogtest.h"
#include "tests/support/testpki.h"

namespace {

using Dialog = VeskExportCertificate;

// Builds the certificate export dialog from its template on real widgets and drives it with mouse
// and keyboard. It checks the template's texts, the heading's font and the states the model
// reports back through GetFormat, IsPkcs7PathOn and GetFileName. For the test's lifetime, the
// fixture points VeskDiskObject's application directory at a temporary directory and sets it back
// to empty afterwards. It also issues one test certificate whose subject name opens the heading.
class GuiExport : public vesktest::QtDialogTest {
 protected:
  GuiExport() : QtDialogTest("gui-export"), m_cert(vesktest::MakeCert(vesktest::LeafSpec("Widget User"))) {
    VeskDiskObject::SetApplicationDirectory(m_dir.Path());
  }
  ~GuiExport() override { VeskDiskObject::SetApplicationDirectory(""); }

  // Clicks 6 pixels from the left edge at half the height instead of at the widget's centre; each
  // call is one press and release, so a box toggles once.
  static void ClickBox(QAbstractButton* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

  vesktest::TempDir m_dir;
  VeskUseSecurity m_security{true, false};
  vesktest::Issued m_cert;
};

TEST_F(GuiExport, TemplateBuildsIntoWidgetsThatDriveTheModel) {
  // The fourth argument is the flag the reach tests call personal; with it off, the PKCS#12 radio
  // starts disabled.
  Dialog dialog(nullptr, &m_security, VeskDate::USEnglish, false, m_cert.get(), nullptr, nullptr);
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(m_presenter->WidgetOf(dialog)->windowTitle().toStdString(), "Certificate Exporting");

  auto* heading = Widget<QLabel>(dialog, Dialog::kHeading);
  ASSERT_NE(heading, nullptr);
  EXPECT_TRUE(heading->text().startsWith("Widget User")) << heading->text().toStdString();
  EXPECT_EQ(heading->font().family().toStdString(), "Verdana");
  EXPECT_EQ(heading->font().weight(), QFont::DemiBold);
  EXPECT_NE(heading->font(), m_presenter->WidgetOf(dialog)->font()) << "the heading has a font of its own";

  // Texts are compared exactly as the template spells them, mnemonic marks and the double space
  // before encoded included.
  const struct {
    int id;
    const char* text;
  } radios[] = {
      {Dialog::kBase64Radio, "X509 Certificate &Base 64 encoded(*.cer)"},
      {Dialog::kPkcs7Radio, "X509 Certificate PKCS#&7  encoded(*p7b)"},
      {Dialog::kPkcs12Radio, "X509 Certificate - Personal Information PKCS#&12 format (*.pfx)"},
  };
  for (const auto& radio : radios) {
    auto* button = Widget<QRadioButton>(dialog, radio.id);
    ASSERT_NE(button, nullptr) << radio.id;
    EXPECT_EQ(button->text().toStdString(), radio.text);
  }
  auto* base64 = Widget<QRadioButton>(dialog, Dialog::kBase64Radio);
  auto* pkcs7 = Widget<QRadioButton>(dialog, Dialog::kPkcs7Radio);
  auto* pkcs12 = Widget<QRadioButton>(dialog, Dialog::kPkcs12Radio);
  auto* path = Widget<QCheckBox>(dialog, Dialog::kPkcs7PathBox);
  auto* file = Widget<QLineEdit>(dialog, Dialog::kFileNameEdit);
  auto* password = Widget<QLineEdit>(dialog, Dialog::kPasswordEdit);
  auto* exportButton = Widget<QPushButton>(dialog, Dialog::kExportButton);
  // The three radios were already checked for null by the loop above; this covers the remaining
  // widgets.
  ASSERT_TRUE(path && file && password && exportButton);
  EXPECT_TRUE(base64->isChecked());
  EXPECT_FALSE(pkcs12->isEnabled());
  EXPECT_FALSE(path->isEnabled());
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(exportButton->isDefault());
  // Export starts disabled while the file name is empty; the first typed name enables it.
  EXPECT_FALSE(exportButton->isEnabled());

  // Choosing PKCS#7 with the mouse: one radio checked, its option usable and ticked once per click.
  ClickBox(pkcs7);
  // A single click on PKCS#7 is enough for the model to report kPkcs7 and for the path box to
  // become usable.
  EXPECT_EQ(dialog.GetFormat(), Dialog::kPkcs7);
  EXPECT_TRUE(pkcs7->isChecked());
  EXPECT_FALSE(base64->isChecked());
  ASSERT_TRUE(path->isEnabled());
  ClickBox(path);
  EXPECT_TRUE(path->isChecked());
  EXPECT_TRUE(dialog.IsPkcs7PathOn());

  QTest::keyClicks(file, "widget");
  EXPECT_EQ(dialog.GetFileName(), "widget");
  EXPECT_TRUE(exportButton->isEnabled());
  // Leaving the field gives the name the format's extension.
  file->setFocus();
  // editingFinished is emitted by hand rather than by moving focus away. The dialog then appends
  // the PKCS#7 extension, so widget becomes widget.p7b in both the widget and the model.
  QMetaObject::invokeMethod(file, "editingFinished");
  EXPECT_EQ(file->text().toStdString(), "widget.p7b");
  EXPECT_EQ(dialog.GetFileName(), "widget.p7b");
  // Closed with IDCANCEL without ever pressing Export.
  dialog.Destroy(IDCANCEL);
}

}  // namespace
