// SPDX-License-Identifier: Apache-2.0
// The certificate viewer on real widgets (offscreen): tabs, pages, fonts, line breaks and the path tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

#include "palisar/dialogs/veskcertdlg.h"
#include "palisar/x509/veskx509cert.h"
#include "tests/gui/qtdialogtest.h"
#include "tests/palisar/x509/x509fixture.h"

namespace {

using Dlg = VeskCertificateDlg;

class CertViewerGui : public vesktest::AppDirFixture, public vesktest::QtDialogTest {
 protected:
  CertViewerGui()
      : m_root(vesktest::MakeCert(vesktest::CaSpec("Root"))),
        m_inter(vesktest::MakeCert(vesktest::CaSpec("Inter"), &m_root)),
        m_leaf(vesktest::MakeCert(vesktest::LeafSpec("leaf.example.org"), &m_inter)) {
    vesktest::WritePemCerts(Trusted(), {m_root.get()});
    vesktest::WritePemCerts(Intermediates(), {m_inter.get()});
  }

  vesktest::Issued m_root, m_inter, m_leaf;
};

TEST_F(CertViewerGui, PagesFontsAndThePathTreeOnWidgets) {
  VeskX509Certificate cert(nullptr, m_leaf.get(), &m_security, nullptr, false, false, false);
  Dlg dlg(nullptr, &m_security, VeskDate::Brazilian, nullptr, nullptr, &cert);
  ASSERT_TRUE(dlg.Create());

  auto* tabs = Widget<QTabBar>(dlg, Dlg::kTabs);
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(2), "Certification Path");

  // CR LF breaks one line, not two; the General text is bold.
  auto* general = Widget<QPlainTextEdit>(dlg, Dlg::kGeneralText);
  ASSERT_NE(general, nullptr);
  EXPECT_FALSE(general->isHidden());
  EXPECT_FALSE(general->toPlainText().contains('\r'));
  EXPECT_TRUE(general->toPlainText().startsWith("\n        Issued to: \n\n            leaf.example.org\n\n"))
      << general->toPlainText().toStdString();
  EXPECT_TRUE(general->font().bold());
  EXPECT_TRUE(Widget<QPlainTextEdit>(dlg, Dlg::kDetailsValue)->isHidden());

  // The signature is shown in the fixed-pitch font.
  tabs->setCurrentIndex(1);
  auto* value = Widget<QPlainTextEdit>(dlg, Dlg::kDetailsValue);
  EXPECT_FALSE(value->isHidden());
  EXPECT_TRUE(general->isHidden());
  ASSERT_TRUE(dlg.SelectItem(Dlg::kDetailsList, 3));
  EXPECT_EQ(value->font().family(), "COURIER NEW");
  EXPECT_EQ(value->font().pixelSize(), 15);
  // Its lines are kept as written, and the font's asked-for width makes a full line
  // of 18 bytes fit the box as it did where the layout was made.
  EXPECT_EQ(value->lineWrapMode(), QPlainTextEdit::NoWrap);
  const QString firstLine = value->toPlainText().section('\n', 0, 0);
  ASSERT_GE(firstLine.size(), 44) << firstLine.toStdString();
  EXPECT_LE(QFontMetrics(value->font()).horizontalAdvance(firstLine), value->viewport()->width());

  // The path page: the tree takes the focus; choosing the intermediate enables Show.
  tabs->setCurrentIndex(2);
  auto* tree = Widget<QTreeWidget>(dlg, Dlg::kPathTree);
  auto* show = Widget<QPushButton>(dlg, Dlg::kShowCertificate);
  EXPECT_FALSE(tree->isHidden());
  EXPECT_EQ(m_presenter->WidgetOf(dlg)->focusWidget(), tree);
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  EXPECT_EQ(root->text(0), "Root");
  ASSERT_EQ(root->childCount(), 1);
  QTreeWidgetItem* inter = root->child(0);
  EXPECT_EQ(inter->text(0), "Inter");
  ASSERT_EQ(inter->childCount(), 1);
  EXPECT_EQ(tree->currentItem(), inter->child(0));
  EXPECT_FALSE(show->isEnabled());
  tree->setCurrentItem(inter);
  EXPECT_TRUE(show->isEnabled());
  dlg.Destroy(IDCANCEL);
}

}  // namespace
