// SPDX-License-Identifier: Apache-2.0
// A single-shot timer for the line's time limits, on the event loop of the thread that starts it.
#pragma once

#include <functional>
#include <memory>

#include "platform/export.h"

namespace detail {
class DeadlineTimerImpl;
}

// Start arms it (replacing an armed one); the function runs once, on the
// starting thread's event loop, unless Stop or the destructor comes first. The
// function may Start or Stop the timer itself. Needs an event loop (an
// application) on that thread; without one it never fires.
class VESK_PLATFORM_EXPORT TDeadlineTimer final {
 public:
  TDeadlineTimer();
  ~TDeadlineTimer();
  TDeadlineTimer(const TDeadlineTimer&) = delete;
  TDeadlineTimer& operator=(const TDeadlineTimer&) = delete;

  void Start(int milliseconds, std::function<void()> expired);
  void Stop();
  bool IsActive() const;

 private:
  std::unique_ptr<detail::DeadlineTimerImpl> m_impl;
};
