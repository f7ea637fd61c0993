// SPDX-License-Identifier: Apache-2.0
// The certificate selection dialog on real widgets: its list, its title and a double click that chooses.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "palisar/crypto/opensslptr.h"
#include "palisar/dialogs/veskx509select.h"
#include "palisar/line/veskusesecurity.h"
#include "tests/gui/qtdialogtest.h"
#include "tests/support/testpki.h"

namespace {

// A dialog fixture that also holds the security object whose address the dialog under test is
// given.
class GuiSelect : public vesktest::QtDialogTest {
 protected:
  GuiSelect() : QtDialogTest("gui-select") {}

  VeskUseSecurity m_security{true, false};
};

TEST_F(GuiSelect, ListsTheOfferedCertificatesAndADoubleClickChooses) {
  // The first row is expected as the common name; the second certificate keeps only an
  // organization in its subject, so its row is expected to read "Second Org".
  const vesktest::Issued first = vesktest::MakeCert(vesktest::LeafSpec("First Person"));
  vesktest::CertSpec orgOnly = vesktest::LeafSpec("second.example.org");
  orgOnly.subject = {{"O", "Second Org"}};
  const vesktest::Issued second = vesktest::MakeCert(orgOnly);
  // Pushed in this order, which is the order the list is expected to show.
  palisar::crypto::X509StackRefPtr offered(sk_X509_new_null());
  sk_X509_push(offered.get(), first.get());
  sk_X509_push(offered.get(), second.get());

  QStringList texts;
  QString title;
  bool showEnabled = false;
  // The hook runs while the dialog is modal, so what it sees goes into locals that are checked
  // once ExecuteSel returns.
  m_presenter->SetModalHook([&](TDialog& d) {
    QListWidget* list = Widget<QListWidget>(d, VeskX509Select::kListId);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    title = m_presenter->WidgetOf(d)->windowTitle();
    showEnabled = Widget<QPushButton>(d, VeskX509Select::kShowId)->isEnabled();
    // The row at index 1, the second certificate.
    const QRect row = list->visualItemRect(list->item(1));
    // A person's double click starts with a press of its own, which the list needs to see.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    // Cancels if the double click did not end the dialog, so that ExecuteSel returns and the
    // expectation below fails instead of hanging.
    if (!d.IsModalEnded()) d.Click(IDCANCEL);
  });
  VeskX509Select dialog(nullptr, &m_security, VeskDate::Brazilian, offered.get(), nullptr, "Host");
  EXPECT_EQ(dialog.ExecuteSel(), 1);
  EXPECT_EQ(texts, QStringList({"First Person", "Second Org"}));
  // The host name passed to the dialog leads its title.
  EXPECT_EQ(title, "Host - Select Certificate");
  EXPECT_TRUE(showEnabled);
}

}  // namespace
