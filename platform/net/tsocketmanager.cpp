// SPDX-License-Identifier: Apache-2.0
// The sockets layer's start-up data and the reason texts of socket errors.
#include "platform/net/tsocketmanager.h"

#include <climits>
#include <sys/resource.h>

#include "platform/net/wsaerrors.h"

namespace {

// Fills TSocketManager's start-up data from POSIX facts: Startup rejects a major version below 1
// and otherwise records fixed texts and the descriptor limit, while ShutDown only clears the
// started flag. Socket-error texts come from WsaReasonText.
constexpr const char* kDescription = "Vesk platform sockets over POSIX";

// The soft limit counts; a failed query, no limit or a value above INT_MAX all answer INT_MAX,
// while a soft limit of 1024 answers 1024.
int DescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > static_cast<rlim_t>(INT_MAX)) {
    return INT_MAX;
  }
  return static_cast<int>(limit.rlim_cur);
}

}  // namespace

TSocketManager::TSocketManager(short versionMajor, short versionMinor, bool autoStartup)
    : m_versionMajor(versionMajor), m_versionMinor(versionMinor) {
  if (autoStartup) Startup();
}

TSocketManager::~TSocketManager() { ShutDown(); }

int TSocketManager::Startup() {
  if (m_versionMajor < 1) {
    m_lastError = WSAVERNOTSUPPORTED;
    return m_lastError;
  }
  m_description = kDescription;
  m_systemStatus = "Running";
  m_maxSockets = DescriptorLimit();
  m_started = true;
  m_lastError = 0;
  return 0;
}

int TSocketManager::ShutDown() {
  m_started = false;
  return 0;
}

const char* TSocketError::GetReasonString() const { return WsaReasonText(m_error); }

const char* TSocketError::GetReasonString(int error) { return WsaReasonText(error); }
