// SPDX-License-Identifier: Apache-2.0
// Message delivery to a window across threads.
#include "platform/window/windowlink_p.h"

#include <QCoreApplication>
#include <QEvent>
#include <future>
#include <memory>

#include "platform/window/twindow.h"

namespace {

// One event type for every posted window message, one for every message sent across.
const QEvent::Type kPostEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kSendEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

struct MessageEvent : QEvent {
  MessageEvent(QEvent::Type type, UINT m, WPARAM w, LPARAM l)
      : QEvent(type), message(m), wParam(w), lParam(l) {}
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A sent message: the sender waits on its answer. An event discarded unhandled (its
// port destroyed, the window gone) answers 0, so that no sender waits forever.
struct SendEvent final : MessageEvent {
  SendEvent(UINT m, WPARAM w, LPARAM l) : MessageEvent(kSendEvent, m, w, l) {}
  ~SendEvent() override {
    if (!answered) answer.set_value(0);
  }
  void Answer(LRESULT result) {
    answer.set_value(result);
    answered = true;
  }
  std::promise<LRESULT> answer;
  bool answered = false;
};

}  // namespace

namespace detail {

bool WindowPort::event(QEvent* e) {
  if (e->type() != kPostEvent && e->type() != kSendEvent) return QObject::event(e);
  // A window on its way out handles nothing more, even if its thread runs the loop
  // while destroying it.
  auto* m = static_cast<MessageEvent*>(e);
  if (m_link.IsOpen()) {
    const LRESULT result = m_window.WindowProc(m->message, m->wParam, m->lParam);
    if (e->type() == kSendEvent) static_cast<SendEvent*>(e)->Answer(result);
  }
  return true;
}

void WindowLink::Open(WindowPort& port) {
  std::lock_guard guard(m_lock);
  m_port = &port;
}

bool WindowLink::IsOpen() const {
  std::lock_guard guard(m_lock);
  return m_port != nullptr;
}

bool WindowLink::Deliver(QEvent* event) {
  std::unique_ptr<QEvent> owned(event);
  std::lock_guard guard(m_lock);
  if (!m_port) return false;
  QCoreApplication::postEvent(m_port, owned.release());
  return true;
}

LRESULT WindowLink::SendAcross(UINT message, WPARAM wParam, LPARAM lParam) {
  auto* event = new SendEvent(message, wParam, lParam);
  std::future<LRESULT> answer = event->answer.get_future();
  if (!Deliver(event)) return 0;
  return answer.get();
}

bool WindowLink::Post(UINT message, WPARAM wParam, LPARAM lParam) {
  return Deliver(new MessageEvent(kPostEvent, message, wParam, lParam));
}

void WindowLink::Close() {
  WindowPort* port = nullptr;
  {
    std::lock_guard guard(m_lock);
    port = m_port;
    m_port = nullptr;
  }
  // Nothing more can be queued: release the senders still waiting now (answered 0), not
  // when the port goes, for the window's thread may wait on one of them meanwhile, while
  // it destroys what the window owns.
  if (port) QCoreApplication::removePostedEvents(port, kSendEvent);
}

void WindowLink::HandleSends() {
  WindowPort* port = nullptr;
  {
    std::lock_guard guard(m_lock);
    port = m_port;
  }
  // Posted window messages are events of their own type and are left for the loop.
  if (port && OnWindowThread()) QCoreApplication::sendPostedEvents(port, kSendEvent);
}

}  // namespace detail
