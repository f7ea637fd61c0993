// SPDX-License-Identifier: Apache-2.0
// The keyboard mapper, its list picker and text question, driven as a user would.
#include "quenor/keyboard/veskkeydialog.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/window/tcontrol.h"
#include "quenor/keyboard/keyfile_p.h"
#include "quenor/keyboard/veskkeygettxt.h"
#include "quenor/keyboard/veskkeyselect.h"
#include "quenor/resources/keyboards_p.h"
#include "tests/quenor/keyboard/keyboardfixture.h"

namespace {

// Every picker in these tests uses the same list control id, so one constant serves the type,
// command and character pickers.
constexpr int kList = VeskKeySelect::kListId;

// Reads a control's caption by id; the tests use it to see what the mapper shows after each
// simulated click.
std::string Shown(TDialog& d, int id) { return d.GetControl(id)->GetCaption(); }

// The cast is unchecked before dereferencing, so this is only for dialogs whose control kList is a
// list box.
TListBox& ListOf(TDialog& d) { return *dynamic_cast<TListBox*>(d.GetControl(kList)); }

// Picks the list item with this text and confirms.
void Pick(TDialog& d, const std::string& item) {
  TListBox& list = ListOf(d);
  // FindString gives a negative index when no item has this text; the assertion then stops the
  // script and names the missing item.
  const int index = list.FindString(item.c_str());
  ASSERT_GE(index, 0) << item;
  d.SelectItem(kList, index);
  d.Click(IDOK);
}

// Each test gets its own headless app, keyboard directory and host window; dialog scripts queued
// with OperateDialog run in order, one for each dialog that opens, including dialogs opened from
// inside another script.
class KeyDialogTest : public ::testing::Test {
 protected:
  // An interactive Brazilian PC keyboard whose file the user agrees to create.
  std::unique_ptr<VeskKeyboard> Interactive(int type = VeskKeyboard::kBrazilianPC) {
    // The first queued script answers the keyboard type picker that the interactive constructor
    // opens; the box answer below is queued for the question that follows it.
    app.Presenter().OperateDialog([type](TDialog& d) {
      d.SelectItem(kList, type - 21701);
      d.Click(IDOK);
    });
    app.Presenter().AnswerBox(IDOK);
    return std::make_unique<VeskKeyboard>(&host, VeskKeyboard::kBrazilianPC, true);
  }
  // Returns a copy of the recorded message boxes, so each call sees the boxes raised up to that
  // moment.
  const std::vector<HeadlessPresenter::BoxRecord> Boxes() { return app.Presenter().Boxes(); }

  vesktest::HeadlessApp app;
  vesktest::KeyboardDir dir;
  TWindow host{nullptr, "emulator"};
};

TEST_F(KeyDialogTest, TypePickerPreselectsTheGivenTypeAndItsAnswerChoosesTheFile) {
  int preselected = -1;
  std::vector<std::string> items;
  app.Presenter().OperateDialog([&](TDialog& d) {
    preselected = ListOf(d).GetSelIndex();
    for (int i = 0; i < ListOf(d).GetCount(); ++i) items.push_back(ListOf(d).GetString(i));
    d.SelectItem(kList, 3);
    d.Click(IDOK);
  });
  app.Presenter().AnswerBox(IDOK);
  // With kUSPC the picker preselects index 2, and the script's choice of index 3 overrides the
  // requested type, giving the US IRMA keyboard and its file.
  VeskKeyboard board(&host, VeskKeyboard::kUSPC, true);
  EXPECT_EQ(preselected, 2);
  EXPECT_EQ(items, (std::vector<std::string>{"Brazilian Keyboard (105 Keys)-PC Config",
                                             "Brazilian Keyboard (105 Keys)-IRMA Config",
                                             "U.S. English Keyboard (101 Keys)-PC Config",
                                             "U.S. English Keyboard (101 Keys)-IRMA Config"}));
  EXPECT_EQ(board.GetKeyboardId(), VeskKeyboard::kUSIrma);
  EXPECT_STREQ(board.GetFileName(), "keybUSIR.kbd");
  ASSERT_NE(board.GetKeyDialog(), nullptr);
  EXPECT_EQ(board.GetKeyDialog()->GetTemplateId(), 21902u);
  EXPECT_EQ(app.Presenter().Dialogs()[0].Caption, "Keyboard Key Mapping");
}

TEST_F(KeyDialogTest, CancelledTypePickerLeavesNoKeyboard) {
  // Cancelling the type picker leaves the requested id of 2 but no keyboard, no mapper dialog, a
  // remap result of 0 and no boxes.
  app.Presenter().OperateDialog([](TDialog& d) { d.Click(IDCANCEL); });
  VeskKeyboard board(&host, VeskKeyboard::kBrazilianPC, true);
  EXPECT_EQ(board.GetKeyboardId(), 2);
  EXPECT_FALSE(board.IsKeyboardAvail());
  EXPECT_EQ(board.GetKeyDialog(), nullptr);
  EXPECT_EQ(board.RemapKeyboard(), 0);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(KeyDialogTest, CommandChosenForAStateIsShownAndSavedOnOk) {
  auto board = Interactive();
  // Drops the boxes and dialogs recorded while the fixture created the keyboard, so the counts
  // below cover only the mapper run.
  app.Presenter().ClearRecords();
  std::string caption, escape, escapeNormal, title, ctrl;
  app.Presenter().OperateDialog([&](TDialog& d) {
    caption = d.GetCaption();
    escape = Shown(d, 21113);
    escapeNormal = Shown(d, 21118);
    d.Click(20065);  // A: its normal state keeps the key's own function
    d.Click(21107);
    d.Click(20071);  // G
    title = Shown(d, 21113);
    d.Click(21109);
    d.Click(21105);  // Control: the command picker
    ctrl = Shown(d, 21116);
    d.Click(IDOK);
  });
  // Queued for the command picker that clicking Control opens from inside the mapper script;
  // picking PF5 writes command 20342 into G's Control state.
  app.Presenter().OperateDialog([](TDialog& d) { Pick(d, "PF5"); });
  // RemapKeyboard returns the keyboard id when the mapper ends with OK and 0 when it is cancelled.
  EXPECT_EQ(board->RemapKeyboard(), VeskKeyboard::kBrazilianPC);

  EXPECT_EQ(caption, "Brazilian Keyboard (PC Layout)");
  EXPECT_EQ(escape, "Escape Key");
  EXPECT_EQ(escapeNormal, "Reset");
  EXPECT_EQ(title, "G Key");
  EXPECT_EQ(ctrl, "PF5");
  // The single box comes from the attempt to change A's normal state at the start of the script.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "This key cannot be modified !");
  EXPECT_EQ(Boxes()[0].Caption, "Keyboard Setup error");
  // Button 20071 edits key code 71; type 4 marks a command entry whose value is the picked
  // command.
  const VeskKeyEntry& entry = board->GetKeys()[71].Entry(kStateControl);
  EXPECT_EQ(entry.type, 4);
  EXPECT_EQ(entry.value, 20342);

  // A keyboard built without a host and without interaction reads the file back, proving OK wrote
  // the change to disk; the second flag selects the Control state.
  VeskKeyboard reread(nullptr, VeskKeyboard::kBrazilianPC, false);
  EXPECT_EQ(reread.GetCommand(71, false, true, false, false), 20342);

  // The mapper runs again from Escape, showing what the last run changed.
  std::string again;
  // A second run starts again on Escape, but selecting G shows the PF5 assigned in the previous
  // run.
  app.Presenter().OperateDialog([&](TDialog& d) {
    again = Shown(d, 21113);
    d.Click(20071);
    ctrl = Shown(d, 21116);
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(board->RemapKeyboard(), 0);
  EXPECT_EQ(again, "Escape Key");
  EXPECT_EQ(ctrl, "PF5");
}

TEST_F(KeyDialogTest, CharacterTextAndScriptAssignments) {
  auto board = Interactive();
  // Forty characters is longer than the mapper's display field, so the shown name is shortened
  // below.
  const std::string script = "/scripts/0123456789abcdef0123456789a.scp";  // 40 characters
  ASSERT_EQ(script.size(), 40u);
  // Queued answer for the file dialog opened by the fifth state's script choice.
  app.Presenter().AnswerFileDialog(script);
  std::string control, alt, altGr;
  bool emptyKeptOpen = false;
  app.Presenter().OperateDialog([&](TDialog& d) {
    d.Click(20072);  // H
    d.Click(21108);
    d.Click(21105);  // Control: a character
    control = Shown(d, 21116);
    d.Click(21101);
    d.Click(21104);  // Alt: a text
    alt = Shown(d, 21114);
    d.Click(21102);
    d.Click(21103);  // the fifth state: a script file
    altGr = Shown(d, 21115);
    d.Click(IDCANCEL);
  });
  // The character picker lists 190 items, each being two spaces and the character; picking "  A"
  // stores character code 65.
  app.Presenter().OperateDialog([](TDialog& d) {
    EXPECT_EQ(ListOf(d).GetCount(), 190);
    EXPECT_EQ(ListOf(d).GetString(0), "  !");
    Pick(d, "  A");
  });
  app.Presenter().OperateDialog([&](TDialog& d) {
    // OK with an empty text is refused and leaves the question open; the text is then typed and
    // confirmed.
    d.Click(IDOK);
    emptyKeptOpen = !d.IsModalEnded();
    d.Type(VeskKeyGetTxt::kEditId, "logon");
    d.Click(IDOK);
  });
  // Read before RemapKeyboard runs the mapper, so the comparison below shows that cancelling did
  // not rewrite the file.
  const std::string before = dir.Read("keybBRPC.kbd");
  EXPECT_EQ(board->RemapKeyboard(), 0);

  EXPECT_EQ(control, "A");
  EXPECT_TRUE(emptyKeptOpen);
  EXPECT_EQ(alt, "logon");
  EXPECT_EQ(altGr, "/scripts/012...3456789a.scp");
  const Key& h = board->GetKeys()[72];
  // Entry types seen here: 2 is a character with its code, 8 a text with its length, 16 a script
  // path with its length.
  EXPECT_EQ(h.Entry(kStateControl), (VeskKeyEntry{2, 65, {}}));
  EXPECT_EQ(h.Entry(kStateAlt), (VeskKeyEntry{8, 5, std::string("logon")}));
  EXPECT_EQ(h.Entry(kStateAltGr), (VeskKeyEntry{16, 40, script}));
  // For the character entry 65 in the Control state the command getter returns 20065, and the
  // fifth flag selects the state holding the script.
  EXPECT_EQ(board->GetCommand(72, false, true, false, false), 20065);
  EXPECT_STREQ(board->GetKeyText(72, false, false, false, true), script.c_str());
  // Cancel keeps the changes in memory and leaves the file alone.
  EXPECT_EQ(dir.Read("keybBRPC.kbd"), before);
  ASSERT_EQ(app.Presenter().FileDialogs().size(), 1u);
  const auto files = app.Presenter().FileDialogs()[0];
  EXPECT_EQ(files.Title, "Get Script FileName");
  EXPECT_EQ(files.Filter, "Script Files (*.scp)|*.scp|All Files (*.*)|*.*");
  EXPECT_EQ(files.DefExt, "SCP");
}

TEST_F(KeyDialogTest, ConfirmedResetRestoresDefaultsInMemoryOnly) {
  auto board = Interactive();
  // Changes key 112's normal state to a text and saves, so the file differs from the defaults
  // before the reset.
  board->GetKeys()[112].Entry(kStateNormal) = VeskKeyEntry{8, 2, std::string("hi")};
  board->SaveKeyboard();
  const std::string changed = dir.Read("keybBRPC.kbd");
  std::vector<Key> defaults;
  // Builds the expected table by applying the same defaults to an empty vector, independently of
  // the mapper.
  ASSERT_TRUE(quenor::detail::ApplyKeyDefaults(quenor::detail::KeyboardDefaults(21801), defaults, nullptr));

  std::string f1AfterDeclined, f1AfterReset;
  // Two box answers are queued in order: the first reset confirmation is declined, the second
  // accepted.
  app.Presenter().AnswerBox(IDCANCEL);
  app.Presenter().AnswerBox(IDOK);
  app.Presenter().OperateDialog([&](TDialog& d) {
    d.Click(20112);
    d.Click(VeskKeyDialog::kResetId);  // declined
    f1AfterDeclined = Shown(d, 21118);
    d.Click(VeskKeyDialog::kResetId);  // confirmed
    f1AfterReset = Shown(d, 21118);
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(board->RemapKeyboard(), 0);
  EXPECT_EQ(f1AfterDeclined, "hi");
  EXPECT_EQ(f1AfterReset, "PF1");
  for (int code = 0; code < 256; ++code) EXPECT_TRUE(board->GetKeys()[code] == defaults[code]) << code;
  EXPECT_EQ(board->GetDescription(), "Brazilian Keyboard (PC Layout)");
  // The mapper was cancelled, so the reset changed only memory and the file still holds the saved
  // text.
  EXPECT_EQ(dir.Read("keybBRPC.kbd"), changed);
  const auto boxes = Boxes();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[boxes.size() - 1].Text, "Keyboard definitions will be reset to defaults. \nShould it Proceed ?");
  // 0x31 is MB_OKCANCEL with MB_ICONEXCLAMATION; the last box is the second, accepted
  // confirmation.
  EXPECT_EQ(boxes[boxes.size() - 1].Type, 0x31u);
}

TEST_F(KeyDialogTest, KeyTitlesAndUnexpectedCommands) {
  auto board = Interactive();
  app.Presenter().ClearRecords();
  std::vector<std::string> titles;
  std::string disabled;
  app.Presenter().OperateDialog([&](TDialog& d) {
    for (int id : {20103, 20081, 20111, 20187}) {
      // Sending a key button's command directly selects that key just as a click does, updating
      // the title control.
      d.EvCommand(static_cast<UINT>(id), nullptr, 0);
      titles.push_back(Shown(d, 21113));
    }
    d.EvCommand(20017, nullptr, 0);  // Ctrl: disabled in every state
    disabled = Shown(d, 21115);
    d.Click(21106);
    d.EvCommand(VeskKeyDialog::kSelectionGroup, nullptr, VeskKeyDialog::kScriptRadio);
    d.EvCommand(VeskKeyDialog::kSelectionGroup, nullptr, 5);
    d.EvCommand(12345, nullptr, 7);
    // The disabled button refuses the click, so no further box or state change comes from it.
    EXPECT_FALSE(d.Click(20017));  // its button cannot be pressed
    d.Click(IDCANCEL);
  });
  board->RemapKeyboard();
  EXPECT_EQ(titles, (std::vector<std::string>{"7 Key (Num Pad)", "Q Key", "/ (Divide) Key (Num Pad)",
                                              "= (Equal Symbol) Key"}));
  EXPECT_EQ(disabled, "Disabled Key");
  // The script radio notification set the selection kind to 16, and the later unknown notification
  // 5 did not change it.
  EXPECT_EQ(board->GetKeyDialog()->GetSelectionKind(), 16);
  const auto boxes = Boxes();
  // Exactly three boxes are raised; the last, with MB_ICONEXCLAMATION and OK, reports the unknown
  // id and notify code.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].Text, "This key cannot be modified !");
  EXPECT_EQ(boxes[1].Text, "Keyboard mapper dialog unexpected error !!");
  EXPECT_EQ(boxes[2].Caption, "Keyboard Mapper");
  EXPECT_EQ(boxes[2].Text, "Selection Pressed: ID = 12345 NOTIFY = 7");
  EXPECT_EQ(boxes[2].Type, 0x30u);
}

TEST_F(KeyDialogTest, StateOutsideTheFiveChangesNothing) {
  auto board = Interactive();
  app.Presenter().ClearRecords();
  const std::vector<Key> before = board->GetKeys();
  VeskKeyDialog& mapper = *board->GetKeyDialog();
  // 21990 and 21996 are outside the five states, so these calls must leave every key of the table
  // unchanged.
  mapper.SetSubKey(21990, 4, 20320);
  mapper.SetSubKeyChar(21996, 8, "x");
  EXPECT_FALSE(mapper.ModifyKey(21996));
  for (int code = 0; code < 256; ++code) EXPECT_TRUE(board->GetKeys()[code] == before[code]) << code;
  // The two boxes come from these calls, since the fixture's boxes were cleared first; the second
  // reports the unexpected error.
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].Text, "Keyboard mapper dialog unexpected error !!");
}

TEST(KeyDialogFormat, LongNamesKeepBothEnds) {
  const struct {
    std::string text;
    int size;
    std::string shown;
  } rows[] = {
      {"0123456789abcdefghijklmnopqrstuvwxyzABCD", 28, "0123456789ab...stuvwxyzABCD"},
      {"0123456789abcdefghijklmnopq", 28, "0123456789abcdefghijklmnopq"},
      {"0123456789abcdefghijklmnopqr", 28, "0123456789ab...ghijklmnopqr"},
      {"", 28, ""},
      {"abcdefghij", 8, "abcdefg"},
  };
  for (const auto& row : rows) {
    char out[64];
    VeskKeyDialog::FormatKeyText(out, row.text.c_str(), row.size);
    EXPECT_EQ(std::string(out), row.shown) << row.text;
  }
}

TEST_F(KeyDialogTest, ListPickerModesAndChoices) {
  // Mode 3 returns 700 at once without showing any dialog.
  EXPECT_EQ(VeskKeySelect(&host, 3, 0).ExecuteSel(), 700);
  EXPECT_TRUE(app.Presenter().Dialogs().empty());

  bool keptOpen = false;
  app.Presenter().OperateDialog([&](TDialog& d) {
    EXPECT_EQ(ListOf(d).GetCount(), 75);
    EXPECT_EQ(ListOf(d).GetString(74), "Times Sign (*)");
    // OK with no item selected is refused; the double-click on item 0 then selects and ends the
    // picker, giving 20301.
    d.Click(IDOK);  // nothing selected yet
    keptOpen = !d.IsModalEnded();
    d.DoubleClick(kList, 0);
  });
  EXPECT_EQ(VeskKeySelect(&host, VeskKeySelect::kCommands, 0).ExecuteSel(), 20301);
  EXPECT_TRUE(keptOpen);

  app.Presenter().OperateDialog([](TDialog& d) { Pick(d, "  \xE7"); });
  // In character mode the result is the character's code, here 0xE7.
  EXPECT_EQ(VeskKeySelect(&host, VeskKeySelect::kCharacters, 0).ExecuteSel(), 0xE7);
  app.Presenter().OperateDialog([](TDialog& d) { d.Click(IDCANCEL); });
  // A cancelled type picker started on 21702 returns 2.
  EXPECT_EQ(VeskKeySelect(&host, VeskKeySelect::kKeyboardTypes, 21702).ExecuteSel(), 2);
}

}  // namespace

namespace {

// Help topics by dialog: the sample help file maps 1010 (key pad) and 1020 (Brazilian
// mapper); the others are missing from it and end in the help error box.
TEST_F(KeyDialogTest, HelpButtonsAskForTheirTopics) {
  // Puts the sample help file where the dialogs look for it, below the keyboard directory.
  dir.Dir().Write("help/Lexidor.chm", vesktest::ReadFile(std::string(VESK_SOURCE_DIR) + "/tests/data/help/sample.chm"));
  std::vector<Key> keys = quenor::detail::EmptyKeyTable();
  for (int defaults : {21802, 21804}) {
    app.Presenter().OperateDialog([](TDialog& d) {
      d.Click(IDHELP);
      d.Click(IDCANCEL);
    });
    // Defaults below 21803 use template 21901, the others 21902, so both mapper layouts press Help
    // once.
    VeskKeyDialog(&host, "mapper", &keys, defaults < 21803 ? 21901 : 21902, defaults).Execute();
  }
  app.Presenter().OperateDialog([](TDialog& d) {
    d.Click(IDHELP);
    d.Click(IDCANCEL);
  });
  VeskKeyGetTxt(&host).ExecuteGet();

  const auto shown = app.Presenter().HelpShown();
  // Of the three Help presses only the mapper topic opens; the other two each end in the help
  // error box, giving two boxes.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].WindowType, "Lexidor_Popup");
  EXPECT_NE(shown[0].Path.find("mapper.htm"), std::string::npos) << shown[0].Path;
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].Text, "Help file (Lexidor.chm) not found");
  EXPECT_EQ(boxes[0].Caption, "Help - Error");
}

}  // namespace
