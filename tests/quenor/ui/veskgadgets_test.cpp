// SPDX-License-Identifier: Apache-2.0
// Painting decisions of the coloured label and the gadgets against a recording drawing
// context, their clicks, the mode gadget's key rules and the progress box's idle rule.
#include <gtest/gtest.h>

#include <QTimer>

#include "platform/window/tdc.h"
#include "quenor/ui/veskgadgets.h"
#include "quenor/ui/vesklistwindow.h"
#include "quenor/ui/veskprogressbar.h"
#include "quenor/ui/veskstatic.h"
#include "tests/support/headlessapp.h"

namespace {

// Three distinct colours, so each recorded fill or text colour shows which setting it came from:
// red is the label's background, blue a text colour of its own and green a gadget background.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 128, 0);

// The prompt label of the input dialog's template: 166 x 10 dialog units at (7,6), 249 x 17 pixels
// with the fixed metrics (characters 6 pixels wide, 13 high).
constexpr int kLabelW = 249;
// With text 13 pixels high, every drawn line is expected at y = (17 - 13) / 2 = 2.
constexpr int kLabelH = 17;

// Records each EvCommand as an (id, code) pair in seen, in arrival order, so that a click can be
// checked against the whole sequence of commands.
class Commands final : public VeskDialog {
 public:
  Commands() : VeskDialog(nullptr, 21401) {}
  std::vector<std::pair<UINT, UINT>> seen;
  void EvCommand(UINT id, HWND, UINT code) override { seen.emplace_back(id, code); }
};

}  // namespace

TEST(VeskStatic, PaintsItsTextCentredInItsColoursOrInvWhenItDoesNotFit) {
  vesktest::HeadlessApp t;
  Commands dialog;
  auto* label = new VeskStatic(&dialog, 21403, "Hello", kRed);
  ASSERT_TRUE(dialog.Create());
  ASSERT_EQ(label->GetClientRect(), TRect(0, 0, kLabelW, kLabelH));
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* text;  // null: nothing drawn
    int x;
    COLORREF color;
  };
  // The cases run in order and each change builds on the one before, so the blue text colour stays
  // for the later cases. Traced x values: "Hello" is 5 x 6 = 30 pixels, giving (249 - 30) / 2 =
  // 109. 41 'w' are 246 pixels, giving (249 - 246) / 2 = 1. 42 'w' are 252 pixels, which is not
  // under 249, so "INV" is drawn at 249 / 2 - 12 = 112.
  const Case cases[] = {
      {"one colour: the text is drawn in the background colour", [] {}, "Hello", (kLabelW - 30) / 2, kRed},
      {"a text colour of its own", [&] { label->SetTextColor(kBlue); }, "Hello", (kLabelW - 30) / 2, kBlue},
      {"41 characters fit (246 < 249)", [&] { label->SetText(std::string(41, 'w').c_str()); },
       nullptr, (kLabelW - 246) / 2, kBlue},
      {"42 characters reach the width", [&] { label->SetText(std::string(42, 'w').c_str()); }, "INV",
       kLabelW / 2 - 12, kBlue},
      {"cleared", [&] { label->Clear(); }, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Read before the change so that every case except the first, which changes nothing, must
    // raise the invalidate count.
    const int before = label->GetInvalidateCount();
    c.change();
    TRecordingDC dc;
    TRect rect = label->GetClientRect();
    label->Paint(dc, true, rect);
    ASSERT_FALSE(dc.Records().empty());
    // The first record is the background fill in red whatever the text colour, and it stays even
    // after the text is cleared.
    EXPECT_EQ(dc.Records()[0].Kind, TDrawRecord::Op::Fill);
    EXPECT_EQ(dc.Records()[0].Color, TColor(kRed));
    const auto texts = dc.Texts();
    // After Clear the label has no text, and only the fill may be drawn.
    if (!label->GetText()) {
      EXPECT_TRUE(texts.empty());
      continue;
    }
    ASSERT_EQ(texts.size(), 1u);
    // A null expected text skips only this comparison: the 41-character case still draws exactly
    // one text at its computed x.
    if (c.text) {
      EXPECT_EQ(texts[0].Text, c.text);
    }
    EXPECT_EQ(texts[0].X, c.x);
    EXPECT_EQ(texts[0].Y, (kLabelH - 13) / 2);
    EXPECT_EQ(texts[0].Color, TColor(c.color));
    EXPECT_EQ(texts[0].BkColor, TColor(kRed));
    // The first case is singled out by its description because its change is empty and cannot
    // invalidate.
    if (std::string(c.what) != "one colour: the text is drawn in the background colour") {
      EXPECT_GT(label->GetInvalidateCount(), before);
    }
  }
  // Emptied first so that only the click's command is compared; a click on the label's id arrives
  // as the pair (21403, 1).
  dialog.seen.clear();
  EXPECT_TRUE(dialog.Click(21403));
  EXPECT_EQ(dialog.seen, (std::vector<std::pair<UINT, UINT>>{{21403u, 1u}}));
  EXPECT_STREQ(label->GetClassNameA(), "VeskStatic");
}

TEST(VeskTextGadget, AlignsClipsAndGreysItsText) {
  vesktest::HeadlessApp t;
  TGadgetWindow bar;
  COLORREF bk = kGreen;
  COLORREF fg = kBlue;
  // 10 characters of 6 pixels and a 2-pixel border: inner width 60.
  auto* centred = new VeskTextGadget(1, VeskGadget::Recessed, VeskTextGadget::Center, 10, "abcd", nullptr, &bk, &fg);
  // The null colour pointers make this gadget paint with the system button text and face colours,
  // as its case expects.
  auto* right = new VeskTextGadget(2, VeskGadget::Recessed, VeskTextGadget::Right, 10, "abcd", nullptr, nullptr, nullptr);
  auto* wide = new VeskTextGadget(3, VeskGadget::Recessed, VeskTextGadget::Center, 10, std::string(12, 'x').c_str(),
                                  nullptr, &bk, &fg);
  bar.Insert(*centred);
  bar.Insert(*right);
  bar.Insert(*wide);
  struct Case {
    const char* what;
    VeskTextGadget* gadget;
    bool enabled;
    int offset;  // from the inner left edge
    COLORREF text;
    COLORREF background;
  };
  // Traced offsets: "abcd" is 4 x 6 = 24 pixels. Centred gives (60 - 24) / 2 = 18, right-aligned
  // gives 60 - 24 = 36. The 12 'x' are 72 pixels, wider than 60, so they start at the left edge
  // and are clipped to the inner rectangle.
  const Case cases[] = {
      {"centred", centred, true, (60 - 24) / 2, kBlue, kGreen},
      {"right, system colours", right, true, 60 - 24, GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE)},
      {"wider than the cell: from the left edge, clipped", wide, true, 0, kBlue, kGreen},
      {"disabled: grey whatever its colour", centred, false, (60 - 24) / 2, GetSysColor(COLOR_GRAYTEXT), kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set in every case because the disabled case reuses the centred gadget.
    c.gadget->SetEnabled(c.enabled);
    TRecordingDC dc;
    c.gadget->Paint(dc);
    TRect inner;
    c.gadget->GetInnerRect(inner);
    EXPECT_EQ(inner.Width(), 60);
    const auto texts = dc.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].X, inner.left + c.offset);
    EXPECT_EQ(texts[0].Y, inner.top);
    EXPECT_EQ(texts[0].Rect, inner);
    EXPECT_EQ(texts[0].Options, ETO_OPAQUE | ETO_CLIPPED);
    EXPECT_EQ(texts[0].Color, TColor(c.text));
    EXPECT_EQ(texts[0].BkColor, TColor(c.background));
  }
  centred->SetTextColor(kRed);
  EXPECT_EQ(centred->GetTextColor(), kRed);
}

TEST(VeskModeGadget, ToggleKeysCountWhenOnOtherKeysWhileHeld) {
  vesktest::HeadlessApp t;
  struct Case {
    int key;
    bool down;
    bool toggled;
    bool enabled;
  };
  // Each row holds the key, whether it is down, whether it is toggled, and the expected enabled
  // state. Caps, Num and Scroll Lock follow only their toggled state, so Caps Lock held but not
  // toggled stays off. Insert, not toggled, stays off. Shift and Control follow only whether they
  // are held.
  const Case cases[] = {
      {VK_CAPITAL, false, true, true},  {VK_CAPITAL, true, false, false}, {VK_NUMLOCK, false, true, true},
      {VK_INSERT, false, false, false}, {VK_SCROLL, false, true, true},   {VK_SHIFT, false, true, false},
      {VK_SHIFT, true, false, true},    {VK_CONTROL, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Traced as down * 2 + toggled, so 3 means held and toggled, 1 toggled only.
    SCOPED_TRACE(c.down * 2 + c.toggled);
    VeskModeGadget gadget(c.key, "MODE", 1, VeskGadget::Recessed, VeskTextGadget::Center, nullptr, nullptr);
    SetKeyStateForWindowLayer(c.key, c.down, c.toggled);
    // The idle step answers false here, yet it has already taken its enabled state from the key
    // state set above.
    EXPECT_FALSE(gadget.IdleAction(0));
    EXPECT_EQ(gadget.GetEnabled(), c.enabled);
    // Released and untoggled again so that the next case starts from a neutral key.
    SetKeyStateForWindowLayer(c.key, false, false);
  }
}

TEST(VeskBitmapGadget, AClickInsideNotifiesItsWindowThroughTheStatusBar) {
  vesktest::HeadlessApp t;
  TWindow notify(nullptr);
  std::vector<std::pair<WPARAM, LPARAM>> got;
  notify.SetResponse(30501, [&](WPARAM w, LPARAM l) -> LRESULT {
    got.emplace_back(w, l);
    return 0;
  });
  VeskStatusBar bar(nullptr, TGadget::Recessed, TStatusBar::CapsLock, nullptr, nullptr);
  auto* picture = new VeskBitmapGadget(&notify, 77, "lock", 5, TGadget::Plain, 2, 0, false);
  bar.Insert(*picture);
  // Insert puts the picture ahead of the mode indicator, which has id 0 and must stay the last
  // gadget.
  ASSERT_EQ(bar.Gadgets().back()->GetId(), 0) << "the mode indicator stays last";
  const TRect where = picture->GetBounds();
  bar.EvLButtonDown(MK_LBUTTON, TPoint(where.left + 3, where.top + 3));
  bar.EvLButtonDown(MK_LBUTTON, TPoint(where.left - 3, where.top + 3));  // a text cell: no tracking
  picture->SetEnabled(false);
  bar.EvLButtonDown(MK_LBUTTON, TPoint(where.left + 3, where.top + 3));  // disabled: no press
  picture->SetEnabled(true);
  // Only the first press hit an enabled picture. It sent one message, carrying 0 and the 77 given
  // to the gadget.
  EXPECT_EQ(got, (std::vector<std::pair<WPARAM, LPARAM>>{{0, 77}}));
  // The point lies one pixel past the gadget's width, so it does not count as a click.
  picture->LButtonDown(MK_LBUTTON, TPoint(where.Width() + 1, 0));  // outside: nothing
  EXPECT_EQ(got.size(), 1u);
}

TEST(VeskProgressBar, TheBarMovesFromTheEleventhIdleRoundOn) {
  vesktest::HeadlessApp t;
  VeskProgressBar box(nullptr, "Working", 40);
  ASSERT_TRUE(box.Create());
  EXPECT_EQ(box.GetCaption(), "Working");
  EXPECT_EQ(box.GetControl(VeskProgressBar::kTextId)->GetCaption(), "Wait a moment ....");
  TGauge* bar = box.GetBar();
  EXPECT_EQ(bar->GetValue(), 40);
  EXPECT_EQ(bar->GetLedSpacing(), 4);
  EXPECT_EQ(bar->GetLedThick(), 80);
  // The ten rounds ask for more idle time but leave the bar at its starting value of 40.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(box.IdleAction(i));
  EXPECT_EQ(bar->GetValue(), 40);
  // The box counts its own rounds rather than reading the argument, which is 0 here. This eleventh
  // round, reached through the application, moves the bar by 8, from 40 to 48.
  EXPECT_TRUE(t.App().IdleAction(0)) << "the application asks its top-level windows";
  EXPECT_EQ(bar->GetValue(), 48);
  box.IdleAction(0);
  EXPECT_EQ(bar->GetValue(), 56);
  // Sets the value directly, overriding the idle movement.
  box.SetPosition(10);
  EXPECT_EQ(bar->GetValue(), 10);
}

TEST(VeskControls, AnswerTheirClassNames) {
  vesktest::HeadlessApp t;
  TWindow parent(nullptr);
  COLORREF c = kRed;
  // Each object is held through its VeskObject base, so the name has to come from the object
  // itself and not from the static type.
  const std::pair<std::unique_ptr<VeskObject>, const char*> objects[] = {
      {std::make_unique<VeskGadget>(1, VeskGadget::Plain), "VeskGadget"},
      {std::make_unique<VeskSeparatorGadget>(4, 2), "VeskSeparatorGadget"},
      {std::make_unique<VeskSizeGripGadget>(3), "VeskSizeGripGadget"},
      {std::make_unique<VeskTextGadget>(4, VeskGadget::None, VeskTextGadget::Left, 3, "x", nullptr, &c, &c), "VeskTextGadget"},
      {std::make_unique<VeskListWindColumn>(), "VeskListWindColumn"},
      {std::make_unique<VeskImageList>(TSize(16, 16), 0u, 4, 4), "VeskImageList"},
      {std::make_unique<VeskMargins>(), "VeskMargins"},
  };
  for (const auto& [object, name] : objects) EXPECT_STREQ(object->GetClassNameA(), name);
  VeskListWindow list(&parent, 1, 0, 0, 10, 10);
  EXPECT_STREQ(list.GetClassNameA(), "VeskListWindow");
  VeskStatusBar bar(&parent, TGadget::Recessed, 0, nullptr, nullptr);
  EXPECT_STREQ(bar.GetClassNameA(), "VeskStatusBar");
  int l, r, tp, b;
  // With 16 as the last argument, each of 8, 4, 2 and 0 comes out doubled.
  VeskMargins(TMargins::LayoutUnits, 8, 4, 2, 0).GetPixels(l, r, tp, b, 16);
  EXPECT_EQ((std::vector<int>{l, r, tp, b}), (std::vector<int>{16, 8, 4, 0}));
  EXPECT_EQ(VeskListWindColumn().GetMask(), 15u);
}

TEST(VeskImageList, AnswersItsClassNameFromEveryConstruction) {
  TImageList::EndDrag();
  const VeskImageList sized(TSize(16, 14), 0u, 15, 5);
  TPoint position, hotspot;
  // One list from each kind of construction: bitmap, DIB, resource, handle, copy, and position
  // with hotspot. Every one must report the same class name.
  const std::unique_ptr<VeskObject> lists[] = {
      std::make_unique<VeskImageList>(TBitmap("strip.bmp", TSize(32, 16)), 0u, 2, 1),
      std::make_unique<VeskImageList>(TDib("strip.dib", TSize(32, 16), 16), 0u, 2, 1),
      std::make_unique<VeskImageList>(nullptr, TResId(22467), 16, 5, TColor::White),
      std::make_unique<VeskImageList>(sized.GetHandle()),
      std::make_unique<VeskImageList>(static_cast<const TImageList&>(sized)),
      std::make_unique<VeskImageList>(position, hotspot),
  };
  for (const auto& list : lists) EXPECT_STREQ(list->GetClassNameA(), "VeskImageList");
  EXPECT_STREQ(sized.GetClassNameA(), "VeskImageList");
}

TEST(VeskProgressBar, KeepsMovingWhileTheEventLoopIsIdle) {
  vesktest::HeadlessApp t;
  VeskProgressBar box(nullptr, "Working", 0);
  ASSERT_TRUE(box.Create());
  TGauge* bar = box.GetBar();
  // Quits once the bar has gone round past its maximum, or after 10 s at the latest.
  int seen = 0;
  bool wrapped = false;
  QTimer poll;
  // Polled every 5 ms. A value smaller than the last one seen means the bar passed its maximum and
  // started over, and only that ends the loop with 0.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (bar->GetValue() < seen) wrapped = true;
    seen = bar->GetValue();
    if (wrapped) t.App().Quit(0);
  });
  poll.start(5);
  // The fallback quits with 1, so a Run result of 0 proves the wrap was seen.
  QTimer::singleShot(10000, [&] { t.App().Quit(1); });
  EXPECT_EQ(t.App().Run(), 0) << "the bar did not keep moving";
  EXPECT_TRUE(wrapped);
}

TEST(VeskStatusBar, TheGripSitsAtTheRightEndAndTheLockIndicatorsFollowTheirKeys) {
  vesktest::HeadlessApp t;
  VeskStatusBar bar(nullptr, TGadget::Recessed, TStatusBar::CapsLock | TStatusBar::NumLock, nullptr, nullptr);
  bar.MoveWindow(0, 0, 600, 22);
  auto* grip = new VeskSizeGripGadget(9);
  bar.Insert(*grip);
  // A gadget the host adds later still goes before the indicators, the grip stays last.
  bar.Insert(*new VeskTextGadget(7, VeskGadget::Recessed, VeskTextGadget::Center, 6, "12:34", nullptr, nullptr,
                                 nullptr));
  bar.LayoutSession();
  const auto& gadgets = bar.Gadgets();
  // The five gadgets include the host's text gadget at index 1, the Num Lock indicator at index 3
  // and the grip last.
  ASSERT_EQ(gadgets.size(), 5u);
  EXPECT_EQ(gadgets.back().get(), grip);
  EXPECT_EQ(gadgets[1]->GetId(), 7);
  // The bar is 600 pixels wide, so the grip's right edge reaching 600 means the cells fill the
  // whole width.
  EXPECT_EQ(grip->GetBounds().right, 600) << "the message cell takes the room the others leave";

  auto* num = dynamic_cast<TModeGadget*>(gadgets[3].get());
  ASSERT_NE(num, nullptr);
  EXPECT_EQ(num->GetVirtualKey(), VK_NUMLOCK);
  // Off, on and off again checks that the indicator follows Num Lock both ways on each idle round
  // of the bar.
  for (const bool on : {false, true, false}) {
    SetKeyStateForWindowLayer(VK_NUMLOCK, false, on);
    bar.IdleAction(0);
    EXPECT_EQ(num->GetEnabled(), on) << "NUM drawn on only while Num Lock is on";
  }
}
