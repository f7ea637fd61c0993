// SPDX-License-Identifier: Apache-2.0
// Every step of the file dialogs reachable as a person works them: Search enabling the next step, where typing starts, mnemonics.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "palisar/dialogs/veskcertimportkey.h"
#include "palisar/dialogs/veskexportcert.h"
#include "palisar/dialogs/veskimportcert.h"
#include "palisar/line/veskusesecurity.h"
#include "quenor/base/veskdiskobject.h"
#include "tests/gui/qtdialogtest.h"
#include "tests/support/testpki.h"

namespace {

class GuiReach : public vesktest::QtDialogTest {
 protected:
  GuiReach() : QtDialogTest("gui-reach"), m_cert(vesktest::MakeCert(vesktest::LeafSpec("Reach User"))) {
    VeskDiskObject::SetApplicationDirectory(m_dir.Path());
  }
  ~GuiReach() override { VeskDiskObject::SetApplicationDirectory(""); }

  // Answers the next file dialog, once it is up, with path, as a person picking it.
  static void AnswerFileDialog(const std::string& path) {
    auto* poll = new QTimer(QApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      poll->stop();
      poll->deleteLater();
      dialog->selectFile(QString::fromStdString(path));
      static_cast<QDialog*>(dialog)->accept();  // the file dialog's own accept checks the name
    });
    poll->start(10);
  }

  // Shows the dialog's window and waits until it is the active one (shortcuts need it).
  QWidget* ShowActive(TDialog& dialog) {
    QWidget* w = m_presenter->WidgetOf(dialog);
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    return w;
  }

  vesktest::TempDir m_dir;
  VeskUseSecurity m_security{true, false};
  vesktest::Issued m_cert;
};

TEST_F(GuiReach, SearchEnablesTheStepTheChosenFileMakesPossible) {
  using Import = VeskImportCertificates;
  using Export = VeskExportCertificate;
  const struct {
    const char* file;
    bool exporting;
    bool personal;
    bool passwordEnabled;
    bool actionEnabled;
  } rows[] = {
      // Files that need no password: the action at once.
      {"chain.pem", false, false, false, true},
      {"server.cer", false, false, false, true},
      {"server.crt", false, false, false, true},
      {"bundle.p7b", false, false, false, true},
      {"bundle.spc", false, false, false, true},
      {"revoked.crl", false, false, false, true},
      {"base64.cer", true, false, false, true},
      {"path.p7b", true, false, false, true},
      // PKCS#12 files: the password first.
      {"user.pfx", false, false, true, false},
      {"user.p12", false, false, true, false},
      {"personal.pfx", true, true, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.file) + (row.exporting ? " (export)" : " (import)"));
    const std::string path = m_dir / row.file;
    // A file to read must exist; one to write must not (the overwrite question would ask).
    if (!row.exporting) std::ofstream(path) << "x";
    std::unique_ptr<TDialog> dialog;
    int searchId = 0, passwordId = 0, actionId = 0;
    if (row.exporting) {
      dialog = std::make_unique<Export>(nullptr, &m_security, VeskDate::USEnglish, row.personal, m_cert.get(),
                                        nullptr, nullptr);
      searchId = Export::kSearchButton;
      passwordId = Export::kPasswordEdit;
      actionId = Export::kExportButton;
    } else {
      dialog = std::make_unique<Import>(nullptr, &m_security, VeskDate::USEnglish, Import::kImportTemplate);
      searchId = Import::kSearchButton;
      passwordId = Import::kPasswordEdit;
      actionId = Import::kImportButton;
    }
    ASSERT_TRUE(dialog->Create());
    if (row.exporting && std::string(row.file) == "path.p7b") {
      QTest::mouseClick(Widget<QRadioButton>(*dialog, Export::kPkcs7Radio), Qt::LeftButton, {}, QPoint(6, 5));
    }
    AnswerFileDialog(path);
    QTest::mouseClick(Widget<QPushButton>(*dialog, searchId), Qt::LeftButton);
    EXPECT_EQ(Widget<QLineEdit>(*dialog, passwordId)->isEnabled(), row.passwordEnabled);
    EXPECT_EQ(Widget<QPushButton>(*dialog, actionId)->isEnabled(), row.actionEnabled);
    if (row.passwordEnabled) {
      QTest::keyClicks(Widget<QLineEdit>(*dialog, passwordId), "pw");
      EXPECT_TRUE(Widget<QPushButton>(*dialog, actionId)->isEnabled()) << "the password completes it";
    }
    dialog->Destroy(IDCANCEL);
  }
}

TEST_F(GuiReach, InitialFocusFollowsTheSetUp) {
  using Export = VeskExportCertificate;
  struct Row {
    const char* name;
    std::function<std::unique_ptr<TDialog>()> make;
    int focused;
  };
  const Row rows[] = {
      {"import", [&] { return std::make_unique<VeskImportCertificates>(nullptr, &m_security, VeskDate::USEnglish,
                                                                       VeskImportCertificates::kImportTemplate); },
       VeskImportCertificates::kFileNameEdit},
      {"export of another's certificate: the format first",
       [&] { return std::make_unique<Export>(nullptr, &m_security, VeskDate::USEnglish, false, m_cert.get(), nullptr,
                                             nullptr); },
       Export::kBase64Radio},
      {"export of a personal certificate: its one format is set, the name comes first",
       [&] { return std::make_unique<Export>(nullptr, &m_security, VeskDate::USEnglish, true, m_cert.get(), nullptr,
                                             nullptr); },
       Export::kFileNameEdit},
      {"private key password", [&] { return std::make_unique<VeskCertImportKey>(nullptr, &m_security); },
       VeskCertImportKey::kPasswordEdit},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<TDialog> dialog = row.make();
    ASSERT_TRUE(dialog->Create());
    QWidget* expected = Widget(*dialog, row.focused);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(m_presenter->WidgetOf(*dialog)->focusWidget(), expected);
    EXPECT_EQ(GetFocus(), dialog->GetControl(row.focused)->GetHandle());
    ShowActive(*dialog);
    EXPECT_EQ(QApplication::focusWidget(), expected);
    if (row.focused == VeskImportCertificates::kFileNameEdit) {
      // Typed at once, the name lands in the box.
      QTest::keyClicks(QApplication::focusWidget(), "typed.pem");
      EXPECT_EQ(dialog->GetControl(row.focused)->GetCaption(), "typed.pem");
    }
    dialog->Destroy(IDCANCEL);
  }
}

TEST_F(GuiReach, LabelMnemonicsFocusTheirControlAndButtonMnemonicsClick) {
  VeskCertImportKey dialog(nullptr, &m_security);
  ASSERT_TRUE(dialog.Create());
  QWidget* window = ShowActive(dialog);
  auto* password = Widget<QLineEdit>(dialog, VeskCertImportKey::kPasswordEdit);
  auto* repeat = Widget<QLineEdit>(dialog, VeskCertImportKey::kRepeatEdit);
  ASSERT_EQ(QApplication::focusWidget(), password);

  // The label keeps its mark, so the letter shows underlined, and leads to its box.
  QLabel* repeatLabel = nullptr;
  for (auto* label : window->findChildren<QLabel*>()) {
    if (label->buddy() == repeat) repeatLabel = label;
  }
  ASSERT_NE(repeatLabel, nullptr);
  EXPECT_EQ(repeatLabel->text().toStdString(), "&Repeat password:");
  QTest::keyClick(window, Qt::Key_R, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), repeat);
  EXPECT_TRUE(password->text().isEmpty()) << "Alt+R typed nothing";
  QTest::keyClick(window, Qt::Key_P, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), password);

  // A frame's mnemonic ("Private &key :") leads to the first control inside it, though
  // the controls are the dialog's children laid over the frame.
  const auto frames = window->findChildren<QGroupBox*>();
  ASSERT_EQ(frames.size(), 1);
  EXPECT_EQ(frames[0]->title().toStdString(), "Private &key :");
  QTest::keyClick(window, Qt::Key_R, Qt::AltModifier);
  ASSERT_EQ(QApplication::focusWidget(), repeat);
  QTest::keyClick(window, Qt::Key_K, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), password);
  EXPECT_TRUE(repeat->text().isEmpty()) << "Alt+K typed nothing";

  // A button's mnemonic presses it: "&Check here ..." marks the box in the model.
  EXPECT_FALSE(dialog.IsExportable());
  QTest::keyClick(window, Qt::Key_C, Qt::AltModifier);
  QTest::qWait(200);  // a mnemonic press is animated before it clicks
  EXPECT_TRUE(dialog.IsExportable());
  dialog.Destroy(IDCANCEL);
}

}  // namespace
