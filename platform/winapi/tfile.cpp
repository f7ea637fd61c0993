// SPDX-License-Identifier: Apache-2.0
// Descriptor-based file: open, write fully, close.
#include "platform/winapi/tfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

TFile::TFile(bool shouldClose) : m_shouldClose(shouldClose) {}

TFile::~TFile() {
  // A descriptor of -1 (never opened or already closed) is skipped, so Close followed by
  // destruction never closes twice.
  if (m_shouldClose && m_fd >= 0) ::close(m_fd);
}

bool TFile::Open(const char* name, int flags, ::mode_t permission) {
  if (m_fd >= 0 || !name) return false;
  m_fd = ::open(name, flags | O_CLOEXEC, permission);
  return m_fd >= 0;
}

bool WriteAll(int fd, const void* data, unsigned long size) {
  const char* p = static_cast<const char*>(data);
  // A short write advances p and shrinks size for the next round. EINTR retries the same bytes;
  // any other error stops with errno set.
  while (size > 0) {
    const ::ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<unsigned long>(n);
  }
  return true;
}

bool TFile::Close() {
  if (m_fd < 0) return false;
  const int fd = m_fd;
  // The descriptor is cleared before close, so the file reads as closed even when close fails.
  m_fd = -1;
  // Linux releases the descriptor even when close reports an error: never retry.
  return ::close(fd) == 0;
}

bool TFile::Write(const void* data, unsigned long size) {
  return m_fd >= 0 && WriteAll(m_fd, data, size);
}
