// SPDX-License-Identifier: Apache-2.0
// How messages reach a window from any thread: the window's port on its thread, and the
// link other threads hold, which outlives the window and knows when it has gone.
#pragma once

#include <QObject>
#include <QThread>
#include <mutex>

#include "platform/winapi/winapi.h"

class TWindow;

namespace detail {

class WindowLink;

// The QObject that lives on the window's thread and receives its queued messages.
class WindowPort final : public QObject {
 public:
  WindowPort(TWindow& window, const WindowLink& link) : m_window(window), m_link(link) {}

  bool event(QEvent* e) override;

 private:
  TWindow& m_window;
  const WindowLink& m_link;
};

// A sender on another thread finds the link under the window registry's lock and keeps
// it; the window closes it first thing on its way out. Events are queued to the port only
// while it is open, under its lock, so none reaches a port being destroyed, and the sends
// still waiting when it closes are answered 0 as their events are discarded: a sender
// never waits on the window's thread while holding anything that thread needs, and a
// thread destroying a window may wait for one of its senders without waiting forever.
class WindowLink {
 public:
  // On the thread that makes the window; opened once its port exists.
  WindowLink() : m_thread(QThread::currentThread()) {}
  void Open(WindowPort& port);

  bool OnWindowThread() const { return QThread::currentThread() == m_thread; }
  bool IsOpen() const;

  // From a thread other than the window's: blocks until the window's thread handled the
  // message and answers its result, or 0 when the window is gone (or goes meanwhile).
  LRESULT SendAcross(UINT message, WPARAM wParam, LPARAM lParam);
  // Queues the message for the window's thread; false once the window is going.
  bool Post(UINT message, WPARAM wParam, LPARAM lParam);
  // The window's own thread, first thing when it destroys the window.
  void Close();
  // Handles the sends other threads are waiting on (the window's thread only).
  void HandleSends();

 private:
  bool Deliver(QEvent* event);

  mutable std::mutex m_lock;
  WindowPort* m_port = nullptr;  // null until opened and once closed
  QThread* const m_thread;
};

}  // namespace detail
