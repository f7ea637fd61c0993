// SPDX-License-Identifier: Apache-2.0
// The dialog base's placement and moves, the input dialog, and help access.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/window/tcontrol.h"
#include "quenor/base/veskexception.h"
#include "quenor/ui/veskdialog.h"
#include "quenor/ui/veskhelp.h"
#include "quenor/ui/veskinputdialog.h"
#include "tests/support/headlessapp.h"

namespace {

// The input dialog's template measures 270 x 104 pixels with the fixed metrics.
constexpr int kW = 270;
constexpr int kH = 104;

}  // namespace

TEST(VeskDialog, PlacesItselfCentredOrAtItsPosition) {
  vesktest::HeadlessApp t;
  VeskDialog centred(nullptr, 21401);
  ASSERT_TRUE(centred.Create());
  // Centred on the 1024 x 768 screen: (1024 - 270) / 2 = 377 and (768 - 104) / 2 = 332.
  EXPECT_EQ(centred.GetWindowRect(), TRect(TPoint((1024 - kW) / 2, (768 - kH) / 2), TSize(kW, kH)));
  EXPECT_STREQ(centred.GetClassNameA(), "VeskDialog");
  VeskDialog placed(nullptr, 21401, nullptr, false, TPoint(-20, 15));
  ASSERT_TRUE(placed.Create());
  // An explicit position is used as given, even off screen.
  EXPECT_EQ(placed.GetWindowRect().TopLeft(), TPoint(-20, 15)) << "no clamping at set-up";
}

TEST(VeskDialog, MovesPutAnEdgeMidpointOnThePointWithTheirClamping) {
  vesktest::HeadlessApp t;
  VeskDialog dlg(nullptr, 21401);
  ASSERT_TRUE(dlg.Create());
  using Move = void (VeskDialog::*)(TPoint*);
  struct Case {
    const char* what;
    Move move;
    TPoint to;
    TPoint expected;
  };
  // Each move puts the middle of one edge on the point, and only a coordinate that edge computes
  // is clamped at zero: left on (40, 10) gives 10 - 52 = -42, clamped to 0; right on (600, 30) has
  // its y clamped, and then x is reset to 0 as well; bottom on (900, 50) clamps both.
  const Case cases[] = {
      {"to", &VeskDialog::MoveTo, {-5, -7}, {-5, -7}},
      {"left", &VeskDialog::MoveLeftToCenter, {-30, 300}, {-30, 300 - kH / 2}},
      {"left, above the top", &VeskDialog::MoveLeftToCenter, {40, 10}, {40, 0}},
      {"top", &VeskDialog::MoveTopToCenter, {500, -9}, {500 - kW / 2, -9}},
      {"top, left of the edge", &VeskDialog::MoveTopToCenter, {100, 60}, {0, 60}},
      {"right", &VeskDialog::MoveRightToCenter, {600, 300}, {600 - kW, 300 - kH / 2}},
      {"right, narrower than the window", &VeskDialog::MoveRightToCenter, {200, 500}, {0, 500 - kH / 2}},
      {"right, y clamped resets x", &VeskDialog::MoveRightToCenter, {600, 30}, {0, 0}},
      {"bottom", &VeskDialog::MoveBottomToCenter, {500, 400}, {500 - kW / 2, 400 - kH}},
      {"bottom, point above the height", &VeskDialog::MoveBottomToCenter, {900, 50}, {0, 0}},
      {"bottom, x clamped", &VeskDialog::MoveBottomToCenter, {100, 400}, {0, 400 - kH}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TPoint p = c.to;
    (dlg.*c.move)(&p);
    // Moves change position only; the size stays 270 x 104 in every case.
    EXPECT_EQ(dlg.GetWindowRect(), TRect(c.expected, TSize(kW, kH)));
  }
  (dlg.*(&VeskDialog::MoveTo))(nullptr);  // a null point moves nothing
}

TEST(VeskInputDialog, OkCopiesTheEntryWithinTheBufferAndCancelLeavesIt) {
  vesktest::HeadlessApp t;
  char buffer[128] = "old";
  t.Presenter().OperateDialog([](TDialog& d) {
    EXPECT_EQ(d.GetCaption(), "Title");
    EXPECT_EQ(d.GetControl(VeskInputDialog::kPromptId)->GetCaption(), "Prompt:");
    EXPECT_EQ(d.GetControl(VeskInputDialog::kEditId)->GetCaption(), "old");
    // The edit accepts at most 127 characters, one less than the buffer, so the longer text is cut
    // and Type reports false.
    EXPECT_FALSE(d.Type(VeskInputDialog::kEditId, std::string(200, 'x')));
    EXPECT_EQ(d.GetControl(VeskInputDialog::kEditId)->GetCaption().size(), 127u);
    d.Click(IDOK);
  });
  {
    VeskInputDialog dlg(nullptr, "Title", "Prompt:", buffer, sizeof buffer);
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(dlg.GetTemplateId(), 21401u);
  }
  // OK appends the accepted text to the 3 existing characters: 3 + 124 = 127, which fits the
  // 128-byte buffer with its terminator.
  EXPECT_EQ(std::string(buffer), "old" + std::string(124, 'x'));

  t.Presenter().OperateDialog([](TDialog& d) {
    d.Type(VeskInputDialog::kEditId, "new");
    d.Click(IDCANCEL);
  });
  char small[4] = "abc";
  {
    VeskInputDialog dlg(nullptr, "Title", "Prompt:", small, sizeof small);
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
  }
  // Cancel leaves the buffer as it was, even though text was typed.
  EXPECT_STREQ(small, "abc");
  // Every queued script was consumed by a dialog.
  EXPECT_TRUE(t.Presenter().Unanswered().empty());
}

TEST(VeskInputDialog, PasswordModeUsesItsTemplateAndCharacter) {
  vesktest::HeadlessApp t;
  char buffer[16] = "";
  t.Presenter().OperateDialog([](TDialog& d) {
    auto* edit = dynamic_cast<TEdit*>(d.GetControl(VeskInputDialog::kEditId));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetPasswordChar(), '#');
    EXPECT_TRUE(edit->HasStyle(ctlstyle::Password));
    d.Type(VeskInputDialog::kEditId, "secret");
    d.Click(IDOK);
  });
  VeskInputDialog dlg(nullptr, "Key", "Password:", buffer, sizeof buffer, true, '#');
  // Password mode switches to template 21402 and uses the given mask character.
  EXPECT_EQ(dlg.GetTemplateId(), 21402u);
  EXPECT_EQ(dlg.Execute(), IDOK);
  EXPECT_STREQ(buffer, "secret");
}

TEST(VeskInputDialog, ARefusingValidatorKeepsTheDialogOpen) {
  vesktest::HeadlessApp t;
  char buffer[8] = "";
  t.Presenter().OperateDialog([](TDialog& d) {
    d.Type(VeskInputDialog::kEditId, "99");
    d.Click(IDOK);
    // The validator rejected 99 with a box, and the dialog stayed open for a second attempt.
    EXPECT_TRUE(d.IsCreated());
    d.SetText(VeskInputDialog::kEditId, "5");
    d.Click(IDOK);
  });
  VeskInputDialog dlg(nullptr, "Number", "1 to 9:", buffer, sizeof buffer, false, '*', nullptr,
                      new TRangeValidator(1, 9));
  EXPECT_EQ(dlg.Execute(), IDOK);
  EXPECT_STREQ(buffer, "5");
  EXPECT_EQ(t.Presenter().Boxes().size(), 1u);
}

TEST(VeskHelp, ConstructionFailures) {
  vesktest::HeadlessApp t;
  TWindow owner(nullptr);
  try {
    VeskHelp help(nullptr, "x.chm");
    FAIL() << "no exception";
  } catch (const VeskException& e) {
    EXPECT_EQ(e.GetErrorCode(), 20402u);
    EXPECT_STREQ(e.what(), "Help file parameters are nulls");
  }
  EXPECT_THROW(VeskHelp(&owner, nullptr), VeskException);

  TApplication without("no-engine");  // no presenter: no help engine
  try {
    VeskHelp help(&owner, "x.chm");
    FAIL() << "no exception";
  } catch (VeskException* e) {
    EXPECT_EQ(e->GetErrorCode(), 20401u);
    EXPECT_STREQ(e->what(), "HTML Help is not available");
    delete e;
  }
}

TEST(VeskHelp, ShowsTopicsByContextIdAndClosesAllWindows) {
  vesktest::HeadlessApp t;
  TWindow owner(nullptr);
  const std::string file = std::string(VESK_SOURCE_DIR) + "/tests/data/help/sample.chm";
  VeskHelp help(&owner, file.c_str());
  EXPECT_STREQ(help.GetClassNameA(), "VeskHelp");
  EXPECT_NE(help.ShowHelp(HH_HELP_CONTEXT, 1010, "Lexidor_Popup"), nullptr);
  EXPECT_NE(help.ShowHelp(HH_HELP_CONTEXT, 1020, nullptr), nullptr);
  // An unknown context id returns null and records no help window, so only two are shown.
  EXPECT_EQ(help.ShowHelp(HH_HELP_CONTEXT, 9999, "Lexidor_Popup"), nullptr);
  const auto shown = t.Presenter().HelpShown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].Owner, owner.GetHandle());
  EXPECT_EQ(shown[0].WindowType, "Lexidor_Popup");
  EXPECT_EQ(shown[1].WindowType, "") << "no window type: the bare file";
  EXPECT_EQ(shown[1].File, file);
  // HH_CLOSE_ALL closes every help window opened so far, whatever window type is passed.
  help.ShowHelp(HH_CLOSE_ALL, 0, "ignored");
  EXPECT_TRUE(t.Presenter().OpenHelpWindows().empty());
}

TEST(VeskHelp, DialogsTellTheUserWhenTheHelpFileIsMissing) {
  vesktest::HeadlessApp t;
  // The dialogs' help file is relative to the current directory, where tests keep none.
  ASSERT_FALSE(std::filesystem::exists(kVeskHelpFile));
  TWindow dialog(nullptr);
  std::unique_ptr<VeskHelp> help;
  // The help object is still created when the file is missing; only the error box tells the user.
  ShowDialogHelp(dialog, help, 1080);
  ASSERT_TRUE(help);
  const auto boxes = t.Presenter().Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Help file (Lexidor.chm) not found");
  EXPECT_EQ(boxes[0].Caption, "Help - Error");
}
