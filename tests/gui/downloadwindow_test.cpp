// SPDX-License-Identifier: Apache-2.0
// The download window under the Qt presenter: its worker talks to real widgets, a hidden window stays hidden.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <thread>

#include "quenor/download/veskdownloadfile.h"
#include "tests/gui/qtdialogtest.h"
#include "tests/support/downloadpeers.h"
#include "tests/support/localhttpserver.h"
#include "tests/support/scratchdir.h"

namespace {

class GuiDownload : public vesktest::QtDialogTest {
 protected:
  GuiDownload() : QtDialogTest("gui-download") { m_site.Write("data.bin", m_data); }

  vesktest::ScratchDir m_site;
  // 204,803 bytes of pattern; each test compares the downloaded copy with this whole string.
  const std::string m_data = vesktest::Pattern(200 * 1024 + 3);
};

TEST_F(GuiDownload, ShownAndHiddenWindowsCloseByThemselvesOnceTheFileIsThere) {
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden" : "shown");
    const std::string url = "file://" + (m_site / "data.bin");
    std::string target = m_site / (hidden ? "hidden.bin" : "shown.bin");
    // The last argument hides the window, and each row writes to its own target so the two runs
    // never share a file.
    VeskDownloadFile window(nullptr, nullptr, url.c_str(), target.data(), false, hidden);
    bool everShown = false;
    // The hook only records whether the window was visible with a real width while modal, and it
    // clicks nothing, so IDOK below means the window closed itself.
    m_presenter->SetModalHook([&](TDialog& d) {
      if (QWidget* w = m_presenter->WidgetOf(d)) everShown = w->isVisible() && w->width() > 0;
    });
    EXPECT_EQ(window.Execute(), IDOK);
    EXPECT_EQ(window.Result, 0) << window.GetResultText();
    EXPECT_TRUE(vesktest::ReadFile(target) == m_data) << "the file is there, whole";
    EXPECT_EQ(everShown, !hidden);
  }
}

// Once a transfer is over, its window offers one enabled button, "Close", that closes it.
TEST_F(GuiDownload, TheButtonClosesTheWindowAfterFailureAndCancel) {
  // 2 << 20 is 2,097,152 bytes, fetched by the cancelled row.
  m_site.Write("big.bin", vesktest::Pattern(2 << 20));
  vesktest::LocalHttpServer server{m_site.Path()};
  vesktest::RefusingPort refusing;
  const struct {
    const char* name;
    std::string url;
    bool cancel;
    int result;
  } rows[] = {
      {"failed", "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/x.bin", false, VeskDownloadFile::kFailed},
      {"cancelled", server.Url("slow/big.bin"), true, VeskDownloadFile::kCancelled},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string target = m_site / "never.bin";
    VeskDownloadFile window(nullptr, nullptr, row.url.c_str(), target.data(), false, false);
    std::string caption;
    bool enabled = false;
    m_presenter->SetModalHook([&](TDialog& d) {
      auto* button = Widget<QPushButton>(d, IDCANCEL);
      // An ASSERT inside the hook returns from the lambda only, not from the test.
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->text().toStdString(), "&Cancel");
      // One 30-second deadline bounds both waits below, so a stuck transfer fails the checks
      // instead of hanging the test.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      if (row.cancel) {
        // Cancel is clicked only once the status label starts with Downloading, so the click lands
        // while the transfer runs.
        while (!window.GetControl(VeskDownloadFile::kStatusLabel)->GetCaption().starts_with("Downloading") &&
               std::chrono::steady_clock::now() < deadline) {
          QTest::qWait(5);
        }
        QTest::mouseClick(button, Qt::LeftButton);
      }
      while (!window.IsOver() && std::chrono::steady_clock::now() < deadline) QTest::qWait(5);
      caption = button->text().toStdString();
      enabled = button->isEnabled();
      // This second click, on the same button now reading Close, is what ends Execute with
      // IDCANCEL.
      QTest::mouseClick(button, Qt::LeftButton);
    });
    EXPECT_EQ(window.Execute(), IDCANCEL);
    EXPECT_EQ(caption, "&Close");
    EXPECT_TRUE(enabled);
    EXPECT_EQ(window.Result, row.result) << window.GetResultText();
  }
  // The hook captured the last row's locals by reference; clearing it leaves the presenter without
  // it once they are gone.
  m_presenter->SetModalHook({});
}

TEST_F(GuiDownload, AFinishedTransferLeavesItsButtonReadingClose) {
  const std::string url = "file://" + (m_site / "data.bin");
  std::string target = m_site / "done.bin";
  VeskDownloadFile window(nullptr, nullptr, url.c_str(), target.data(), false, false);
  EXPECT_EQ(window.Execute(), IDOK);
  // With no hook set, the window closes itself with IDOK, and by then its IDCANCEL control already
  // reads Close.
  EXPECT_TRUE(window.IsOver());
  EXPECT_EQ(window.GetControl(IDCANCEL)->GetCaption(), "&Close");
}

}  // namespace
