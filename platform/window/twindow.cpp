// Windows and their message delivery on QtCore's event loop.
#include "platform/window/twindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "platform/window/tapplication.h"

namespace {

// One event type for every posted window message.
const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

struct MessageEvent final : QEvent {
  MessageEvent(UINT m, WPARAM w, LPARAM l) : QEvent(kMessageEvent), message(m), wParam(w), lParam(l) {}
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Handles are numbers, never addresses, so that a stale handle finds nothing
// instead of freed memory.
struct HandleRegistry {
  std::mutex lock;
  std::unordered_map<HWND, TWindow*> windows;
  std::uintptr_t next = 0x10000;
};

HandleRegistry& Registry() {
  static HandleRegistry registry;
  return registry;
}

}  // namespace

namespace detail {

// The QObject that lives on the window's thread and receives its queued messages.
class WindowPort final : public QObject {
 public:
  explicit WindowPort(TWindow& window) : m_window(window) {}

  bool event(QEvent* e) override {
    if (e->type() == kMessageEvent) {
      const auto* m = static_cast<MessageEvent*>(e);
      m_window.WindowProc(m->message, m->wParam, m->lParam);
      return true;
    }
    return QObject::event(e);
  }

 private:
  TWindow& m_window;
};

}  // namespace detail

TWindow::TWindow(TWindow* parent, const char* title, TModule* module)
    : m_parent(parent), m_module(module), m_caption(title ? title : "") {
  // The port needs the core application's thread data; make sure one exists.
  TApplication::Current();
  m_port = std::make_unique<detail::WindowPort>(*this);
  {
    HandleRegistry& r = Registry();
    std::lock_guard guard(r.lock);
    m_handle = reinterpret_cast<HWND>(r.next++);
    r.windows.emplace(m_handle, this);
  }
  if (m_parent) m_parent->AddChild(this);
}

TWindow::~TWindow() {
  // Children remove themselves from m_children as they go.
  while (!m_children.empty()) delete m_children.back();
  if (m_parent) m_parent->RemoveChild(this);
  HandleRegistry& r = Registry();
  std::lock_guard guard(r.lock);
  r.windows.erase(m_handle);
}

void TWindow::AddChild(TWindow* child) { m_children.push_back(child); }

void TWindow::RemoveChild(TWindow* child) {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it != m_children.end()) m_children.erase(it);
}

HWND TWindow::GetParentH() const { return m_parent ? m_parent->GetHandle() : nullptr; }

TApplication* TWindow::GetApplication() const {
  return m_parent ? m_parent->GetApplication() : TApplication::Current();
}

TModule* TWindow::GetModule() const {
  if (m_module) return m_module;
  if (m_parent) return m_parent->GetModule();
  return GetApplication();
}

void TWindow::SetCaption(const char* caption) { m_caption = caption ? caption : ""; }

LRESULT TWindow::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (QThread::currentThread() == m_port->thread()) return WindowProc(message, wParam, lParam);
  LRESULT result = 0;
  QMetaObject::invokeMethod(
      m_port.get(), [&] { result = WindowProc(message, wParam, lParam); },
      Qt::BlockingQueuedConnection);
  return result;
}

bool TWindow::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  QCoreApplication::postEvent(m_port.get(), new MessageEvent(message, wParam, lParam));
  return true;
}

void TWindow::SetResponse(UINT message, THandler handler) {
  m_responses[message] = std::move(handler);
}

void TWindow::SetCommandResponse(UINT id, UINT notifyCode, std::function<void()> handler) {
  m_commands[{id, notifyCode}] = std::move(handler);
}

LRESULT TWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    EvCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
    return 0;
  }
  auto it = m_responses.find(message);
  return it != m_responses.end() ? it->second(wParam, lParam) : 0;
}

void TWindow::EvCommand(UINT id, HWND, UINT notifyCode) {
  auto it = m_commands.find({id, notifyCode});
  if (it != m_commands.end()) it->second();
}

int TWindow::MessageBox(const char* text, const char* caption, UINT type) {
  return GetApplication()->MessageBox(m_handle, text, caption, type);
}

TWindow* TWindow::FromHandle(HWND handle) {
  HandleRegistry& r = Registry();
  std::lock_guard guard(r.lock);
  auto it = r.windows.find(handle);
  return it != r.windows.end() ? it->second : nullptr;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TWindow* w = TWindow::FromHandle(window);
  return w ? w->SendMessage(message, wParam, lParam) : 0;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TWindow* w = TWindow::FromHandle(window);
  return (w && w->PostMessage(message, wParam, lParam)) ? TRUE : FALSE;
}

BOOL IsWindow(HWND window) { return TWindow::FromHandle(window) ? TRUE : FALSE; }
