// SPDX-License-Identifier: Apache-2.0
// The security alert on real widgets (offscreen): the verdicts' pictures and texts, the
// blank fourth line, Show Certificate disabled without a certificate, and Continue.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "palisar/dialogs/veskcertsecurityalert.h"
#include "palisar/line/veskusesecurity.h"
#include "platform/winapi/codepage.h"
#include "tests/gui/qtdialogtest.h"

namespace {

using A = VeskCertSecurityAlert;

class SecurityAlertWidgets : public vesktest::QtDialogTest {
 protected:
  VeskUseSecurity m_security{true, false};
};

TEST_F(SecurityAlertWidgets, VerdictsBecomePicturesAndTextsAndContinueClosesWithOne) {
  // The date is fine; the subject and the other line are not.
  A alert(nullptr, &m_security, VeskDate::Brazilian, nullptr, nullptr, true, true, false, false, 27);
  ASSERT_TRUE(alert.Create());
  QWidget* window = m_presenter->WidgetOf(alert);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Security Alert");

  for (int icon : {A::kPicture, A::kTrustIcon, A::kDateIcon, A::kSubjectIcon, A::kOtherIcon}) {
    SCOPED_TRACE(icon);
    QLabel* label = Widget<QLabel>(alert, icon);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->pixmap().isNull()) << "a system picture, not a placeholder";
    EXPECT_TRUE(label->text().isEmpty());
  }
  EXPECT_EQ(Widget<QLabel>(alert, A::kSubjectText)->text().toStdString(),
            "The certificate has an invalid subject or it does not correspond to the host name that is being connected.");
  EXPECT_EQ(Widget<QLabel>(alert, A::kOtherText)->text().toStdString(),
            "Certificate untrusted for the purpose specified.");
  // The picture at the top is the alert's own bitmap, none of the verdict signs.
  const QImage own = Widget<QLabel>(alert, A::kPicture)->pixmap().toImage();
  for (int icon : {A::kTrustIcon, A::kSubjectIcon, A::kOtherIcon}) {
    EXPECT_NE(own, Widget<QLabel>(alert, icon)->pixmap().toImage()) << icon;
  }
  // Trust (information) and subject (error) show different pictures.
  EXPECT_NE(Widget<QLabel>(alert, A::kTrustIcon)->pixmap().toImage(),
            Widget<QLabel>(alert, A::kSubjectIcon)->pixmap().toImage());
  EXPECT_FALSE(Widget<QPushButton>(alert, A::kShowCertificate)->isEnabled());

  QPushButton* go = Widget<QPushButton>(alert, A::kContinue);
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->text(), "Co&ntinue");
  QTest::mouseClick(go, Qt::LeftButton);
  EXPECT_FALSE(alert.IsCreated());
  EXPECT_EQ(alert.GetReturnValue(), A::kContinue);
}

TEST_F(SecurityAlertWidgets, AnEmptyFourthLineShowsNothing) {
  A alert(nullptr, &m_security, VeskDate::Brazilian, nullptr, nullptr, true, true, true, true, 50);
  ASSERT_TRUE(alert.Create());
  QLabel* icon = Widget<QLabel>(alert, A::kOtherIcon);
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->pixmap().isNull());
  EXPECT_TRUE(icon->text().isEmpty()) << "no placeholder for a line without a picture";
  EXPECT_TRUE(Widget<QLabel>(alert, A::kOtherText)->text().isEmpty());
  alert.Destroy(A::kCancel);
}

}  // namespace
