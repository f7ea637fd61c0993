// SPDX-License-Identifier: Apache-2.0
// The Qt presenter: dialogs, message boxes, file dialogs and help windows on Qt Widgets.
#include "platform/window/qt/qtpresenter.h"
#include "platform/window/qt/qtdisplay_p.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QKeyEvent>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <map>

#include "platform/window/qtarguments_p.h"
#include "platform/window/qt/qtconvert_p.h"
#include "platform/window/qt/qtdialogview_p.h"
#include "platform/window/twindow.h"
#include "platform/window/txbase.h"

namespace detail {

// Feeds the window layer's keyboard state from real key presses: held keys while they
// are down, and the lock keys' toggles as the platform reports them. Only the X11
// platform tells the lock states (in the state mask of every key event, as it was
// before the event); elsewhere Qt cannot tell, and the toggles stay off rather than
// guess from presses, which would be wrong whenever a lock was on at the start.
// Insert has no light: its toggle is flipped by each press, as the window layer does.
class KeyStateFilter final : public QObject {
 public:
  KeyStateFilter() : m_x11(QGuiApplication::platformName() == QLatin1String("xcb")) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Taken where real input arrives, at the window: the same event is seen again by
    // the application's filter at each widget it propagates through.
    if (watched->isWindowType() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool down = event->type() == QEvent::KeyPress;
      if (m_x11) FollowLocks(*key, down);
      if (!key->isAutoRepeat()) {
        const int vk = VirtualKey(key->key());
        if (vk != 0) {
          // Insert's toggle is the window layer's own (overtype): each press flips it.
          bool toggled = (GetKeyState(vk) & 1) != 0;
          if (down && vk == VK_INSERT) toggled = !toggled;
          SetKeyStateForWindowLayer(vk, down, toggled);
        }
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // X11's state mask: Lock is Caps Lock, Mod2 is Num Lock on every common layout.
  static constexpr quint32 kLockMask = 0x02;
  static constexpr quint32 kMod2Mask = 0x10;

  static void FollowLocks(const QKeyEvent& key, bool down) {
    const quint32 state = key.nativeModifiers();
    const struct {
      int vk;
      int qtKey;
      quint32 mask;
    } locks[] = {{VK_CAPITAL, Qt::Key_CapsLock, kLockMask}, {VK_NUMLOCK, Qt::Key_NumLock, kMod2Mask}};
    for (const auto& lock : locks) {
      // The server unlocks on the release of the press that unlocks, so the release's
      // mask (the state before it) still shows the lock on either way: the lock key's
      // own release tells nothing, its press decided.
      if (!down && key.key() == lock.qtKey) continue;
      bool on = (state & lock.mask) != 0;
      // The mask is the state before this event: pressing the lock key flips it.
      if (down && key.key() == lock.qtKey && !key.isAutoRepeat()) on = !on;
      SetKeyStateForWindowLayer(lock.vk, (GetKeyState(lock.vk) & 0x8000) != 0, on);
    }
  }
  static int VirtualKey(int key) {
    switch (key) {
      case Qt::Key_Shift: return VK_SHIFT;
      case Qt::Key_Control: return VK_CONTROL;
      case Qt::Key_Alt: return VK_MENU;
      case Qt::Key_CapsLock: return VK_CAPITAL;
      case Qt::Key_NumLock: return VK_NUMLOCK;
      case Qt::Key_ScrollLock: return VK_SCROLL;
      case Qt::Key_Insert: return VK_INSERT;
      default: return 0;
    }
  }

  const bool m_x11;
};

struct QtPresenterState {
  KeyStateFilter keys;
  std::map<const TDialog*, DialogView*> views;  // owned; deleted when the dialog goes
  struct HelpWindow {
    std::unique_ptr<TWindow> model;
    QPointer<QTextBrowser> widget;
  };
  std::map<std::string, HelpWindow> help;
  std::function<void(TDialog&)> modalHook;

  DialogView* ViewOf(const TWindow* window) {
    for (auto& [dialog, view] : views) {
      if (view->WidgetOf(window)) return view;
    }
    return nullptr;
  }
};

}  // namespace detail

namespace detail {
struct QtGuiApplicationState {
  QtArguments args;
  std::unique_ptr<QApplication> app;
};
}  // namespace detail

QtGuiApplication::QtGuiApplication(bool offscreen) : m_state(std::make_unique<detail::QtGuiApplicationState>()) {
  if (QCoreApplication::instance()) throw TXOwl("a Qt application exists already");
  if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt would end the process on a display that does not answer; the host gets a reason instead.
  std::string why;
  if (detail::XDisplayUnreachable(&why)) throw TXOwl(why);
  m_state->app = std::make_unique<QApplication>(m_state->args.argc, m_state->args.argv);
}

QtGuiApplication::~QtGuiApplication() = default;

void QtGuiApplication::ProcessEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

using detail::DialogView;
using detail::FromQt;
using detail::ToQt;

QtPresenter::QtPresenter() : m_state(std::make_unique<detail::QtPresenterState>()) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    throw TXOwl("the Qt presenter needs a QApplication made before it");
  }
  QCoreApplication::instance()->installEventFilter(&m_state->keys);
}

QtPresenter::~QtPresenter() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(&m_state->keys);
  for (auto& [dialog, view] : m_state->views) delete view;
  CloseAllHelp();
}

namespace {

QWidget* ParentWidget(QtPresenter& p, HWND parent) {
  TWindow* w = TWindow::FromHandle(parent);
  return w ? p.WidgetOf(*w) : nullptr;
}

}  // namespace

int QtPresenter::MessageBox(HWND parent, const std::string& text, const std::string& caption,
                            UINT type) {
  QMessageBox box(ParentWidget(*this, parent));
  box.setWindowTitle(ToQt(caption));
  box.setText(ToQt(text));
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      box.setIcon(QMessageBox::Critical);
      break;
    case MB_ICONQUESTION:
      box.setIcon(QMessageBox::Question);
      break;
    case MB_ICONEXCLAMATION:
      box.setIcon(QMessageBox::Warning);
      break;
    case MB_ICONASTERISK:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  struct Button {
    const char* label;
    int id;
    QMessageBox::ButtonRole role;
  };
  std::vector<Button> buttons;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      buttons = {{"OK", IDOK, QMessageBox::AcceptRole}, {"Cancel", IDCANCEL, QMessageBox::RejectRole}};
      break;
    case MB_ABORTRETRYIGNORE:
      buttons = {{"&Abort", IDABORT, QMessageBox::RejectRole}, {"&Retry", IDRETRY, QMessageBox::AcceptRole},
                 {"&Ignore", IDIGNORE, QMessageBox::AcceptRole}};
      break;
    case MB_YESNOCANCEL:
      buttons = {{"&Yes", IDYES, QMessageBox::YesRole}, {"&No", IDNO, QMessageBox::NoRole},
                 {"Cancel", IDCANCEL, QMessageBox::RejectRole}};
      break;
    case MB_YESNO:
      buttons = {{"&Yes", IDYES, QMessageBox::YesRole}, {"&No", IDNO, QMessageBox::NoRole}};
      break;
    case MB_RETRYCANCEL:
      buttons = {{"&Retry", IDRETRY, QMessageBox::AcceptRole}, {"Cancel", IDCANCEL, QMessageBox::RejectRole}};
      break;
    default:
      buttons = {{"OK", IDOK, QMessageBox::AcceptRole}};
      break;
  }
  std::map<QAbstractButton*, int> ids;
  const int safe = SafeAnswer(type);
  for (const Button& b : buttons) {
    QPushButton* button = box.addButton(QString::fromLatin1(b.label), b.role);
    ids[button] = b.id;
    if (b.id == safe) box.setEscapeButton(button);
  }
  // A title bar cuts its title where the box is narrower: the box is at least as wide
  // as the title with the frame's buttons beside it.
  const int titleWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box.windowTitle());
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    constexpr int kFrameButtons = 96;
    grid->addItem(new QSpacerItem(titleWidth + kFrameButtons, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  box.exec();
  auto it = ids.find(box.clickedButton());
  return it != ids.end() ? it->second : safe;
}

int QtPresenter::FileDialog(HWND parent, TOpenSaveDialog::TData& data, TOpenSaveDialog::TKind kind,
                            const std::string& title) {
  QFileDialog dialog(ParentWidget(*this, parent), ToQt(title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  const bool save = kind == TOpenSaveDialog::TKind::Save;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  QStringList filters;
  const QStringList parts = ToQt(data.Filter).split('|');
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) filters << detail::NameFilter(parts[i], parts[i + 1]);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    if (data.FilterIndex >= 1 && data.FilterIndex <= filters.size()) dialog.selectNameFilter(filters[data.FilterIndex - 1]);
  }
  if (!data.DefExt.empty()) dialog.setDefaultSuffix(ToQt(data.DefExt));
  if (!data.InitialDir.empty()) dialog.setDirectory(ToQt(data.InitialDir));
  if (!data.FileName.empty()) dialog.selectFile(ToQt(data.FileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
  data.FileName = FromQt(dialog.selectedFiles().front());
  data.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return IDOK;
}

TSize QtPresenter::GetScreenSize() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return TPresenter::GetScreenSize();
  const QRect r = screen->geometry();
  return {r.width(), r.height()};
}

TTextMetrics QtPresenter::GetFontMetrics(const TFont& font) { return detail::MetricsOf(detail::ToQFont(&font)); }

std::unique_ptr<TDCBackend> QtPresenter::CreateDCBackend(TWindow& window) {
  return detail::MakeQtBackend(nullptr, detail::ToQFont(window.GetWindowFont()));
}

void QtPresenter::DialogCreated(TDialog& dialog) {
  auto it = m_state->views.find(&dialog);
  if (it != m_state->views.end()) delete it->second;
  auto* view = new DialogView(dialog);
  m_state->views[&dialog] = view;
}

void QtPresenter::DialogDestroyed(TDialog& dialog) {
  auto it = m_state->views.find(&dialog);
  if (it == m_state->views.end()) return;
  DialogView* view = it->second;
  m_state->views.erase(it);
  view->hide();
  // Later: a signal of one of its widgets may be what is destroying the dialog.
  view->deleteLater();
}

int QtPresenter::RunModal(TDialog& dialog) {
  auto it = m_state->views.find(&dialog);
  if (it == m_state->views.end()) return TPresenter::RunModal(dialog);
  QPointer<DialogView> view = it->second;
  view->SetRunning(true);
  if (m_state->modalHook) {
    auto hook = m_state->modalHook;
    QTimer::singleShot(0, view, [hook, &dialog] { hook(dialog); });
  }
  // The model may have ended the dialog during set-up already.
  int result = dialog.GetReturnValue();
  if (!dialog.IsModalEnded() && !dialog.IsWindowVisible()) {
    // Its set-up hid it: the run goes on unseen until the model ends it (the view
    // is finished) or the view goes away.
    QEventLoop loop;
    QObject::connect(view, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(view, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (!dialog.IsModalEnded()) loop.exec();
  } else if (!dialog.IsModalEnded()) {
    result = view->exec();
  }
  if (view) view->SetRunning(false);
  return dialog.IsModalEnded() ? dialog.GetReturnValue() : result;
}

void QtPresenter::EndModal(TDialog& dialog, int result) {
  auto it = m_state->views.find(&dialog);
  if (it != m_state->views.end() && it->second->Running()) it->second->done(result);
}

void QtPresenter::WindowChanged(TWindow& window, TWindowChange change) {
  // Widgets live on the GUI thread; a change made elsewhere is applied there, by handle,
  // so that a window gone in between is simply not found.
  if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
    const HWND handle = window.GetHandle();
    // The presenter's own object as context: a call still queued when it goes is dropped.
    QMetaObject::invokeMethod(&m_state->keys, [this, handle, change] {
      if (TWindow* w = TWindow::FromHandle(handle)) WindowChanged(*w, change);
    }, Qt::QueuedConnection);
    return;
  }
  if (auto* dialog = dynamic_cast<TDialog*>(&window)) {
    auto it = m_state->views.find(dialog);
    if (it != m_state->views.end()) it->second->Sync(window, change);
    return;
  }
  if (DialogView* view = m_state->ViewOf(&window)) {
    view->Sync(window, change);
    return;
  }
  // A control the code placed on a dialog after it was created gets its widget the
  // first time it changes (by then it is fully constructed).
  auto* control = dynamic_cast<TControl*>(&window);
  auto* dialog = control ? dynamic_cast<TDialog*>(control->GetParentO()) : nullptr;
  auto it = dialog ? m_state->views.find(dialog) : m_state->views.end();
  if (it != m_state->views.end()) it->second->Adopt(*control);
}

void QtPresenter::WindowDestroyed(TWindow& window) {
  // A dialog's own view went with DialogDestroyed; controls may go at any time.
  for (auto& [dialog, view] : m_state->views) view->Forget(&window);
}

HWND QtPresenter::ShowHelp(HWND owner, const THelpPage& page) {
  auto& entry = m_state->help[page.WindowType];
  if (!entry.model) entry.model = std::make_unique<TWindow>(nullptr, page.WindowType.c_str());
  if (!entry.widget) {
    entry.widget = new QTextBrowser();
    entry.widget->setObjectName(ToQt(page.WindowType));
    entry.widget->setAttribute(Qt::WA_DeleteOnClose);
    entry.widget->resize(480, 360);
  }
  entry.widget->setWindowTitle(ToQt(page.Title.empty() ? page.WindowType : page.Title));
  // Help pages are written in the libraries' code page like every other text.
  entry.widget->setHtml(ToQt(page.Html));
  entry.widget->show();
  entry.widget->raise();
  entry.model->SetCaption(page.Title.c_str());
  return entry.model->GetHandle();
}

void QtPresenter::CloseAllHelp() {
  for (auto& [type, entry] : m_state->help) {
    if (entry.widget) entry.widget->close();
  }
  m_state->help.clear();
}

QWidget* QtPresenter::WidgetOf(const TWindow& window) const {
  for (auto& [dialog, view] : m_state->views) {
    if (QWidget* w = view->WidgetOf(&window)) return w;
  }
  for (auto& [type, entry] : m_state->help) {
    if (entry.model.get() == &window) return entry.widget.data();
  }
  return nullptr;
}

bool QtPresenter::SaveImage(const TWindow& window, const std::string& pngPath, double scale) const {
  QWidget* w = WidgetOf(window);
  if (!w) {
    std::fprintf(stderr, "no widget shows the window to save as %s\n", pngPath.c_str());
    return false;
  }
  QPixmap image = w->grab();
  if (scale > 0 && scale != image.devicePixelRatio()) {
    // Painted afresh at that density: text and pictures are drawn, not stretched.
    image = QPixmap(w->size() * scale);
    image.setDevicePixelRatio(scale);
    image.fill(w->palette().color(QPalette::Window));
    w->render(&image);
  }
  if (!image.save(QString::fromStdString(pngPath), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", pngPath.c_str());
    return false;
  }
  return true;
}

bool QtPresenter::SavePaintedImage(TWindow& window, const std::string& pngPath, double scale) const {
  const TRect client = window.GetClientRect();
  if (!window.PaintsItself() || client.IsEmpty()) {
    std::fprintf(stderr, "the window to save as %s does not paint itself at a size\n", pngPath.c_str());
    return false;
  }
  QImage image(static_cast<int>(client.Width() * scale), static_cast<int>(client.Height() * scale),
               QImage::Format_RGB32);
  image.setDevicePixelRatio(scale);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    TDC dc(detail::MakeQtBackend(&painter, detail::ToQFont(window.GetWindowFont())));
    TRect rect = client;
    window.Paint(dc, true, rect);
  }
  if (!image.save(QString::fromStdString(pngPath), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", pngPath.c_str());
    return false;
  }
  return true;
}

void QtPresenter::SetModalHook(std::function<void(TDialog&)> hook) { m_state->modalHook = std::move(hook); }
