// SPDX-License-Identifier: Apache-2.0
// A file on a POSIX descriptor: no line-end translation, every byte written as given.
#pragma once

#include <sys/types.h>

#include "platform/export.h"

// Writes all size bytes to descriptor fd, retrying interrupted and short writes;
// false (errno set) when a write fails.
VESK_PLATFORM_EXPORT bool WriteAll(int fd, const void* data, unsigned long size);

// Closed (descriptor -1) until Open succeeds. The destructor closes an open file
// only when the close-on-destruction flag given at construction is set; derived
// classes that leave it unset close the file themselves.
class VESK_PLATFORM_EXPORT TFile {
 public:
  explicit TFile(bool shouldClose = true);
  virtual ~TFile();

  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  // Opens name with POSIX open flags and permission bits (O_CLOEXEC is added).
  // Refuses (false) when already open; false with errno set when open fails.
  bool Open(const char* name, int flags, ::mode_t permission);
  // Writes all size bytes, retrying short writes; false when the file is closed or
  // a write fails (errno set).
  bool Write(const void* data, unsigned long size);
  // False when closed or when closing fails; closed afterwards either way.
  bool Close();

  bool IsOpen() const { return m_fd >= 0; }
  int GetHandle() const { return m_fd; }

 private:
  int m_fd = -1;
  bool m_shouldClose;
};
