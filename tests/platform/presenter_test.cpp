// SPDX-License-Identifier: Apache-2.0
// Presenters: scripted and terminal answers, and the safe answer when nobody answers.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/window/consolepresenter.h"
#include "platform/window/consoletext_p.h"
#include "platform/window/headlesspresenter.h"
#include "platform/window/tapplication.h"
#include "platform/window/tdialog.h"
#include "platform/window/topensavedialog.h"
#include "tests/support/headlessapp.h"

// Each case gives a box type, whether IsQuestion counts it as a question, and the answer
// SafeAnswer gives it. OK alone gets IDOK, Yes/No gets IDNO, any type with Cancel gets IDCANCEL,
// and Abort/Retry/Ignore gets IDABORT. Icon and modality flags are ORed into some rows to show
// that they leave both results unchanged.
TEST(SafeAnswer, CommitsToNothing) {
  struct Case {
    UINT type;
    bool question;
    int answer;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONEXCLAMATION, false, IDOK},
      {MB_OKCANCEL | MB_ICONQUESTION, true, IDCANCEL},
      {MB_YESNO, true, IDNO},
      {MB_YESNOCANCEL, true, IDCANCEL},
      {MB_ABORTRETRYIGNORE, true, IDABORT},
      {MB_RETRYCANCEL | MB_TASKMODAL, true, IDCANCEL},
  };
  for (const Case& c : cases) {
    // Tags any failure with the type value, so the failing row can be told apart.
    SCOPED_TRACE(c.type);
    EXPECT_EQ(IsQuestion(c.type), c.question);
    EXPECT_EQ(SafeAnswer(c.type), c.answer);
  }
}

// One scripted IDOK is queued before two boxes. The plain MB_OK box must leave it alone, so the
// OK/Cancel question after it still gets it.
TEST(HeadlessPresenter, AnswersQuestionsFromTheScriptAndRecordsEveryBox) {
  vesktest::HeadlessApp t;
  t.Presenter().AnswerBox(IDOK);
  // A box with OK alone never takes the scripted answer meant for a question.
  EXPECT_EQ(t.App().MessageBox(nullptr, "note", "Caption", MB_OK), IDOK);
  EXPECT_EQ(t.App().MessageBox(nullptr, "go on?", "Question", MB_OKCANCEL | MB_ICONQUESTION), IDOK);
  // Boxes() lists every box in the order shown. Scripted tells whether the box used a queued
  // answer. An empty Unanswered() means no question fell back to its SafeAnswer value.
  const auto boxes = t.Presenter().Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].Text, "note");
  EXPECT_FALSE(boxes[0].Scripted);
  EXPECT_EQ(boxes[1].Caption, "Question");
  EXPECT_EQ(boxes[1].Type, MB_OKCANCEL | MB_ICONQUESTION);
  EXPECT_TRUE(boxes[1].Scripted);
  EXPECT_TRUE(t.Presenter().Unanswered().empty());
}

// With nothing scripted, the yes/no box gets IDNO and is logged in Unanswered(). The logged entry
// contains the box text, so a report can name the question that was missed.
TEST(HeadlessPresenter, UnansweredQuestionIsCancelledAndReported) {
  vesktest::HeadlessApp t;
  EXPECT_EQ(t.App().MessageBox(nullptr, "delete?", "Remove", MB_YESNO), IDNO);
  ASSERT_EQ(t.Presenter().Unanswered().size(), 1u);
  EXPECT_NE(t.Presenter().Unanswered()[0].find("delete?"), std::string::npos);
}

// File-dialog answers are queued in order: a path for the first dialog and a cancel for the
// second. The third dialog finds the queue empty and is cancelled as well. Unlike the scripted
// cancel, that one is counted in Unanswered().
TEST(HeadlessPresenter, FileDialogsTakeScriptedPathsOrCancel) {
  vesktest::HeadlessApp t;
  t.Presenter().AnswerFileDialog("/tmp/x.trc");
  t.Presenter().CancelFileDialog();
  TOpenSaveDialog::TData data;
  data.Filter = "Trace|*.trc";
  data.FileName = "proposed.trc";
  // A scripted path replaces data.FileName, and the dialog returns IDOK.
  EXPECT_EQ(TFileSaveDialog(nullptr, data, "Save trace").Execute(), IDOK);
  EXPECT_EQ(data.FileName, "/tmp/x.trc");
  EXPECT_EQ(TFileOpenDialog(nullptr, data).Execute(), IDCANCEL);
  EXPECT_EQ(data.FileName, "/tmp/x.trc") << "a cancelled dialog leaves the data alone";
  EXPECT_EQ(TFileOpenDialog(nullptr, data).Execute(), IDCANCEL);  // nothing scripted
  // Each record keeps the dialog's kind, the proposed file name and the filter as they were when
  // the dialog opened.
  const auto files = t.Presenter().FileDialogs();
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].Kind, TOpenSaveDialog::TKind::Save);
  EXPECT_EQ(files[0].Proposed, "proposed.trc");
  EXPECT_EQ(files[0].Filter, "Trace|*.trc");
  EXPECT_EQ(t.Presenter().Unanswered().size(), 1u);
}

// A TApplication built without a presenter still answers boxes with the SafeAnswer values, and it
// accepts null text and caption. Constructing it also makes it the current application.
TEST(TApplication, WithoutPresenterGivesTheSafeAnswer) {
  TApplication app("bare");
  EXPECT_EQ(app.MessageBox(nullptr, "text", "caption", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(app.MessageBox(nullptr, nullptr, nullptr, MB_OK), IDOK);
  EXPECT_EQ(TApplication::Current(), &app);
}

// The third constructor argument marks the console as interactive. The first question uses up both
// input lines. The second then meets the end of input and gets IDNO, and the MB_OK box returns
// IDOK without reading.
TEST(ConsolePresenter, ReadsTheAnswerAndFallsBackAtEndOfInput) {
  std::istringstream in("x\nc\n");
  std::ostringstream out;
  ConsolePresenter console(in, out, true);
  EXPECT_EQ(console.MessageBox(nullptr, "Gr\xE1" "fico", "Title", MB_OKCANCEL | MB_ICONQUESTION),
            IDCANCEL);
  // The message text is passed in a single-byte encoding, and the output is searched for its UTF-8
  // form.
  EXPECT_NE(out.str().find("Gr\xC3\xA1" "fico"), std::string::npos) << "texts are shown as UTF-8";
  EXPECT_EQ(console.MessageBox(nullptr, "again?", "Title", MB_YESNO), IDNO);  // input ended
  EXPECT_EQ(console.MessageBox(nullptr, "done", "Title", MB_OK), IDOK);
}

// A non-interactive console never reads from the stream, though it holds a ready "y" and a path.
// The yes/no box gets IDNO, and the open dialog returns IDCANCEL without touching data.FileName.
TEST(ConsolePresenter, NonInteractiveNeverReads) {
  std::istringstream in("y\n/tmp/file\n");
  std::ostringstream out;
  ConsolePresenter console(in, out, false);
  EXPECT_EQ(console.MessageBox(nullptr, "sure?", "Title", MB_YESNO), IDNO);
  TOpenSaveDialog::TData data;
  EXPECT_EQ(console.FileDialog(nullptr, data, TOpenSaveDialog::TKind::Open, "Open"), IDCANCEL);
  EXPECT_TRUE(data.FileName.empty());
}

namespace {
// Labels take id -1; the two edits take 11 and 12, and the second has the Password style. The
// check box is 13. The push buttons use 1 and 2, the Windows values of IDOK and IDCANCEL, which
// the cases expect as results.
const TControlTemplate kFormControls[] = {
    {TControlKind::Static, -1, "&User:", 4, 4, 40, 8, 0},
    {TControlKind::Edit, 11, "", 48, 4, 80, 12, 0},
    {TControlKind::Static, -1, "&Password:", 4, 20, 40, 8, 0},
    {TControlKind::Edit, 12, "", 48, 20, 80, 12, ctlstyle::Password},
    {TControlKind::CheckBox, 13, "&Remember", 4, 36, 80, 10, 0},
    {TControlKind::PushButton, 1, "OK", 4, 50, 40, 14, ctlstyle::DefaultButton},
    {TControlKind::PushButton, 2, "Cancel", 50, 50, 40, 14, 0},
};
// Resource id 60101 is the one Form's constructor asks for.
const TDialogTemplate kForm{60101, "Sign in", "MS Sans Serif", 8, 140, 70, dlgstyle::Caption, kFormControls,
                            std::size(kFormControls)};
const TDialogTemplate* const kFormTemplates[] = {&kForm};
const TDialogTemplateTable kFormTable{kFormTemplates, std::size(kFormTemplates)};
// This object is constructed during static initialisation with the table, before any test runs.
const TDialogTemplateRegistration kFormRegistration(&kFormTable);
}  // namespace

// Each input answers the user, the password, the check box (y or n) and then the closing button (o
// or c). Only a full run ending in OK fills the fields. Cancelling, running out of input after the
// user name, or a non-interactive console all give IDCANCEL with the fields at their defaults.
TEST(ConsolePresenter, AsksAFormDialogFieldByFieldAndCancelsWithoutAnAnswer) {
  struct Case {
    const char* input;
    bool interactive;
    int result;
    const char* user;
    const char* password;
    UINT remember;
  };
  const Case cases[] = {
      {"ana\nsecret\ny\no\n", true, IDOK, "ana", "secret", BST_CHECKED},
      {"ana\nsecret\nn\nc\n", true, IDCANCEL, "", "", BST_UNCHECKED},
      {"ana\n", true, IDCANCEL, "", "", BST_UNCHECKED},
      {"ana\nsecret\ny\no\n", false, IDCANCEL, "", "", BST_UNCHECKED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::istringstream in(c.input);
    std::ostringstream out;
    // The application owns the presenter through unique_ptr, so dialogs executed while it exists
    // are put to this console. The streams are declared first so that they outlive it.
    TApplication app("console", std::make_unique<ConsolePresenter>(in, out, c.interactive));
    struct Form final : TDialog {
      Form() : TDialog(nullptr, 60101) {}
      std::string user, password;
      UINT remember = BST_UNCHECKED;
      // Only the tdGetData direction copies values out. The cases show that after a cancel the
      // three fields keep their initial values.
      void TransferData(TTransferDirection d) override {
        if (d != tdGetData) return;
        user = GetControl(11)->GetCaption();
        password = GetControl(12)->GetCaption();
        remember = static_cast<TCheckBox*>(GetControl(13))->GetCheck();
      }
    } form;
    EXPECT_EQ(form.Execute(), c.result);
    EXPECT_EQ(form.user, c.user);
    EXPECT_EQ(form.password, c.password);
    EXPECT_EQ(form.remember, c.remember);
    // The caption is printed in every case, even without interaction. The field labels are checked
    // only when the console asks questions.
    EXPECT_NE(out.str().find("Sign in"), std::string::npos);
    if (c.interactive) {
      EXPECT_NE(out.str().find("User:"), std::string::npos);
      EXPECT_NE(out.str().find("Password:"), std::string::npos);
    }
  }
}

namespace {
// This template has an icon, a long text to be wrapped, a group box, list 21 and read-only
// multi-line edit 22. Of its three buttons, Cancel (2) is the default, and Reset (23) is neither
// OK nor Cancel.
const TControlTemplate kWholeControls[] = {
    {TControlKind::Icon, -1, "warning", 4, 4, 20, 20, 0},
    {TControlKind::Static, -1, "The first line is long enough to be wrapped on a narrow terminal.", 28, 4, 100, 20, 0},
    {TControlKind::GroupBox, -1, "Fields", 4, 26, 130, 60, 0},
    {TControlKind::ListBox, 21, "", 8, 36, 60, 40, 0},
    {TControlKind::Edit, 22, "", 70, 36, 60, 40, ctlstyle::ReadOnly | ctlstyle::MultiLine},
    {TControlKind::PushButton, 1, "&Go on", 4, 90, 40, 14, 0},
    {TControlKind::PushButton, 2, "&Cancel", 50, 90, 40, 14, ctlstyle::DefaultButton},
    {TControlKind::PushButton, 23, "&Reset", 96, 90, 40, 14, 0},
};
const TDialogTemplate kWhole{60102, "Whole", "MS Sans Serif", 8, 140, 110, dlgstyle::Caption, kWholeControls,
                             std::size(kWholeControls)};
const TDialogTemplate* const kWholeTemplates[] = {&kWhole};
const TDialogTemplateTable kWholeTable{kWholeTemplates, std::size(kWholeTemplates)};
const TDialogTemplateRegistration kWholeRegistration(&kWholeTable);

// A list whose value field follows the chosen row, and a button that stays open.
struct WholeDialog final : TDialog {
  // A selection change in list 21 refreshes the edit. A click on button 23 only counts, and the
  // dialog stays open.
  WholeDialog() : TDialog(nullptr, 60102) {
    SetCommandResponse(21, LBN_SELCHANGE, [this] { ShowValue(); });
    SetCommandResponse(23, BN_CLICKED, [this] { ++resets; });
  }
  // After the base setup the list gets two rows with row 0 selected. ShowValue is called directly,
  // so the edit holds row 0's value before any input arrives.
  void SetupWindow() override {
    TDialog::SetupWindow();
    auto* list = static_cast<TListBox*>(GetControl(21));
    list->AddString("Serial");
    list->AddString("Issuer");
    list->SetSelIndex(0);
    ShowValue();
  }
  // Row 1 shows a text containing a non-ASCII byte, and any other row shows "01 02".
  void ShowValue() {
    auto* list = static_cast<TListBox*>(GetControl(21));
    static_cast<TEdit*>(GetControl(22))->SetText(list->GetSelIndex() == 1 ? "CN=Gr\xE1" "fico" : "01 02");
  }
  // The cases use this to check which row the answers left selected.
  int Chosen() const { return static_cast<TListBox*>(GetControl(21))->GetSelIndex(); }
  int resets = 0;
};
}  // namespace

// In the first case, "2" selects the second row, because rows are numbered from 1 and the index is
// 0-based. "r" presses Reset, which stays open and counts one reset. "g" presses Go on, whose id 1
// closes with IDOK. An empty line presses the default button, Cancel.
TEST(ConsolePresenter, ShowsADialogWholeThenOffersItsButtonsByCaption) {
  const struct {
    const char* input;
    bool interactive;
    int result;
    int chosen;  // the list's row at the end
    int resets;
  } cases[] = {
      {"2\nr\ng\n", true, IDOK, 1, 1},    // a row chosen by number, a button that stays, then Go on
      {"\n", true, IDCANCEL, 0, 0},       // Enter: the default button
      {"x\n", true, IDCANCEL, 0, 0},      // no such button, then the end of input closes it
      {"g\n", false, IDCANCEL, 0, 0},     // nobody to ask: shown, then cancelled
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    std::istringstream in(c.input);
    std::ostringstream out;
    // The fourth argument sets the width to 40 columns. "(!) " plus the text up to "be" fills 39
    // of them, so "wrapped" moves to the next line.
    TApplication app("console", std::make_unique<ConsolePresenter>(in, out, c.interactive, 40));
    WholeDialog dialog;
    EXPECT_EQ(dialog.Execute(), c.result);
    EXPECT_EQ(dialog.Chosen(), c.chosen);
    EXPECT_EQ(dialog.resets, c.resets);
    // The caption sits between == marks and the warning icon prints as (!), with the continuation
    // line indented under the text. The group box is shown in brackets. List rows are numbered,
    // the selected row carries an asterisk, and each row is followed by the value belonging to it.
    const std::string text = out.str();
    // Every text in template order, wrapped, with each row's value, before any question.
    const std::string whole =
        "== Whole ==\n"
        "(!) The first line is long enough to be\n"
        "    wrapped on a narrow terminal.\n"
        "[Fields]\n"
        "   1. *Serial: 01 02\n"
        "   2.  Issuer: CN=Gr\xC3\xA1" "fico\n";
    // rfind with position 0 can only match at index 0, so this checks that the output starts with
    // the whole dialog.
    EXPECT_EQ(text.rfind(whole, 0), 0u) << text;
    if (c.interactive) {
      // Each & mnemonic is shown in parentheses and the default button in brackets, followed by
      // the range of rows that can be chosen.
      EXPECT_NE(text.find("(G)o on  [(C)ancel]  (R)eset  (1-2: choose a row) ? "), std::string::npos) << text;
    }
  }
}

// CR, LF and CRLF each end a line, and a tab becomes eight spaces. Wrapped lines repeat the
// leading indent. A word longer than the width is cut at the width. A word of multi-byte UTF-8
// letters is kept whole when the next word moves to a new line.
TEST(ConsoleText, WrapsLinesBetweenWordsKeepingTheirIndent) {
  const struct {
    const char* text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"short", 20, {"short"}},
      {"a\r\nb\rc\n", 20, {"a", "b", "c"}},
      {"\tx", 20, {"        x"}},
      {"  one two three four five six", 20, {"  one two three four", "  five six"}},
      {"abcdefghijklmnopqrstuvwxyz", 20, {"abcdefghijklmnopqrst", "uvwxyz"}},
      {"\xC3\xA1\xC3\xA1\xC3\xA1 bbbbbbbbbbbbbbbbb", 20, {"\xC3\xA1\xC3\xA1\xC3\xA1", "bbbbbbbbbbbbbbbbb"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(detail::WrapText(c.text, c.width), c.lines);
  }
  // The letter after a single & is put in parentheses, and && gives a literal &. When a caption
  // has no single &, its first letter is marked, as "Save && go" shows.
  EXPECT_EQ(detail::MarkMnemonic("Co&ntinue"), "Co(n)tinue");
  EXPECT_EQ(detail::MarkMnemonic("Save && go"), "(S)ave & go");
}
