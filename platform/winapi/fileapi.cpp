// SPDX-License-Identifier: Apache-2.0
// The per-thread last error and the system's texts for error codes.
#include "platform/winapi/fileapi.h"

#include <cstring>

namespace {
thread_local DWORD g_lastError = 0;
}  // namespace

DWORD GetLastError() { return g_lastError; }

void SetLastError(DWORD code) { g_lastError = code; }

std::string FormatSystemMessage(DWORD code) {
  char buffer[256];
  // The GNU form answers a pointer that may or may not be the buffer.
  const char* text = ::strerror_r(static_cast<int>(code), buffer, sizeof buffer);
  if (!text || !*text) return "Unknown error " + std::to_string(code);
  return text;
}
