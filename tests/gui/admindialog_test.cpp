// SPDX-License-Identifier: Apache-2.0
// The certificate administration on real widgets: its tabs, purposes and lists, and input reaching the model.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

#include "palisar/dialogs/roraredavuz.h"
#include "palisar/line/veskusesecurity.h"
#include "quenor/base/veskdiskobject.h"
#include "tests/gui/qtdialogtest.h"
#include "tests/support/testpki.h"

namespace {

using Dlg = RoraRedaVuzinDlg;

class GuiAdmin : public vesktest::QtDialogTest {
 protected:
  // The dialog finds its certificate stores under the application directory, so pointing that at
  // the temporary directory makes it read the files this test writes; the destructor clears it
  // again.
  GuiAdmin() : QtDialogTest("gui-admin") { VeskDiskObject::SetApplicationDirectory(m_dir.Path()); }
  ~GuiAdmin() override { VeskDiskObject::SetApplicationDirectory(""); }

  vesktest::TempDir m_dir;
  VeskUseSecurity m_security{true, false};
};

TEST_F(GuiAdmin, ListsTabsAndPurposesOnWidgets) {
  // A root authority and a leaf issued by it, so the leaf's issuer column can name the root.
  const vesktest::Issued root = vesktest::MakeCert(vesktest::CaSpec("Gui Root"));
  const vesktest::Issued leaf = vesktest::MakeCert(vesktest::LeafSpec("gui.example"), &root);
  // The leaf goes to the other-certificates store and the root to the trusted CAs, and the
  // personal store is left empty.
  vesktest::WritePemCerts(m_dir / "security/certificates/other/X509CertDB.mep", {leaf.get()});
  vesktest::WritePemCerts(m_dir / "security/certificates/trustedCAs/X509CertDB.mep", {root.get()});

  Dlg dialog(nullptr, &m_security, VeskDate::Brazilian);
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(m_presenter->WidgetOf(dialog)->windowTitle().toStdString(), "Certificates Admin");
  auto* tabs = Widget<QTabBar>(dialog, Dlg::kTabControl);
  auto* purposes = Widget<QComboBox>(dialog, Dlg::kPurposeCombo);
  auto* other = Widget<QTreeWidget>(dialog, Dlg::kOtherList);
  auto* personal = Widget<QTreeWidget>(dialog, Dlg::kPersonalList);
  auto* show = Widget<QPushButton>(dialog, Dlg::kShowButton);
  auto* label = Widget<QLabel>(dialog, Dlg::kPurposesLabel);
  // Every widget the checks use must exist before any of them is read.
  ASSERT_TRUE(tabs && purposes && other && personal && show && label);

  ASSERT_EQ(tabs->count(), 4);
  EXPECT_EQ(tabs->tabText(1).toStdString(), "Other Certificates");
  ASSERT_EQ(purposes->count(), 5);
  EXPECT_EQ(purposes->itemText(0).toStdString(), "<All>");
  // The personal tab comes up first; with no personal certificates, its only row is the not-found
  // text.
  EXPECT_TRUE(personal->isVisible());
  EXPECT_FALSE(other->isVisible());
  ASSERT_EQ(personal->topLevelItemCount(), 1);
  EXPECT_EQ(personal->topLevelItem(0)->text(0).toStdString(), "Certificate not found");
  EXPECT_EQ(personal->headerItem()->text(3).toStdString(), "Serial Number");

  // The user's tab choice and row click reach the model; the model's answers reach the widgets.
  tabs->setCurrentIndex(Dlg::kOtherTab);
  EXPECT_EQ(dialog.GetCurrentTab(), Dlg::kOtherTab);
  EXPECT_TRUE(other->isVisible());
  EXPECT_FALSE(personal->isVisible());
  ASSERT_EQ(other->topLevelItemCount(), 1);
  EXPECT_EQ(other->topLevelItem(0)->text(0).toStdString(), "gui.example");
  EXPECT_EQ(other->topLevelItem(0)->text(1).toStdString(), "Gui Root");
  // Show stays disabled until a row is selected.
  EXPECT_FALSE(show->isEnabled());
  other->topLevelItem(0)->setSelected(true);
  EXPECT_EQ(dialog.GetSelectedIndex(Dlg::kOtherTab), 0);
  EXPECT_TRUE(show->isEnabled());
  // The label lists the selected certificate's purposes in the exact text the dialog produces,
  // trailing space and CR LF included.
  EXPECT_EQ(label->text().toStdString(), "Server authentication \r\n");

  // A purpose the leaf does not serve empties the other list of rows.
  purposes->activated(3);
  EXPECT_EQ(dialog.GetPurpose(), Dlg::kMailPurpose);
  EXPECT_EQ(other->topLevelItemCount(), 0);
  EXPECT_FALSE(show->isEnabled());
  // The dialog is destroyed before it leaves scope, so its windows are gone before the fixture
  // resets the directory.
  dialog.Destroy(IDCANCEL);
}

}  // namespace
