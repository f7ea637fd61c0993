// SPDX-License-Identifier: Apache-2.0
// The sockets layer of the process: its start-up data, and socket errors with their texts.
#pragma once

#include <string>

#include "platform/export.h"

// Holds what the sockets layer tells about itself once started: a description,
// a status text, the most sockets a process may hold (the process's descriptor
// limit) and the version asked for. POSIX sockets need no start-up, so starting
// succeeds for every version 1.0 and above and fails with WSAVERNOTSUPPORTED
// below it.
class VESK_PLATFORM_EXPORT TSocketManager {
 public:
  // autoStartup: Startup() now.
  TSocketManager(short versionMajor = 1, short versionMinor = 1, bool autoStartup = true);
  virtual ~TSocketManager();

  TSocketManager(const TSocketManager&) = delete;
  TSocketManager& operator=(const TSocketManager&) = delete;

  // 0, or a Windows-sockets number (also kept in GetLastError()).
  int Startup();
  // 0; a manager that never started has nothing to stop.
  int ShutDown();
  bool IsAvailable() const { return m_started; }

  const std::string& GetDescription() const { return m_description; }
  const std::string& GetSystemStatus() const { return m_systemStatus; }
  int GetMaxSockets() const { return m_maxSockets; }
  short GetVersionMajor() const { return m_versionMajor; }
  short GetVersionMinor() const { return m_versionMinor; }
  int GetLastError() const { return m_lastError; }

 private:
  short m_versionMajor;
  short m_versionMinor;
  bool m_started = false;
  int m_lastError = 0;
  int m_maxSockets = 0;
  std::string m_description;
  std::string m_systemStatus;
};

// A socket error: its Windows-sockets number and the reason text for it.
class VESK_PLATFORM_EXPORT TSocketError {
 public:
  explicit TSocketError(int error = 0) : m_error(error) {}
  virtual ~TSocketError() = default;

  int GetErrorNumber() const { return m_error; }
  void Init(int error) { m_error = error; }
  // A constant text; never null.
  const char* GetReasonString() const;
  // The reason text of any number; never null.
  static const char* GetReasonString(int error);

 private:
  int m_error;
};
