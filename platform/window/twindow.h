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

class TApplication;
class TModule;

namespace detail {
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
  void EnableWindow(bool enable) { m_enabled = enable; }

  // Handles the message at once on the window's thread; from another thread the
  // caller blocks until the window's thread (running its event loop) has handled it.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Queues the message for the window's event loop; answers false when the window
  // cannot take it.
  bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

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

  // The live window with this handle, or null.
  static TWindow* FromHandle(HWND handle);

 private:
  void AddChild(TWindow* child);
  void RemoveChild(TWindow* child);

  HWND m_handle;
  TWindow* m_parent;
  TModule* m_module;
  std::string m_caption;
  bool m_enabled = true;
  std::vector<TWindow*> m_children;
  std::map<UINT, THandler> m_responses;
  std::map<std::pair<UINT, UINT>, std::function<void()>> m_commands;
  std::unique_ptr<detail::WindowPort> m_port;
};

// The handle forms of the window operations; unknown handles answer 0 or FALSE.
VESK_PLATFORM_EXPORT LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
VESK_PLATFORM_EXPORT BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
VESK_PLATFORM_EXPORT BOOL IsWindow(HWND window);
