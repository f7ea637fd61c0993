// SPDX-License-Identifier: Apache-2.0
// The time the user spends in the handshake's dialogs, which the handshake's time limit does not count.
#pragma once

#include <chrono>

#include "palisar/line/vesksslcomm.h"

namespace palisar::detail {

inline long long SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Marks a dialog of the handshake open for its lifetime.
class UserWait final {
 public:
  explicit UserWait(VerifyCertData& data) : m_data(data) { m_data.userWaitSinceMs = SteadyMs(); }
  ~UserWait() {
    m_data.userWaitMs += SteadyMs() - m_data.userWaitSinceMs;
    m_data.userWaitSinceMs = 0;
  }
  UserWait(const UserWait&) = delete;
  UserWait& operator=(const UserWait&) = delete;

 private:
  VerifyCertData& m_data;
};

// All the user's time so far, a dialog open now included.
inline long long UserWaitSoFar(const VerifyCertData& data) {
  return data.userWaitMs + (data.userWaitSinceMs != 0 ? SteadyMs() - data.userWaitSinceMs : 0);
}

}  // namespace palisar::detail
