// SPDX-License-Identifier: Apache-2.0
// The line's single-shot timer over QTimer.
#include "platform/net/tdeadlinetimer.h"

#include <QTimer>

namespace detail {

class DeadlineTimerImpl final {
 public:
  DeadlineTimerImpl() {
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      // Taken out first: the function may start the timer again.
      std::function<void()> expired = std::move(m_expired);
      m_expired = nullptr;
      if (expired) expired();
    });
  }
  QTimer m_timer;
  std::function<void()> m_expired;
};

}  // namespace detail

TDeadlineTimer::TDeadlineTimer() : m_impl(std::make_unique<detail::DeadlineTimerImpl>()) {}

TDeadlineTimer::~TDeadlineTimer() = default;

void TDeadlineTimer::Start(int milliseconds, std::function<void()> expired) {
  m_impl->m_expired = std::move(expired);
  m_impl->m_timer.start(milliseconds < 0 ? 0 : milliseconds);
}

void TDeadlineTimer::Stop() {
  m_impl->m_timer.stop();
  m_impl->m_expired = nullptr;
}

bool TDeadlineTimer::IsActive() const { return m_impl->m_timer.isActive(); }
