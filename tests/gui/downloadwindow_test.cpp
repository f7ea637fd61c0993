// The download window under the Qt presenter: its worker talks to real widgets, a hidden window stays hidden.
#include <gtest/gtest.h>

#include <QWidget>

#include "quenor/download/veskdownloadfile.h"
#include "tests/gui/qtdialogtest.h"
#include "tests/support/downloadpeers.h"
#include "tests/support/scratchdir.h"

namespace {

class GuiDownload : public vesktest::QtDialogTest {
 protected:
  GuiDownload() : QtDialogTest("gui-download") { m_site.Write("data.bin", m_data); }

  vesktest::ScratchDir m_site;
  const std::string m_data = vesktest::Pattern(200 * 1024 + 3);
};

TEST_F(GuiDownload, ShownAndHiddenWindowsCloseByThemselvesOnceTheFileIsThere) {
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden" : "shown");
    const std::string url = "file://" + (m_site / "data.bin");
    std::string target = m_site / (hidden ? "hidden.bin" : "shown.bin");
    VeskDownloadFile window(nullptr, nullptr, url.c_str(), target.data(), false, hidden);
    bool everShown = false;
    m_presenter->SetModalHook([&](TDialog& d) {
      if (QWidget* w = m_presenter->WidgetOf(d)) everShown = w->isVisible() && w->width() > 0;
    });
    EXPECT_EQ(window.Execute(), IDOK);
    EXPECT_EQ(window.Result, 0) << window.GetResultText();
    EXPECT_TRUE(vesktest::ReadFile(target) == m_data) << "the file is there, whole";
    EXPECT_EQ(everShown, !hidden);
  }
}

}  // namespace
