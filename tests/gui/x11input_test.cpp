// SPDX-License-Identifier: Apache-2.0
// The Qt presenter under a real X server, driven by synthetic X input (xdotool): mnemonics as
// the server delivers them, and the lock keys' state read from X11 key events into the
// status bar. Runs only on the xcb platform (tests/gui/x11session.sh starts Xvfb for it).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <functional>

#include "palisar/dialogs/veskcertimportkey.h"
#include "palisar/dialogs/veskexportcert.h"
#include "palisar/line/veskusesecurity.h"
#include "platform/winapi/winapi.h"
#include "quenor/ui/veskgadgets.h"
#include "tests/gui/qtdialogtest.h"
#include "tests/support/testpki.h"

namespace {

class GuiX11 : public vesktest::QtDialogTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
      GTEST_SKIP() << "needs a real X server: run through tests/gui/x11session.sh";
    }
  }

  // Sends keys as the X server's own input (XTEST), to the window that has the focus.
  static void XKey(const QStringList& keys, const char* how = "key") {
    QStringList args{QString::fromLatin1(how), QStringLiteral("--delay"), QStringLiteral("20")};
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args + keys), 0) << "xdotool " << how;
  }

  // Runs the event loop until done holds, for at most three seconds.
  static bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 3000) QTest::qWait(20);
    return done();
  }

  // Brings the dialog's window in front with the keyboard focus, as a window manager would.
  bool Activate(TDialog& dialog) {
    QWidget* window = m_presenter->WidgetOf(dialog);
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
  }

  VeskUseSecurity m_security{true, false};
};

TEST_F(GuiX11, MnemonicsFromTheServerMoveTheFocusAndTypingFollowsIt) {
  VeskCertImportKey dialog(nullptr, &m_security);
  ASSERT_TRUE(dialog.Create());
  ASSERT_TRUE(Activate(dialog)) << "the dialog takes the server's keyboard focus";
  auto* password = Widget<QLineEdit>(dialog, VeskCertImportKey::kPasswordEdit);
  auto* repeat = Widget<QLineEdit>(dialog, VeskCertImportKey::kRepeatEdit);
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == password; }));

  XKey({QStringLiteral("alt+r")});
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == repeat; })) << "the label's Alt+R";
  XKey({QStringLiteral("pw1")}, "type");
  EXPECT_TRUE(WaitFor([&] { return repeat->text() == QLatin1String("pw1"); }));
  EXPECT_TRUE(password->text().isEmpty());
  // The frame's own mnemonic ("Private &key :") leads to the first box inside it.
  XKey({QStringLiteral("alt+k")});
  EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == password; })) << "the frame's Alt+K";
  dialog.Destroy(IDCANCEL);
}

TEST_F(GuiX11, ANameTypedAsTheExportDialogOpensLandsInItsFileNameBox) {
  // A personal certificate: its one format is set, so the file name comes first. The
  // window is shown and typed into at once, with no activation of the test's own.
  const vesktest::Issued cert = vesktest::MakeCert(vesktest::LeafSpec("X Server User"));
  VeskExportCertificate dialog(nullptr, &m_security, VeskDate::USEnglish, true, cert.get(), nullptr, nullptr);
  ASSERT_TRUE(dialog.Create());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_presenter->WidgetOf(dialog)));
  XKey({QStringLiteral("out.pem")}, "type");
  auto* name = Widget<QLineEdit>(dialog, VeskExportCertificate::kFileNameEdit);
  EXPECT_TRUE(WaitFor([&] { return name->text() == QLatin1String("out.pem"); })) << name->text().toStdString();
  dialog.Destroy(IDCANCEL);
}

TEST_F(GuiX11, TheLockIndicatorsFollowTheLockKeysOfTheServer) {
  VeskCertImportKey dialog(nullptr, &m_security);
  ASSERT_TRUE(dialog.Create());
  ASSERT_TRUE(Activate(dialog)) << "the dialog takes the server's keyboard focus";

  VeskStatusBar bar(nullptr, TGadget::Recessed, TStatusBar::CapsLock | TStatusBar::NumLock, nullptr, nullptr);
  bar.MoveWindow(0, 0, 400, 22);
  bar.LayoutSession();
  const struct {
    const char* key;  // the X key name
    int vk;
    const char* shot;
  } locks[] = {{"Num_Lock", VK_NUMLOCK, "num"}, {"Caps_Lock", VK_CAPITAL, "caps"}};
  for (const auto& lock : locks) {
    SCOPED_TRACE(lock.key);
    TModeGadget* indicator = nullptr;
    for (const auto& gadget : bar.Gadgets()) {
      if (auto* mode = dynamic_cast<TModeGadget*>(gadget.get()); mode && mode->GetVirtualKey() == lock.vk) {
        indicator = mode;
      }
    }
    ASSERT_NE(indicator, nullptr);
    const auto on = [&] { return (GetKeyState(lock.vk) & 1) != 0; };
    // Twice round, so that the state is back where the server started.
    for (int press = 0; press < 2; ++press) {
      SCOPED_TRACE(press);
      const bool before = on();
      XKey({QString::fromLatin1(lock.key)});
      ASSERT_TRUE(WaitFor([&] { return on() != before; })) << "the toggle follows the key";
      // Another key's event carries the lock in the server's state mask: it must agree.
      XKey({QStringLiteral("shift")});
      QTest::qWait(100);
      EXPECT_EQ(on(), !before);
      bar.IdleAction(0);
      EXPECT_EQ(indicator->GetEnabled(), !before) << "the indicator is drawn on only while the lock is on";
      if (const QByteArray shots = qgetenv("VESK_X11_SHOTS"); !shots.isEmpty()) {
        const std::string png =
            shots.toStdString() + "/statusbar-" + lock.shot + "-" + (!before ? "on" : "off") + ".png";
        EXPECT_TRUE(m_presenter->SavePaintedImage(bar, png));
      }
    }
  }
  dialog.Destroy(IDCANCEL);
}

}  // namespace
