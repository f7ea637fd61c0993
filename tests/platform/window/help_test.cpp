// SPDX-License-Identifier: Apache-2.0
// The help engine: topics by context id from a real compiled help file, windows by type.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/help/chmfile.h"
#include "platform/help/htmlhelp.h"
#include "platform/window/tapplication.h"
#include "tests/support/headlessapp.h"

namespace {
// VESK_SOURCE_DIR is a macro supplied at compile time, so the file is found whatever the working
// folder is.
std::string SampleChm() { return std::string(VESK_SOURCE_DIR) + "/tests/data/help/sample.chm"; }
}  // namespace

TEST(TChmFile, FindsTopicsByContextIdAndTheDefaultTopic) {
  std::string error;
  // Open gives an empty result on failure and puts the reason in error; context ids map to topic
  // paths, and an unknown id gives an empty optional.
  auto chm = TChmFile::Open(SampleChm(), error);
  ASSERT_TRUE(chm) << error;
  EXPECT_EQ(chm->TopicForContext(1010).value_or(""), "/keypad.htm");
  EXPECT_EQ(chm->TopicForContext(1020).value_or(""), "/mapper.htm");
  EXPECT_FALSE(chm->TopicForContext(4242));
  EXPECT_EQ(chm->DefaultTopic().value_or(""), "/index.htm");
  // Reading the page back and checking its title shows that the stored content itself is readable,
  // not only the index.
  EXPECT_EQ(HtmlTitle(chm->ReadObject("/keypad.htm").value_or("")), "Key pad");
}

TEST(TChmFile, RefusesMissingAndForeignFiles) {
  std::string error;
  // A missing file and an existing file that is not compiled help are refused with different
  // messages.
  EXPECT_FALSE(TChmFile::Open("/nonexistent/help.chm", error));
  EXPECT_NE(error.find("not found"), std::string::npos);
  EXPECT_FALSE(TChmFile::Open(std::string(VESK_SOURCE_DIR) + "/tests/data/help/README.md", error));
  EXPECT_NE(error.find("not a compiled help file"), std::string::npos);
}

TEST(HtmlHelp, ShowsTopicsInNamedWindowsAndClosesThemAll) {
  vesktest::HeadlessApp t;
  const std::string file = SampleChm();
  // The text after '>' names a window type; both contexts use "Popup", so the second topic goes to
  // the window already open.
  HWND keypad = HtmlHelpA(nullptr, (file + ">Popup").c_str(), HH_HELP_CONTEXT, 1010);
  ASSERT_NE(keypad, nullptr);
  HWND mapper = HtmlHelpA(nullptr, (file + ">Popup").c_str(), HH_HELP_CONTEXT, 1020);
  EXPECT_EQ(mapper, keypad) << "one window per window type";
  EXPECT_NE(HtmlHelpA(nullptr, file.c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
  EXPECT_EQ(HtmlHelpA(nullptr, file.c_str(), HH_HELP_CONTEXT, 4242), nullptr);
  EXPECT_EQ(HtmlHelpA(nullptr, "/nonexistent.chm", HH_HELP_CONTEXT, 1010), nullptr);
  // The two failed calls return null and record nothing, so three topics were shown: two in
  // "Popup" and one in the default window, which leaves two windows open.
  const auto shown = t.Presenter().HelpShown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].WindowType, "Popup");
  EXPECT_EQ(shown[0].Path, "/keypad.htm");
  EXPECT_EQ(shown[1].Title, "Keyboard mapper");
  EXPECT_EQ(shown[2].Path, "/index.htm");
  EXPECT_EQ(t.Presenter().OpenHelpWindows().size(), 2u);
  // HH_CLOSE_ALL needs no file and closes every help window at once.
  HtmlHelpA(nullptr, nullptr, HH_CLOSE_ALL, 0);
  EXPECT_TRUE(t.Presenter().OpenHelpWindows().empty());
}

TEST(HtmlHelp, NoEngineWithoutAPresenterThatShowsHelp) {
  TApplication app("no-help");
  // A bare TApplication has no presenter able to show help, so no engine loads; once a HeadlessApp
  // exists, one does.
  EXPECT_EQ(LoadHtmlHelpEngine(), nullptr);
  vesktest::HeadlessApp t;
  EXPECT_NE(LoadHtmlHelpEngine(), nullptr);
}
