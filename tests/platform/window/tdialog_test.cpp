// SPDX-License-Identifier: Apache-2.0
// Dialogs from templates: controls and geometry, user actions and their notifications,
// closing rules, modeless life and the headless operator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/tdialog.h"
#include "platform/window/tlistwindow.h"
#include "platform/window/ttreewindow.h"
#include "tests/support/headlessapp.h"

namespace {

using K = TControlKind;
namespace cs = ctlstyle;

// One control of every kind, so that each builds and reports as its kind should.
const TControlTemplate kControls[] = {
    {K::Static, 100, "&Name:", 4, 4, 40, 8, 0},
    {K::Edit, 101, "", 48, 4, 100, 12, cs::AutoHScroll | cs::Border},
    {K::Edit, 102, "", 48, 20, 100, 12, cs::Password},
    {K::Edit, 103, "fixed", 48, 36, 100, 24, cs::ReadOnly | cs::MultiLine},
    {K::GroupBox, 104, "Mode", 4, 64, 80, 40, 0},
    {K::RadioButton, 105, "One", 8, 74, 60, 10, cs::Group},
    {K::RadioButton, 106, "Two", 8, 86, 60, 10, 0},
    {K::CheckBox, 107, "Check", 90, 64, 60, 10, 0},
    {K::ComboBox, 108, "", 90, 78, 60, 40, cs::DropDownList},
    {K::ListBox, 109, "", 160, 4, 60, 40, 0},
    {K::Gauge, 110, "", 160, 48, 60, 10, 0},
    {K::ListView, 111, "", 160, 62, 80, 40, cs::SingleSelection},
    {K::TreeView, 112, "", 4, 108, 80, 40, cs::HasButtons},
    {K::Tab, 113, "", 90, 108, 80, 14, 0},
    {K::PushButton, 1, "OK", 180, 130, 40, 14, cs::DefaultButton},
    {K::PushButton, 2, "Cancel", 180, 148, 40, 14, 0},
};
// Template 60001 is 250 by 170 dialog units with an 8-point font; the tests convert these units to
// pixels with the base units checked below.
const TDialogTemplate kEveryKind{60001, "Every kind", "MS Sans Serif", 8, 250, 170,
                                 dlgstyle::Caption, kControls, std::size(kControls)};
const TDialogTemplate* const kTemplates[] = {&kEveryKind};
const TDialogTemplateTable kTable{kTemplates, std::size(kTemplates)};
// Registering the table makes template 60001 available to every TDialog built with that id in this
// test program.
const TDialogTemplateRegistration kRegistration(&kTable);

// Records every command and notification the dialog receives.
class RecordingDialog final : public TDialog {
 public:
  // Id 60001 selects kEveryKind, so each dialog built here gets all sixteen controls.
  explicit RecordingDialog(TWindow* parent = nullptr) : TDialog(parent, 60001) {}
  // The defaulted equality lets a whole recorded vector be compared with an expected one.
  struct Event {
    UINT message;
    int id;
    int code;
    bool operator==(const Event&) const = default;
  };
  std::vector<Event> events;
  // Counts set-ups to show that Create runs SetupWindow exactly once.
  int setups = 0;

  void SetupWindow() override {
    TDialog::SetupWindow();
    ++setups;
  }
  // Each message is recorded before being passed to TDialog, so the base class still handles it.
  void EvCommand(UINT id, HWND hwnd, UINT code) override {
    events.push_back({WM_COMMAND, static_cast<int>(id), static_cast<int>(code)});
    TDialog::EvCommand(id, hwnd, code);
  }
  void EvNotify(UINT id, TNotify& info) override {
    events.push_back({WM_NOTIFY, static_cast<int>(id), info.code});
    TDialog::EvNotify(id, info);
  }
};

}  // namespace

TEST(TDialog, BuildsEveryTemplateControlWithItsKindTextAndPixels) {
  vesktest::HeadlessApp t;
  RecordingDialog dlg;
  // The edit is made in code before Create; the dialog must attach template control 101 to this
  // object instead of building a second one, which GetControl(101) confirms.
  auto* edit = new TEdit(&dlg, 101);  // made by code first: the dialog must claim it
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.GetCaption(), "Every kind");
  EXPECT_EQ(dlg.setups, 1);
  // The fixed metrics measure the 8-point font 6 x 13, like the platform.
  EXPECT_EQ(dlg.GetBaseUnits(), TSize(6, 13));
  // Dialog units become pixels as x times base width over 4 and y times base height over 8: 250 *
  // 6 / 4 = 375 and 170 * 13 / 8 = 276, with integer division.
  EXPECT_EQ(dlg.GetWindowRect().Size(), TSize(250 * 6 / 4, 170 * 13 / 8));
  EXPECT_EQ(dlg.GetControl(101), edit);
  const auto controls = dlg.GetControls();
  ASSERT_EQ(controls.size(), std::size(kControls));
  // Controls come back in template order, so index i matches kControls[i]; for example the Name
  // label at 4,4 sized 40 by 8 becomes the rectangle (6,6)-(66,19).
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const TControlTemplate& c = kControls[i];
    SCOPED_TRACE(c.Id);
    EXPECT_EQ(controls[i]->GetId(), c.Id);
    EXPECT_EQ(controls[i]->GetKind(), c.Kind);
    EXPECT_EQ(controls[i]->GetCaption(), c.Text);
    EXPECT_EQ(controls[i]->GetWindowRect(),
              TRect(c.X * 6 / 4, c.Y * 13 / 8, (c.X + c.Cx) * 6 / 4, (c.Y + c.Cy) * 13 / 8));
  }
  // The list view, tree view and tab kinds build their specialised classes rather than a generic
  // control.
  EXPECT_NE(dynamic_cast<TListWindow*>(dlg.GetControl(111)), nullptr);
  EXPECT_NE(dynamic_cast<TTreeWindow*>(dlg.GetControl(112)), nullptr);
  EXPECT_NE(dynamic_cast<TNoteTab*>(dlg.GetControl(113)), nullptr);
  EXPECT_EQ(static_cast<TEdit*>(dlg.GetControl(102))->GetPasswordChar(), '*');
  // Once destroyed, the dialog refuses input: Click returns false instead of acting on a control
  // that is gone.
  dlg.Destroy(IDCANCEL);
  EXPECT_FALSE(dlg.IsCreated());
  EXPECT_FALSE(dlg.Click(1)) << "controls of a destroyed dialog take no input";
}

TEST(TDialog, UserActionsSendTheFrameworksNotifications) {
  vesktest::HeadlessApp t;
  RecordingDialog dlg;
  ASSERT_TRUE(dlg.Create());
  // The list, view, tree and tabs are filled first so that the selection cases have items to
  // select.
  auto* list = static_cast<TListBox*>(dlg.GetControl(109));
  list->AddString("a");
  list->AddString("b");
  auto* view = static_cast<TListWindow*>(dlg.GetControl(111));
  view->InsertColumn(0, TListWindColumn("Name", 50));
  view->InsertColumn(1, TListWindColumn("Size", 30));
  view->InsertItem(TListWindItem("x"));
  view->InsertItem(TListWindItem("y"));
  auto* tree = static_cast<TTreeWindow*>(dlg.GetControl(112));
  const TTreeNode node = tree->GetRoot().AddChild("root", 7);
  auto* tabs = static_cast<TNoteTab*>(dlg.GetControl(113));
  tabs->Add("First");
  tabs->Add("Second");
  using E = RecordingDialog::Event;
  constexpr UINT C = WM_COMMAND;
  constexpr UINT N = WM_NOTIFY;
  struct Case {
    const char* what;
    std::function<bool()> act;
    std::vector<E> expected;
  };
  // Each case clears the record, runs an action that must return true (refusals are negated so
  // that they count as success), and expects exactly the listed events in order; the refused cases
  // must record nothing.
  const std::vector<Case> cases = {
      {"typing sends one change per character", [&] { return dlg.Type(101, "ab"); },
       {{C, 101, 0x300}, {C, 101, 0x300}}},
      {"leaving the edit", [&] { return dlg.LeaveFocus(101); }, {{C, 101, 0x200}}},
      {"check box click", [&] { return dlg.Click(107); }, {{C, 107, 0}}},
      {"list box selection", [&] { return dlg.SelectItem(109, 1); }, {{C, 109, 1}}},
      {"list box double click", [&] { return dlg.DoubleClick(109, 1); }, {{C, 109, 2}}},
      {"list box selection cancelled", [&] { return dlg.SelectItem(109, -1); }, {{C, 109, 3}}},
      {"list view selection", [&] { return dlg.SelectItem(111, 0); }, {{N, 111, LVN_ITEMCHANGED}}},
      {"list view selection moves: old and new item change",
       [&] { return dlg.SelectItem(111, 1); },
       {{N, 111, LVN_ITEMCHANGED}, {N, 111, LVN_ITEMCHANGED}}},
      {"list view double click", [&] { return dlg.DoubleClick(111, 1); }, {{N, 111, NM_DBLCLK}}},
      {"column click", [&] { return dlg.ClickColumn(111, 1); }, {{N, 111, LVN_COLUMNCLICK}}},
      {"tree selection", [&] { return dlg.SelectTreeNode(112, node); }, {{N, 112, TVN_SELCHANGED}}},
      {"tab selection", [&] { return dlg.SelectTab(113, 1); }, {{N, 113, TCN_SELCHANGE}}},
      {"read-only edit takes no typing", [&] { return !dlg.Type(103, "x"); }, {}},
      {"drop-down list takes no typing", [&] { return !dlg.Type(108, "x"); }, {}},
      {"unknown id", [&] { return !dlg.Click(999); }, {}},
      {"out-of-range item", [&] { return !dlg.SelectItem(109, 5); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dlg.events.clear();
    EXPECT_TRUE(c.act());
    EXPECT_EQ(dlg.events, c.expected);
  }
  // State after the cases: the typed text is kept, the list view holds the last selection, and the
  // tree's selection carries the data 7 given to AddChild.
  EXPECT_EQ(static_cast<TEdit*>(dlg.GetControl(101))->GetCaption(), "ab");
  EXPECT_EQ(view->GetSelIndex(), 1);
  EXPECT_EQ(tree->GetSelection().GetItemData(), 7);
  EXPECT_EQ(tabs->GetSel(), 1);
  dlg.GetControl(107)->EnableWindow(false);
  // Disabling the control makes Click fail instead of sending a command.
  EXPECT_FALSE(dlg.Click(107)) << "a disabled control takes no click";
}

TEST(TDialog, RadioButtonsCheckOneOfTheirGroupAndTheGroupBoxRepeatsTheClick) {
  vesktest::HeadlessApp t;
  RecordingDialog dlg;
  TGroupBox* box = new TGroupBox(&dlg, 104);
  // Both radio buttons are tied to the group box, so a click unchecks the other member of the
  // group.
  auto* one = new TRadioButton(&dlg, 105, box);
  auto* two = new TRadioButton(&dlg, 106, box);
  ASSERT_TRUE(dlg.Create());
  ASSERT_TRUE(dlg.Click(105));
  dlg.events.clear();
  ASSERT_TRUE(dlg.Click(106));
  EXPECT_EQ(one->GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(two->GetCheck(), BST_CHECKED);
  using E = RecordingDialog::Event;
  // The box repeats the click as a command with its own id and the clicked button's id as the
  // code.
  EXPECT_EQ(dlg.events, (std::vector<E>{{WM_COMMAND, 106, 0}, {WM_COMMAND, 104, 106}}));
}

TEST(TDialog, OkTransfersAndClosesOnlyWhenTheControlsMayClose) {
  vesktest::HeadlessApp t;
  RecordingDialog dlg;
  auto* edit = new TEdit(&dlg, 101);
  edit->SetValidator(new TRangeValidator(1, 10));
  // The script runs inside the next modal run: typing "42" passes the filter but fails the 1 to 10
  // range, so OK shows one message box and the dialog stays open, and "7" set directly lets OK
  // close the run.
  t.Presenter().OperateDialog([&](TDialog& d) {
    EXPECT_TRUE(d.Type(101, "42"));
    EXPECT_TRUE(d.Click(IDOK));
    EXPECT_TRUE(d.IsCreated()) << "a refused text keeps the dialog open";
    EXPECT_FALSE(d.Type(101, "x")) << "the filter refuses a letter as it is typed";
    EXPECT_TRUE(d.SetText(101, "7"));
    EXPECT_TRUE(d.Click(IDOK));
  });
  // Execute returns the id of the button that ended the run; the empty Unanswered list shows that
  // the script ended it.
  EXPECT_EQ(dlg.Execute(), IDOK);
  const auto boxes = t.Presenter().Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Value is not in the range 1 to 10.");
  EXPECT_EQ(edit->GetCaption(), "7");
  EXPECT_TRUE(t.Presenter().Unanswered().empty());
}

TEST(TDialog, TextLimitAndSelectionReplacement) {
  vesktest::HeadlessApp t;
  RecordingDialog dlg;
  // The third argument limits the text to 5 characters; typing 7 returns false and keeps the first
  // five.
  auto* edit = new TEdit(&dlg, 101, 5);
  ASSERT_TRUE(dlg.Create());
  EXPECT_FALSE(dlg.Type(101, "abcdefg"));
  EXPECT_EQ(edit->GetCaption(), "abcde");
  edit->SetSelection(1, 3);
  // Replacing "bc" in "abcde" leaves "ade", room for 2 more, so only "XY" of "XYZW" goes in and
  // the result is "aXYde".
  edit->Insert("XYZW");
  EXPECT_EQ(edit->GetCaption(), "aXYde") << "only as much as the limit leaves room for";
}

// Three runs are cancelled: one with no script, reported as unanswered; one whose script leaves
// the dialog open, reported as left open; and one whose script closes it, which is not reported.
TEST(HeadlessOperator, UnansweredAndAbandonedDialogsAreCancelledAndReported) {
  vesktest::HeadlessApp t;
  {
    RecordingDialog dlg;
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
  }
  t.Presenter().OperateDialog([](TDialog& d) { d.Type(101, "x"); });
  {
    RecordingDialog dlg;
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
  }
  t.Presenter().OperateDialog([](TDialog& d) { d.Close(); });
  {
    RecordingDialog dlg;
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
  }
  const auto unanswered = t.Presenter().Unanswered();
  ASSERT_EQ(unanswered.size(), 2u);
  EXPECT_NE(unanswered[0].find("unanswered dialog 60001"), std::string::npos);
  EXPECT_NE(unanswered[1].find("left open"), std::string::npos);
  const auto dialogs = t.Presenter().Dialogs();
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_FALSE(dialogs[0].Scripted);
  EXPECT_TRUE(dialogs[2].Scripted);
}

// A presenter hears of the set-up's changes while the dialog is built: a dialog built
// for a modal run must already say so (a console presenter drew a modal download
// window as a modeless one, before its own loop could take Ctrl-C), and a set-up
// that closes the dialog ends the run with its value.
TEST(TDialog, IsModalFromItsSetUpOnAndASetUpCloseEndsTheRun) {
  // The set-up records IsModal and can close the dialog itself, to test both halves of the comment
  // above.
  vesktest::HeadlessApp t;
  struct SetUpDialog final : TDialog {
    SetUpDialog() : TDialog(nullptr, 60001) {}
    bool modalInSetUp = false;
    bool closeInSetUp = false;
    void SetupWindow() override {
      TDialog::SetupWindow();
      modalInSetUp = IsModal();
      if (closeInSetUp) Destroy(IDOK);
    }
  };
  {
    SetUpDialog modeless;
    ASSERT_TRUE(modeless.Create());
    EXPECT_FALSE(modeless.modalInSetUp);
    modeless.Destroy();
  }
  {
    SetUpDialog modal;
    // With no script the modal run is cancelled; this is the one run that gets reported as
    // unanswered.
    EXPECT_EQ(modal.Execute(), IDCANCEL);
    EXPECT_TRUE(modal.modalInSetUp);
    EXPECT_FALSE(modal.IsModal()) << "no longer once the run is over";
  }
  {
    SetUpDialog closing;
    closing.closeInSetUp = true;
    // Destroy(IDOK) during set-up ends the run with IDOK before any operator acts, so the run is
    // not reported.
    EXPECT_EQ(closing.Execute(), IDOK);
    EXPECT_FALSE(closing.IsCreated());
  }
  ASSERT_EQ(t.Presenter().Unanswered().size(), 1u) << "only the run that nobody ended";
}

TEST(TDialog, MissingTemplateFailsWithoutShowing) {
  vesktest::HeadlessApp t;
  // Id 65000 has no registered template, so Execute returns -1, Create fails and nothing reaches
  // the presenter.
  TDialog dlg(nullptr, 65000);
  EXPECT_EQ(dlg.Execute(), -1);
  EXPECT_FALSE(dlg.Create());
  EXPECT_TRUE(t.Presenter().Dialogs().empty());
}

TEST(TListWindow, SortsRowsByTheComparatorOfItemDataAndColumn) {
  vesktest::HeadlessApp t;
  TWindow parent(nullptr);
  TListWindow view(&parent, 1, 0, 0, 100, 100);
  // Items are inserted in the order 3, 1, 2, each with its own value as item data, so the text
  // shows where each row ended up.
  for (LPARAM data : {3, 1, 2}) {
    TListWindItem item(std::to_string(data).c_str());
    item.SetItemData(data);
    view.InsertItem(item);
  }
  struct Descending final : TLwComparator {
    // The comparator receives item data and the column passed to SortItems; b - a orders rows
    // descending, which puts "3" first and "1" last.
    int Compare(LPARAM a, LPARAM b, LPARAM column) const override {
      EXPECT_EQ(column, 4);
      return static_cast<int>(b - a);
    }
  };
  view.SortItems(Descending(), 4);
  EXPECT_EQ(view.GetItemText(0), "3");
  EXPECT_EQ(view.GetItemText(2), "1");
  // Column 1 is a sub-item of row 2, read back with the two-argument GetItemText.
  view.SetItemText(2, 1, "sub");
  EXPECT_EQ(view.GetItemText(2, 1), "sub");
  view.DeleteAllItems();
  EXPECT_EQ(view.GetItemCount(), 0);
}

TEST(TGauge, StepsWrapPastTheMaximumAndValuesClamp) {
  vesktest::HeadlessApp t;
  TWindow parent(nullptr);
  TGauge gauge(&parent, "", 1, 0, 0, 100, 10);
  gauge.SetRange(0, 100);
  gauge.SetStep(8);
  gauge.SetValue(96);
  // 96 + 8 = 104 passes the maximum; the expected 3 equals 104 minus the 101 values from 0 to 100.
  gauge.StepIt();
  EXPECT_EQ(gauge.GetValue(), 3);
  // SetValue clamps to the maximum instead of wrapping as StepIt does.
  gauge.SetValue(500);
  EXPECT_EQ(gauge.GetValue(), 100);
}
