// SPDX-License-Identifier: Apache-2.0
// Windows and their message delivery on QtCore's event loop.
#include "platform/window/twindow.h"

#include <algorithm>
#include <atomic>

#include "platform/window/handleregistry_p.h"
#include "platform/window/tapplication.h"
#include "platform/window/tdc.h"
#include "platform/window/windowlink_p.h"

namespace {

// The window holding the keyboard focus: the user interface has one.
std::atomic<HWND> g_focus{nullptr};

detail::HandleRegistry<HWND, TWindow>& Registry() {
  // Built on first use, so windows made during static initialisation find the registry ready.
  static detail::HandleRegistry<HWND, TWindow> registry(0x10000);
  return registry;
}

}  // namespace

TWindow::TWindow(TWindow* parent, const char* title, TModule* module)
    : m_parent(parent), m_module(module), m_caption(title ? title : "") {
  // The port needs the core application's thread data; make sure one exists.
  TApplication::Current();
  // The link and port exist before the window is registered, so anyone who finds the handle can
  // already reach its link.
  m_link = std::make_shared<detail::WindowLink>();
  m_port = std::make_unique<detail::WindowPort>(*this, *m_link);
  m_link->Open(*m_port);
  m_handle = Registry().Add(this);
  // Children are kept in creation order. The destructor deletes them from the back, so the
  // youngest goes first.
  if (m_parent) m_parent->AddChild(this);
}

TWindow::~TWindow() {
  // First of all out of reach of other threads: a handle looked up from now on finds
  // nothing, and a send already on its way is answered 0 instead of being handled by
  // a window half destroyed.
  Registry().Remove(m_handle);
  m_link->Close();
  // Children remove themselves from m_children as they go.
  while (!m_children.empty()) delete m_children.back();
  // The presenter hears of the window after all its children are gone, so child widgets are
  // dropped before their parent's.
  if (TPresenter* presenter = GetApplication()->GetPresenter()) presenter->WindowDestroyed(*this);
  if (m_parent) m_parent->RemoveChild(this);
  HWND mine = m_handle;
  // Clears the focus only if this window still holds it; compare_exchange_strong leaves another
  // window's focus alone.
  g_focus.compare_exchange_strong(mine, nullptr);
}

void TWindow::AddChild(TWindow* child) { m_children.push_back(child); }

void TWindow::RemoveChild(TWindow* child) {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it != m_children.end()) m_children.erase(it);
}

HWND TWindow::GetParentH() const { return m_parent ? m_parent->GetHandle() : nullptr; }

TApplication* TWindow::GetApplication() const {
  // Only a top-level window asks TApplication::Current(); every child answers its root's
  // application.
  return m_parent ? m_parent->GetApplication() : TApplication::Current();
}

TModule* TWindow::GetModule() const {
  // The window's own module comes first, then the nearest ancestor's, and at the root the
  // application itself.
  if (m_module) return m_module;
  if (m_parent) return m_parent->GetModule();
  return GetApplication();
}

void TWindow::SetCaption(const char* caption) {
  m_caption = caption ? caption : "";
  Changed(TWindowChange::Text);
}

void TWindow::EnableWindow(bool enable) {
  if (m_enabled == enable) return;
  m_enabled = enable;
  Changed(TWindowChange::Enabled);
}

bool TWindow::SetWindowPos(HWND, int x, int y, int cx, int cy, UINT flags) {
  TRect r = m_rect;
  // For a rect (10,10)-(110,60), SWP_NOMOVE with cx 200 and cy 50 keeps the corner and gives
  // (10,10)-(210,60); SWP_NOSIZE keeps the size instead.
  if (!(flags & SWP_NOMOVE)) r = r.MovedTo(x, y);
  if (!(flags & SWP_NOSIZE)) {
    r.right = r.left + cx;
    r.bottom = r.top + cy;
  }
  const bool moved = !(r == m_rect);
  m_rect = r;
  // Geometry is reported only when the rect really differs. If both show and hide flags are given,
  // the window ends hidden, because hiding comes second.
  if (moved) Changed(TWindowChange::Geometry);
  if (flags & SWP_SHOWWINDOW) ShowWindow(SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(SW_HIDE);
  return true;
}

bool TWindow::MoveWindow(int x, int y, int w, int h, bool repaint) {
  // Answers true whatever SetWindowPos did.
  SetWindowPos(nullptr, x, y, w, h, SWP_NOZORDER | (repaint ? 0 : SWP_NOREDRAW));
  return true;
}

bool TWindow::ShowWindow(int command) {
  const bool was = m_visible;
  // Any command other than SW_HIDE shows the window; the answer is the visibility before the call.
  m_visible = command != SW_HIDE;
  if (was != m_visible) Changed(TWindowChange::Visible);
  return was;
}

HWND TWindow::SetFocus() {
  // The focus is one process-wide handle. Only this window reports the change, not the one that
  // lost the focus.
  HWND previous = g_focus.exchange(m_handle);
  Changed(TWindowChange::Focus);
  return previous;
}

bool TWindow::HasFocus() const { return g_focus.load() == m_handle; }

HWND GetFocus() { return g_focus.load(); }

void TWindow::Invalidate(bool) {
  // Counts invalidations; the flag argument is not used.
  ++m_invalidations;
  Changed(TWindowChange::Repaint);
}

const TFont* TWindow::GetWindowFont() const {
  if (m_font) return m_font.get();
  // A window without its own font inherits its nearest ancestor's, and gets null when no ancestor
  // has one.
  return m_parent ? m_parent->GetWindowFont() : nullptr;
}

void TWindow::SetWindowFont(const TFont& font) {
  // Keeps its own copy, so the caller's font need not outlive the call.
  m_font = std::make_unique<TFont>(font);
  Changed(TWindowChange::Repaint);
}

void TWindow::SetupWindow() {}

void TWindow::Paint(TDC&, bool, TRect&) {}

bool TWindow::IdleAction(long idleCount) {
  bool more = false;
  // A copy: idle work may create or destroy children.
  const std::vector<TWindow*> children = m_children;
  // The child is called before the ||, so every child gets its idle call even after one has asked
  // for more.
  for (TWindow* child : children) more = child->IdleAction(idleCount) || more;
  return more;
}

bool TWindow::CanClose() {
  for (TWindow* child : m_children) {
    // Stops at the first child that refuses; later children are not asked.
    if (!child->CanClose()) return false;
  }
  return true;
}

void TWindow::TransferData(TTransferDirection direction) {
  for (TWindow* child : m_children) child->TransferData(direction);
}

void TWindow::EvLButtonDown(UINT, const TPoint&) {}

void TWindow::EvNotify(UINT id, TNotify& info) {
  // Handlers are keyed by control id and notification code together; a notification without a
  // handler is ignored.
  auto it = m_notifies.find({id, info.code});
  if (it != m_notifies.end()) it->second(info);
}

void TWindow::SetNotifyResponse(UINT id, int code, std::function<void(TNotify&)> handler) {
  m_notifies[{id, code}] = std::move(handler);
}

void TWindow::Changed(TWindowChange change) {
  if (TPresenter* presenter = GetApplication()->GetPresenter()) presenter->WindowChanged(*this, change);
}

LRESULT TWindow::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // On the window's own thread the message is handled at once by WindowProc; on any other thread
  // it is handed to the link's SendAcross.
  if (m_link->OnWindowThread()) return WindowProc(message, wParam, lParam);
  // The link, not this, from here on: the window may go while the caller waits.
  return std::shared_ptr<detail::WindowLink>(m_link)->SendAcross(message, wParam, lParam);
}

bool TWindow::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_link->Post(message, wParam, lParam);
}

void TWindow::HandleSentMessages() { m_link->HandleSends(); }

void TWindow::SetResponse(UINT message, THandler handler) {
  m_responses[message] = std::move(handler);
}

void TWindow::SetCommandResponse(UINT id, UINT notifyCode, std::function<void()> handler) {
  m_commands[{id, notifyCode}] = std::move(handler);
}

LRESULT TWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    // The control id is in the low word of wParam, the notification code in the high word, and the
    // control's handle in lParam.
    EvCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
    return 0;
  }
  // A WM_NOTIFY with a null lParam falls through to the SetResponse handlers.
  if (message == WM_NOTIFY && lParam) {
    auto* info = reinterpret_cast<TNotify*>(lParam);
    EvNotify(static_cast<UINT>(wParam), *info);
    return 0;
  }
  auto it = m_responses.find(message);
  // A message without a response answers 0.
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
  TWindow* found = nullptr;
  // The callback runs inside the registry's look-up; for a handle that is not registered, found
  // stays null.
  Registry().Find(handle, [&](TWindow* window) { found = window; });
  return found;
}

std::shared_ptr<detail::WindowLink> TWindow::LinkOf(HWND handle) {
  // Copied under the registry's lock, while the window cannot be half gone.
  std::shared_ptr<detail::WindowLink> link;
  Registry().Find(handle, [&](TWindow* window) { link = window->m_link; });
  return link;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<detail::WindowLink> link = TWindow::LinkOf(window);
  // An unknown or destroyed handle answers 0 without delivering anything.
  if (!link) return 0;
  if (link->OnWindowThread()) {
    // On its own thread the window cannot go between the look-up and the call.
    TWindow* w = TWindow::FromHandle(window);
    return w ? w->WindowProc(message, wParam, lParam) : 0;
  }
  return link->SendAcross(message, wParam, lParam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<detail::WindowLink> link = TWindow::LinkOf(window);
  // Answers FALSE for an unknown handle or when the link refuses the post.
  return (link && link->Post(message, wParam, lParam)) ? TRUE : FALSE;
}

BOOL IsWindow(HWND window) { return TWindow::FromHandle(window) ? TRUE : FALSE; }

std::vector<TWindow*> TopLevelWindows() {
  std::vector<std::pair<HWND, TWindow*>> found;
  Registry().ForEach([&](HWND handle, TWindow* window) {
    // Only windows without a parent are kept.
    if (!window->GetParentO()) found.emplace_back(handle, window);
  });
  // Handles grow with creation, so their order is the creation order.
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TWindow*> windows;
  for (const auto& f : found) windows.push_back(f.second);
  return windows;
}
