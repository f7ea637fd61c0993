// SPDX-License-Identifier: Apache-2.0
// The key pad's notifications and close request, and the chooser that builds it.
#include "quenor/keyboard/veskkeypad.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/window/tcontrol.h"
#include "tests/quenor/keyboard/keyboardfixture.h"

namespace {

// The host window: records every key pad notification.
class Host {
 public:
  Host() {
    // Every kKeyPadMessage the pad sends lands here; the command travels in the WPARAM and the
    // LPARAM must be 0.
    window.SetResponse(kKeyPadMessage, [this](WPARAM w, LPARAM l) -> LRESULT {
      received.push_back(static_cast<int>(w));
      EXPECT_EQ(l, 0);
      return 0;
    });
  }
  TWindow window{nullptr, "emulator"};
  std::vector<int> received;
};

class KeyPadTest : public ::testing::Test {
 protected:
  vesktest::HeadlessApp app;
  Host host;
};

TEST_F(KeyPadTest, ButtonsSendTheirCommands) {
  const struct {
    int button;
    int command;
  } rows[] = {{30007, 20305}, {30008, 20301}, {30009, 20321}, {30010, 20322}, {30011, 20310}, {30012, 20309},
              {30013, 20329}, {30014, 20316}, {30015, 20327}, {30016, 20331}, {30017, 20363}, {30018, 20335},
              {30020, 20337}, {30021, 20366}, {30022, 20338}, {30034, 20350}, {30045, 20361}, {30046, 20320},
              {30006, 0},     {30047, 0},     {1, 0}};
  // Ids outside the pad's buttons, such as 30006, 30047 and 1, map to command 0.
  for (const auto& row : rows) EXPECT_EQ(VeskKeyPad::CommandOf(row.button), row.command) << row.button;

  // PF13 on either pad; every button of a template stands for a command.
  for (int templateId : {VeskKeyPad::kHorizontal, VeskKeyPad::kVertical}) {
    // Both templates are built and created the same way; only the layout differs.
    VeskKeyPad pad(&host.window, templateId, nullptr, true, TPoint(0, 0));
    ASSERT_TRUE(pad.Create());
    host.received.clear();
    EXPECT_TRUE(pad.Click(30034));
    EXPECT_EQ(host.received, std::vector<int>{20350});
    EXPECT_EQ(pad.GetControls().size(), 39u) << templateId;
    // Each of the 39 controls on either template maps to a non-zero command, so no control on the
    // pad is inert.
    for (TControl* button : pad.GetControls()) EXPECT_NE(VeskKeyPad::CommandOf(button->GetId()), 0) << button->GetId();
    EXPECT_EQ(pad.GetCaption(), "KeyPad");
    // The pad is destroyed with kKeyPadClose, the same code the host uses to end it.
    pad.Destroy(static_cast<int>(kKeyPadClose));
  }
}

TEST_F(KeyPadTest, ClosingAsksTheHostAndWaitsForIt) {
  VeskKeyPad pad(&host.window, VeskKeyPad::kHorizontal, nullptr, true, TPoint(0, 0));
  ASSERT_TRUE(pad.Create());
  // Close only notifies the host with 30047; the pad stays created until the host destroys it.
  pad.Close();
  EXPECT_EQ(host.received, std::vector<int>{30047});
  EXPECT_TRUE(pad.IsCreated());
  pad.Destroy(static_cast<int>(kKeyPadClose));
  EXPECT_FALSE(pad.IsCreated());
}

TEST_F(KeyPadTest, ChoosingVerticalGivesACentredVerticalPad) {
  // A non-null dummy value proves the chooser overwrites the slot instead of leaving it.
  VeskKeyPad* pad = reinterpret_cast<VeskKeyPad*>(1);
  bool horizontalChecked = false;
  app.Presenter().OperateDialog([&](TDialog& d) {
    // Started with type 0, the chooser checks the horizontal radio 30004 first.
    horizontalChecked = dynamic_cast<TRadioButton*>(d.GetControl(30004))->GetCheck() == BST_CHECKED;
    d.Click(30005);
    d.Click(IDOK);
  });
  VeskChooseKeyPad chooser(&host.window, VeskChooseKeyPad::kTemplate, &pad, 0);
  EXPECT_EQ(chooser.Execute(), IDOK);
  EXPECT_TRUE(horizontalChecked);
  ASSERT_NE(pad, nullptr);
  // The chooser hands back a new pad; the test takes ownership so it is deleted.
  std::unique_ptr<VeskKeyPad> owned(pad);
  EXPECT_EQ(pad->GetTemplateId(), 30003u);
  EXPECT_EQ(pad->GetKeyPadType(), 2);
  ASSERT_TRUE(pad->Create());
  const TRect r = pad->GetWindowRect();
  // With no point given, the pad is centred on the 1024 x 768 screen.
  EXPECT_EQ(r.left, (1024 - r.Width()) / 2);
  EXPECT_EQ(r.top, (768 - r.Height()) / 2);
  pad->Destroy(static_cast<int>(kKeyPadClose));
  EXPECT_EQ(app.Presenter().Dialogs()[0].Caption, "Brisca - Key Pad");
}

TEST_F(KeyPadTest, GivenPointPlacesTheTopLeftCorner) {
  // The host now spans x 100 to 700 and y 50 to 450, which fixes the automatic anchor below.
  host.window.MoveWindow(100, 50, 600, 400);
  VeskKeyPad* pad = nullptr;
  TPoint point(10, 20);
  // GetKeyPad is called from inside the chooser's script with the point that sets the pad's
  // top-left corner.
  app.Presenter().OperateDialog([&](TDialog& d) { static_cast<VeskChooseKeyPad&>(d).GetKeyPad(&point); });
  VeskChooseKeyPad(&host.window, VeskChooseKeyPad::kTemplate, &pad, 1).Execute();
  ASSERT_NE(pad, nullptr);
  std::unique_ptr<VeskKeyPad> owned(pad);
  EXPECT_EQ(pad->GetKeyPadType(), 1);
  ASSERT_TRUE(pad->Create());
  EXPECT_EQ(pad->GetWindowRect().left, 10);
  EXPECT_EQ(pad->GetWindowRect().top, 20);
  pad->Destroy(static_cast<int>(kKeyPadClose));

  // Placed automatically, a horizontal pad is anchored below the host's middle.
  VeskKeyPad* automatic = nullptr;
  app.Presenter().OperateDialog([](TDialog& d) { static_cast<VeskChooseKeyPad&>(d).GetKeyPad(nullptr); });
  VeskChooseKeyPad(&host.window, VeskChooseKeyPad::kTemplate, &automatic, 1).Execute();
  ASSERT_NE(automatic, nullptr);
  std::unique_ptr<VeskKeyPad> ownedToo(automatic);
  // The anchor is the middle of the host's bottom edge: x = 100 + 600 / 2 = 400 and y = 50 + 400 =
  // 450.
  EXPECT_EQ(automatic->GetAnchor().x, 100 + 600 / 2);
  EXPECT_EQ(automatic->GetAnchor().y, 450);
}

TEST_F(KeyPadTest, CancelEmptiesTheSlotAndBadTypesAreRefused) {
  VeskKeyPad* pad = reinterpret_cast<VeskKeyPad*>(1);
  bool keptOpen = false;
  app.Presenter().OperateDialog([&](TDialog& d) {
    // A group notification naming radio 30005 sets the chosen type to 2; notification 1 and the
    // unknown id 4711 each raise a box.
    d.EvCommand(30006, nullptr, 30005);  // the group tells the vertical radio
    EXPECT_EQ(static_cast<VeskChooseKeyPad&>(d).GetChosenType(), 2);
    d.EvCommand(30006, nullptr, 1);
    d.EvCommand(4711, nullptr, 0);
    d.Click(IDCANCEL);
  });
  VeskChooseKeyPad(&host.window, VeskChooseKeyPad::kTemplate, &pad, 2).Execute();
  // Cancel clears the slot, even though it held a non-null value.
  EXPECT_EQ(pad, nullptr);
  const auto boxes = app.Presenter().Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].Text, "Invalid Key Pad type !!");
  EXPECT_EQ(boxes[0].Caption, "Key Pad");
  // 0x30 is MB_ICONEXCLAMATION with an OK button.
  EXPECT_EQ(boxes[0].Type, 0x30u);

  pad = nullptr;
  app.Presenter().OperateDialog([&](TDialog& d) {
    d.Click(IDOK);
    keptOpen = !d.IsModalEnded();
    d.Click(IDCANCEL);
  });
  // With the invalid type 7 no choice is valid, so OK keeps the chooser open and only Cancel ends
  // it.
  VeskChooseKeyPad(&host.window, VeskChooseKeyPad::kTemplate, &pad, 7).Execute();
  EXPECT_TRUE(keptOpen);
  EXPECT_EQ(pad, nullptr);
}

TEST_F(KeyPadTest, HelpShowsTheKeyPadTopic) {
  vesktest::KeyboardDir dir;  // the help file is looked up below the current directory
  dir.Dir().Write("help/Lexidor.chm", vesktest::ReadFile(std::string(VESK_SOURCE_DIR) + "/tests/data/help/sample.chm"));
  VeskKeyPad* pad = nullptr;
  app.Presenter().OperateDialog([](TDialog& d) {
    d.Click(IDHELP);
    d.Click(IDCANCEL);
  });
  VeskChooseKeyPad(&host.window, VeskChooseKeyPad::kTemplate, &pad, 1).Execute();
  const auto shown = app.Presenter().HelpShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].Path.find("keypad.htm"), std::string::npos) << shown[0].Path;
  // The key pad topic exists in the sample file, so no error box is raised.
  EXPECT_TRUE(app.Presenter().Boxes().empty());
}

}  // namespace
