// SPDX-License-Identifier: Apache-2.0
// The window model: handle, parent and children, caption, state and message dispatch.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/export.h"
#include "platform/winapi/winapi.h"
#include "platform/window/geometry.h"
#include "platform/window/tnotify.h"

class TApplication;
class TDC;
class TFont;
class TModule;

// Which way TransferData moves data between a window's controls and its buffers.
enum TTransferDirection { tdGetData, tdSetData, tdSizeData };

// What changed in a window model, so that a presenter can bring its widget in step.
enum class TWindowChange { Text, Enabled, Visible, Geometry, Check, Items, Selection, Value, Repaint, Style, Focus };

// The handle forms of sending and posting, declared here for the class to name them.
VESK_PLATFORM_EXPORT LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
VESK_PLATFORM_EXPORT BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace detail {
class WindowLink;
class WindowPort;
}

// A window exists as a model from construction to destruction: it has a handle at
// once, keeps its caption and state, and handles messages on the thread that made
// it. Child windows made with `new` and this window as parent are deleted with it;
// a child destroyed earlier leaves its parent's list by itself.
class VESK_PLATFORM_EXPORT TWindow {
 public:
  using THandler = std::function<LRESULT(WPARAM, LPARAM)>;

  explicit TWindow(TWindow* parent, const char* title = nullptr, TModule* module = nullptr);
  virtual ~TWindow();

  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  HWND GetHandle() const { return m_handle; }
  TWindow* GetParentO() const { return m_parent; }
  HWND GetParentH() const;
  const std::vector<TWindow*>& GetChildren() const { return m_children; }

  // The parent's application, else the current one; never null.
  TApplication* GetApplication() const;
  // The module given at construction, else the parent's, else the application.
  TModule* GetModule() const;

  const std::string& GetCaption() const { return m_caption; }
  void SetCaption(const char* caption);

  bool IsWindowEnabled() const { return m_enabled; }
  void EnableWindow(bool enable);

  // Geometry in pixels: the window rectangle in screen coordinates for a top-level
  // window and in its parent's client coordinates for a child; the client rectangle
  // starts at (0,0) and has the window's size.
  TRect GetWindowRect() const { return m_rect; }
  TRect GetClientRect() const { return TRect(0, 0, m_rect.Width(), m_rect.Height()); }
  // Moves and/or sizes the window as the SWP_* flags allow; answers false for a
  // window that does not exist any more.
  bool SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
  bool MoveWindow(int x, int y, int w, int h, bool repaint = false);
  bool IsWindowVisible() const { return m_visible; }
  bool ShowWindow(int command);
  // Gives the window the keyboard focus: one window of the process holds it at a
  // time, and the presenter moves its widget's focus along. Answers the window that
  // held it before (null for none).
  HWND SetFocus();
  bool HasFocus() const;
  // Asks for the window to be painted again; a presenter repaints it later.
  void Invalidate(bool erase = true);
  // How often Invalidate was called (a presenter without a display paints nothing,
  // so this is what shows that a repaint was asked for).
  int GetInvalidateCount() const { return m_invalidations; }

  // The font the window draws with (null: its parent's, or the presenter's default).
  const TFont* GetWindowFont() const;
  void SetWindowFont(const TFont& font);

  // Called once the window and its children exist, before it is shown.
  virtual void SetupWindow();
  // Paints the window into dc; the default paints nothing (the presenter draws the
  // platform's look). A class that paints itself answers true from PaintsItself.
  virtual void Paint(TDC& dc, bool erase, TRect& rect);
  virtual bool PaintsItself() const { return false; }
  // Idle work while the application has nothing else to do; answers true when it
  // wants more. The default asks its children.
  virtual bool IdleAction(long idleCount);
  // Whether the window may close; the default asks every child.
  virtual bool CanClose();
  // Moves data between the window's controls and their buffers; the default hands
  // the direction to every child.
  virtual void TransferData(TTransferDirection direction);
  // A left button press in the window's client area.
  virtual void EvLButtonDown(UINT modKeys, const TPoint& point);
  // Receives every WM_NOTIFY; by default looks up the notify responses.
  virtual void EvNotify(UINT id, TNotify& info);
  // A handler for a notification (WM_NOTIFY) by control id and notification code.
  void SetNotifyResponse(UINT id, int code, std::function<void(TNotify&)> handler);

  // Tells the application's presenter that the model changed (no-op without one).
  void Changed(TWindowChange change);
  // Sets the rectangle as the layout computes it (no SetWindowPos semantics).
  void SetWindowRectForLayout(const TRect& rect) { m_rect = rect; }

  // Handles the message at once on the window's thread; from another thread the
  // caller blocks until the window's thread (running its event loop) has handled it,
  // and gets 0 if the window is destroyed meanwhile.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Queues the message for the window's event loop; answers false when the window
  // cannot take it.
  bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Handles at once the messages other threads are sending to this window and
  // waiting on; posted messages stay queued. For the window's thread while it waits
  // for a thread that may be sending to it, so that neither waits for the other.
  void HandleSentMessages();

  // The response table: a handler per message; the last one set wins.
  void SetResponse(UINT message, THandler handler);
  // A handler for a command (WM_COMMAND) by control id and notification code.
  void SetCommandResponse(UINT id, UINT notifyCode, std::function<void()> handler);

  // Dispatches one message: WM_COMMAND to EvCommand, others to the response table.
  // Answers the handler's result, 0 when none handles it.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Receives every command; by default looks up the command responses.
  virtual void EvCommand(UINT id, HWND hWndCtl, UINT notifyCode);

  // A message box owned by this window, through the application.
  int MessageBox(const char* text, const char* caption, UINT type);

  // The live window with this handle, or null. Only the window's own thread may use
  // the answer: another thread reaches a window by handle through ::SendMessage and
  // ::PostMessage, which stay safe while the window goes.
  static TWindow* FromHandle(HWND handle);

 private:
  friend LRESULT(::SendMessage)(HWND, UINT, WPARAM, LPARAM);
  friend BOOL(::PostMessage)(HWND, UINT, WPARAM, LPARAM);
  // What another thread may keep of the window with this handle (null for none).
  static std::shared_ptr<detail::WindowLink> LinkOf(HWND handle);

  void AddChild(TWindow* child);
  void RemoveChild(TWindow* child);

  HWND m_handle;
  TWindow* m_parent;
  TModule* m_module;
  std::string m_caption;
  bool m_enabled = true;
  bool m_visible = true;
  int m_invalidations = 0;
  TRect m_rect;
  std::unique_ptr<TFont> m_font;
  std::map<std::pair<UINT, int>, std::function<void(TNotify&)>> m_notifies;
  std::vector<TWindow*> m_children;
  std::map<UINT, THandler> m_responses;
  std::map<std::pair<UINT, UINT>, std::function<void()>> m_commands;
  // The link outlives the port, which refers to it.
  std::shared_ptr<detail::WindowLink> m_link;
  std::unique_ptr<detail::WindowPort> m_port;
};

// The handle forms of the window operations; unknown handles answer 0 or FALSE.
VESK_PLATFORM_EXPORT LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
VESK_PLATFORM_EXPORT BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
VESK_PLATFORM_EXPORT BOOL IsWindow(HWND window);

// The window holding the keyboard focus, or null (a window destroyed while holding
// it leaves nobody holding it).
VESK_PLATFORM_EXPORT HWND GetFocus();

// The live windows without a parent, in the order they were made.
VESK_PLATFORM_EXPORT std::vector<TWindow*> TopLevelWindows();
