// SPDX-License-Identifier: Apache-2.0
// The Qt presenter on the offscreen platform: widgets from every template, real input
// reaching the model as notifications, modal runs, message boxes and readable screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <filesystem>

#include "platform/help/htmlhelp.h"
#include "platform/winapi/codepage.h"
#include "platform/window/tdialog.h"
#include "platform/window/topensavedialog.h"
#include "quenor/ui/veskinputdialog.h"
#include "tests/gui/qtdialogtest.h"

namespace {

using K = TControlKind;
namespace cs = ctlstyle;

// Exercises the Qt presenter on the offscreen platform end to end. Every registered dialog
// template must turn into widgets whose names, kinds, geometry, texts and accessibility match the
// template. Real keyboard and mouse input must come back to the model as command notifications,
// and model changes must show in the widgets. The tests also run modal input dialogs, message
// boxes and file dialogs through timers or the presenter's modal hook, save and inspect a
// screenshot, feed key state and open help windows. Test template 60301, with an edit, a button, a
// list and a check box, is defined here.
const TControlTemplate kInputControls[] = {
    {K::Edit, 301, "", 4, 4, 100, 12, cs::AutoHScroll | cs::Border},
    {K::PushButton, 302, "&Go", 110, 4, 40, 14, 0},
    {K::ListBox, 303, "", 4, 20, 100, 40, 0},
    {K::CheckBox, 304, "Caf\xE9", 110, 24, 60, 10, 0},
};
// The caption and check box texts hold single code-page bytes such as \xE0 and \xE9, which are
// turned into UTF-8 with Cp1252ToUtf8 wherever widget text is compared.
const TDialogTemplate kInputTemplate{60301, "Input \xE0 test", "MS Sans Serif", 8, 180, 70,
                                     dlgstyle::Caption, kInputControls, std::size(kInputControls)};
const TDialogTemplate* const kTemplates[] = {&kInputTemplate};
const TDialogTemplateTable kTable{kTemplates, std::size(kTemplates)};
// A namespace-scope object, so the table is registered during static initialisation, before any
// test creates dialog 60301 by id.
const TDialogTemplateRegistration kRegistration(&kTable);

class GuiTest : public vesktest::QtDialogTest {
 protected:
  QtPresenter& Presenter() { return *m_presenter; }
};

// Records each command as an (id, code) pair in arrival order and then passes it to
// TDialog::EvCommand, so the base handling still runs.
class Recording final : public TDialog {
 public:
  Recording() : TDialog(nullptr, 60301) {}
  std::vector<std::pair<int, int>> commands;
  void EvCommand(UINT id, HWND hwnd, UINT code) override {
    commands.emplace_back(static_cast<int>(id), static_cast<int>(code));
    TDialog::EvCommand(id, hwnd, code);
  }
};

}  // namespace

TEST_F(GuiTest, EveryTemplateBuildsWidgetsMatchingItsControls) {
  const auto templates = AllDialogTemplates();
  ASSERT_GE(templates.size(), 4u);
  for (const TDialogTemplate* t : templates) {
    SCOPED_TRACE(t->Id);
    // The loop below pairs GetControls()[i] with Controls[i], so the created controls must keep
    // the template's order.
    TDialog dialog(nullptr, t->Id);
    ASSERT_TRUE(dialog.Create());
    QWidget* window = Presenter().WidgetOf(dialog);
    ASSERT_NE(window, nullptr);
    // The widget's size must equal the dialog's window rectangle in pixels.
    EXPECT_EQ(window->size(), QSize(dialog.GetWindowRect().Width(), dialog.GetWindowRect().Height()));
    EXPECT_EQ(window->windowTitle().toStdString(), Cp1252ToUtf8(t->Caption ? t->Caption : ""));
    // The key pads, the download window and the certificate dialogs carry pictures of their own.
    const bool pictured = t->Id == 30002 || t->Id == 30003 || t->Id == 23100 || t->Id == 22450 || t->Id == 22840;
    if (pictured) {
      EXPECT_FALSE(window->windowIcon().isNull());
    }
    for (std::size_t i = 0; i < t->ControlCount; ++i) {
      const TControlTemplate& c = t->Controls[i];
      SCOPED_TRACE(c.Id);
      TControl* control = dialog.GetControls()[i];
      QWidget* w = Presenter().WidgetOf(*control);
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->objectName(), QString::number(c.Id));
      EXPECT_EQ(w->property("veskKind").toInt(), static_cast<int>(c.Kind));
      // MapDialogRect turns the template's dialog-unit box into pixels; position and width must
      // match it exactly.
      const TRect px = dialog.MapDialogRect(TRect(c.X, c.Y, c.X + c.Cx, c.Y + c.Cy));
      EXPECT_EQ(w->pos(), QPoint(px.left, px.top));
      EXPECT_EQ(w->width(), px.Width());
      // A combo box's height is left out of the comparison.
      if (c.Kind != K::ComboBox) {
        EXPECT_EQ(w->height(), px.Height());
      }
      const QString text = QString::fromStdString(Cp1252ToUtf8(c.Text ? c.Text : ""));
      if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        EXPECT_EQ(b->text(), text);
      }
      // A static label without a buddy drops its &, so &Name would show as Name, while one with a
      // buddy keeps &Name.
      if (auto* l = qobject_cast<QLabel*>(w); l && c.Kind == K::Static) {
        // A label leading to a control keeps its mnemonic mark (shown underlined).
        EXPECT_EQ(l->text(), l->buddy() ? text : QString(text).remove('&'));
      }
      if (auto* g = qobject_cast<QGroupBox*>(w)) {
        // A frame keeps its mnemonic mark too: it leads to the first control inside.
        EXPECT_EQ(g->title(), text);
      }
      if (auto* l = qobject_cast<QLabel*>(w); l && c.Kind == K::Icon && !text.isEmpty()) {
        // Every picture a template names is drawn, not shown as a "[name]" placeholder.
        EXPECT_FALSE(l->pixmap().isNull()) << text.toStdString();
      }
      // A screen reader can name and explain every control.
      EXPECT_FALSE(w->accessibleName().isEmpty());
      EXPECT_FALSE(w->accessibleDescription().isEmpty());
    }
    dialog.Destroy(IDCANCEL);
  }
}

TEST_F(GuiTest, TypingClickingAndChoosingReachTheModelAsNotifications) {
  Recording dialog;
  // Created before Create with the template's id 303, so AddString on it reaches the list widget,
  // as the count check shows.
  auto* list = new TListBox(&dialog, 303);
  ASSERT_TRUE(dialog.Create());
  list->AddString("first");
  list->AddString("second");
  QListWidget* listWidget = Widget<QListWidget>(dialog, 303);
  ASSERT_EQ(listWidget->count(), 2) << "model items reach the widget";

  QTest::keyClicks(Widget<QLineEdit>(dialog, 301), "ab");
  QTest::mouseClick(Widget<QPushButton>(dialog, 302), Qt::LeftButton);
  QTest::mouseClick(Widget<QCheckBox>(dialog, 304), Qt::LeftButton, {}, QPoint(6, Widget<QCheckBox>(dialog, 304)->height() / 2));
  const QRect second = listWidget->visualItemRect(listWidget->item(1));
  // The list is clicked inside its viewport at the second item's centre, selecting index 1 as a
  // person would.
  QTest::mouseClick(listWidget->viewport(), Qt::LeftButton, {}, second.center());

  // Input order is kept: each of the two typed letters gives one notification from edit 301, then
  // button 302, check box 304 and list 303 follow in click order.
  const std::vector<std::pair<int, int>> expected = {
      {301, 0x300}, {301, 0x300}, {302, 0}, {304, 0}, {303, 1}};
  EXPECT_EQ(dialog.commands, expected);
  EXPECT_EQ(dialog.GetControl(301)->GetCaption(), "ab");
  EXPECT_EQ(static_cast<TCheckBox*>(dialog.GetControl(304))->GetCheck(), BST_CHECKED);
  EXPECT_EQ(list->GetSelIndex(), 1);

  // A control placed by code on the live dialog gets its widget when it first changes.
  auto* late = new TStatic(&dialog, 399, "", 120, 60, 80, 16);
  late->SetText("Late label");
  auto* lateLabel = qobject_cast<QLabel*>(Presenter().WidgetOf(*late));
  ASSERT_NE(lateLabel, nullptr);
  EXPECT_EQ(lateLabel->text(), "Late label");
  // The geometry is the constructor's 120, 60, 80, 16 taken as pixel x, y, width and height,
  // whereas template controls go through MapDialogRect.
  EXPECT_EQ(lateLabel->geometry(), QRect(120, 60, 80, 16));

  // And the other way: model changes show in the widgets.
  static_cast<TEdit*>(dialog.GetControl(301))->SetText("caf\xE9");
  EXPECT_EQ(Widget<QLineEdit>(dialog, 301)->text(), QString::fromUtf8("caf\u00e9"));
  dialog.GetControl(302)->EnableWindow(false);
  EXPECT_FALSE(Widget<QPushButton>(dialog, 302)->isEnabled());
}

TEST_F(GuiTest, AModalInputDialogTakesRealTypingAndClosesWithOk) {
  char buffer[16] = "";
  // The hook runs once the modal dialog is up; it types 21 characters into a 16-byte buffer's edit
  // and clicks OK, which ends Execute.
  Presenter().SetModalHook([this](TDialog& d) {
    QTest::keyClicks(Widget<QLineEdit>(d, VeskInputDialog::kEditId), "hello world, too long");
    QTest::mouseClick(Widget<QPushButton>(d, IDOK), Qt::LeftButton);
  });
  VeskInputDialog dialog(nullptr, "Title", "Name:", buffer, sizeof buffer);
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_STREQ(buffer, "hello world, to") << "15 characters: the buffer's size less its terminator";
}

TEST_F(GuiTest, MessageBoxesHaveTheTypesButtonsAndAnswerTheOneClicked) {
  // A zero-delay single shot fires only once MessageBox's own event loop runs, so by then the box
  // is the active modal widget.
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->buttons().size(), 3);
    // Never narrower than its title, which a title bar would cut.
    EXPECT_GT(box->width(), box->fontMetrics().horizontalAdvance(box->windowTitle()));
    for (QAbstractButton* b : box->buttons()) {
      // Clicking the button labelled &No must make MessageBox return IDNO.
      if (b->text() == "&No") b->click();
    }
  });
  // MB_YESNOCANCEL with MB_ICONQUESTION must give the three buttons and the Question icon checked
  // above.
  EXPECT_EQ(m_app.MessageBox(nullptr, "Save?", "Certificates Administration - a long caption", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
}

TEST_F(GuiTest, FileDialogsOfferTheFiltersAndAnswerThePathChosen) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vesk_gui_files";
  std::filesystem::create_directories(dir);
  const std::string chosen = (dir / "host.trc").string();
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // A description naming its patterns already shows them once, and the real ones.
    EXPECT_EQ(dialog->nameFilters(), QStringList({"Trace files (*.trc *.log)", "All files (*)"}));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    dialog->selectFile(QString::fromStdString(chosen));
    // accept is invoked through the meta-object system, so the file dialog's own accept runs.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  TOpenSaveDialog::TData data;
  data.Filter = "Trace files (*.trc)|*.trc;*.log|All files|*.*";
  data.DefExt = "trc";
  data.InitialDir = dir.string();
  TFileSaveDialog dialog(nullptr, data, "Save trace");
  EXPECT_EQ(dialog.Execute(), IDOK);
  // The chosen path is written back into data.FileName, the same TData the dialog was built on.
  EXPECT_EQ(data.FileName, chosen);
  std::filesystem::remove_all(dir);
}

TEST_F(GuiTest, AScreenshotShowsTheDialogsText) {
  char buffer[32] = "";
  VeskInputDialog dialog(nullptr, "Title", "Prompt text", buffer, sizeof buffer);
  ASSERT_TRUE(dialog.Create());
  const std::string path = (std::filesystem::temp_directory_path() / "vesk_gui_input.png").string();
  // SaveImage writes the rendered dialog to a PNG file, which is read back and checked to have the
  // window's width.
  ASSERT_TRUE(Presenter().SaveImage(dialog, path));
  QImage image(QString::fromStdString(path));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), dialog.GetWindowRect().Width());
  // Dark text pixels inside the prompt's rectangle, and none where nothing is drawn.
  auto darkIn = [&](const TRect& r) {
    int dark = 0;
    for (int y = r.top; y < r.bottom && y < image.height(); ++y) {
      for (int x = r.left; x < r.right && x < image.width(); ++x) {
        if (qGray(image.pixel(x, y)) < 100) ++dark;
      }
    }
    return dark;
  };
  const TRect prompt = dialog.GetControl(VeskInputDialog::kPromptId)->GetWindowRect();
  EXPECT_GT(darkIn(prompt), 20);
  // A strip 2 pixels high just under the prompt must hold no dark pixels, so the text stays inside
  // its control.
  const TRect gap(prompt.left, prompt.bottom, prompt.right, prompt.bottom + 2);
  EXPECT_EQ(darkIn(gap), 0);
  std::filesystem::remove(path);
}

TEST_F(GuiTest, KeyPressesFeedTheKeyboardStateTheModeGadgetsRead) {
  Recording dialog;
  ASSERT_TRUE(dialog.Create());
  QWindow* target = Presenter().WidgetOf(dialog)->windowHandle();
  ASSERT_NE(target, nullptr);
  // Both keys are reset first, so the checks below start from a known off state.
  SetKeyStateForWindowLayer(VK_CAPITAL, false, false);
  SetKeyStateForWindowLayer(VK_INSERT, false, false);
  QTest::keyClick(target, Qt::Key_CapsLock);
  // The offscreen platform cannot tell the lock's light: the toggle stays off, not guessed.
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 0x8001, 0);
  QTest::keyClick(target, Qt::Key_Insert);
  EXPECT_EQ(GetKeyState(VK_INSERT) & 0x8001, 0x0001) << "Insert toggled on, not held";
  QTest::keyPress(target, Qt::Key_Shift);
  // The 0x8000 bit is set only between Shift's press and its release.
  EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
  QTest::keyRelease(target, Qt::Key_Shift);
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

TEST_F(GuiTest, HelpPagesOpenInAWindowNamedByTheirTypeAndCloseAllClosesThem) {
  const std::string file = std::string(VESK_SOURCE_DIR) + "/tests/data/help/sample.chm";
  // The part after > is a window type, which the browser below takes as its object name.
  HWND help = HtmlHelpA(nullptr, (file + ">Lexidor_Popup").c_str(), HH_HELP_CONTEXT, 1020);
  ASSERT_NE(help, nullptr);
  auto* browser = qobject_cast<QTextBrowser*>(Presenter().WidgetOf(*TWindow::FromHandle(help)));
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->objectName(), "Lexidor_Popup");
  EXPECT_EQ(browser->windowTitle(), "Keyboard mapper");
  EXPECT_TRUE(browser->toPlainText().contains("Give each key its function"));
  EXPECT_TRUE(browser->isVisible());
  // QPointer turns null once the browser is deleted, which lets the test observe the deletion.
  QPointer<QTextBrowser> watch(browser);
  HtmlHelpA(nullptr, nullptr, HH_CLOSE_ALL, 0);
  // Flushing DeferredDelete events runs any pending deleteLater now, so the deletion is visible at
  // once.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watch.isNull()) << "closed and deleted";
  EXPECT_FALSE(IsWindow(help));
}

// fontconfig keeps its caches for the life of the process; they are not our leaks.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
