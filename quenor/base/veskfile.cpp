// SPDX-License-Identifier: Apache-2.0
// VeskFile: the platform's file-opening values mapped to POSIX, and file status as SYSTEMTIME.
#include "quenor/base/veskfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/winapi/tfile.h"
#include "quenor/base/veskpath_p.h"

namespace {

// The open flags for an access mask and a creation disposition; -1 for a
// disposition that does not exist.
int OpenFlags(unsigned long access, unsigned long creation) {
  // Access picks the base mode: both bits give O_RDWR, one bit gives the matching single mode, and
  // no bits give O_PATH. For example, GENERIC_READ|GENERIC_WRITE with CREATE_ALWAYS gives
  // O_RDWR|O_CREAT|O_TRUNC.
  int flags = 0;
  const bool read = access & GENERIC_READ;
  const bool write = access & GENERIC_WRITE;
  if (read && write) {
    flags = O_RDWR;
  } else if (write) {
    flags = O_WRONLY;
  } else if (read) {
    flags = O_RDONLY;
  } else {
    // No access asked: a handle for status queries only.
    flags = O_PATH;
  }
  switch (creation) {
    case CREATE_NEW: return flags | O_CREAT | O_EXCL;
    case CREATE_ALWAYS: return flags | O_CREAT | O_TRUNC;
    case OPEN_EXISTING: return flags;
    case OPEN_ALWAYS: return flags | O_CREAT;
    // Truncation needs write access, so TRUNCATE_EXISTING without GENERIC_WRITE answers -1 and
    // Open fails with EINVAL.
    case TRUNCATE_EXISTING: return write ? flags | O_TRUNC : -1;
    default: return -1;
  }
}

SYSTEMTIME ToSystemTime(const ::statx_timestamp& t) {
  SYSTEMTIME out{};
  TimespecToSystemTime(::timespec{static_cast<::time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)},
                       &out);
  return out;
}

DWORD Attributes(const struct ::statx& st, const std::string& name) {
  DWORD bits = 0;
  if (S_ISDIR(st.stx_mode)) bits |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.stx_mode & S_IWUSR)) bits |= FILE_ATTRIBUTE_READONLY;
  const std::size_t slash = name.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  // Only the last path component is tested: "dir/.cfg" is hidden, while "a/" has nothing after its
  // slash and is not.
  if (name.size() > start && name[start] == '.') bits |= FILE_ATTRIBUTE_HIDDEN;
  return bits ? bits : FILE_ATTRIBUTE_NORMAL;
}

void Fill(const struct ::statx& st, VeskFileStatus& status, const std::string& name) {
  // STATX_BTIME is set in stx_mask only when the file system reported a birth time; otherwise
  // created takes the last write time.
  status.created = ToSystemTime((st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_mtime);
  status.modified = ToSystemTime(st.stx_mtime);
  status.accessed = ToSystemTime(st.stx_atime);
  // Keeps the low 32 bits, so a 5 GiB file of 0x140000000 bytes reports 0x40000000.
  status.size = static_cast<DWORD>(st.stx_size & 0xFFFFFFFFu);
  status.attributes = Attributes(st, name);
  status.searchHandle = INVALID_HANDLE_VALUE;
}

// Writes the full path of name into status; false (and an empty name) when it
// does not fit.
bool FillFullName(const std::string& name, VeskFileStatus& status) {
  // The path is qualified against the current directory at the time of the call; a full path
  // needing MAX_PATH bytes or more fails, because the terminator needs the last byte.
  const std::string full = detail::QualifyFilePath(name);
  if (name.empty() || full.size() >= sizeof status.fullName) {
    status.fullName[0] = '\0';
    return false;
  }
  std::memcpy(status.fullName, full.c_str(), full.size() + 1);
  return true;
}

// Birth time is requested on top of the basic fields; the kernel may still leave it out, which
// Fill checks.
constexpr unsigned kStatusMask = STATX_BASIC_STATS | STATX_BTIME;

}  // namespace

VeskFile::VeskFile() = default;

VeskFile::~VeskFile() {
  if (m_shouldClose && m_fd >= 0) ::close(m_fd);
}

bool VeskFile::Open(const char* name, unsigned long access, unsigned long share,
                    unsigned long creation, unsigned long attributes) {
  if (m_fd >= 0) return false;
  if (!name) {
    SetLastError(EINVAL);
    return false;
  }
  const int flags = OpenFlags(access, creation);
  if (flags < 0) {
    SetLastError(EINVAL);
    return false;
  }
  // The name is stored before opening, so after a failed open it still holds the attempted name.
  m_name = name;
  detail::ToSlashes(m_name);
  // The mode matters only when O_CREAT creates the file, and the process umask still applies to
  // it.
  const ::mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  m_fd = ::open(m_name.c_str(), flags | O_CLOEXEC, mode);
  if (m_fd < 0) SetLastError(static_cast<DWORD>(errno));
  return m_fd >= 0;
}

bool VeskFile::Close() {
  if (m_fd < 0) return false;
  const int fd = m_fd;
  // The member is cleared first, so the object reads as closed whatever close answers.
  m_fd = -1;
  // The descriptor is released even when close reports an error: never retry.
  if (::close(fd) != 0) {
    SetLastError(static_cast<DWORD>(errno));
    return false;
  }
  return true;
}

unsigned long VeskFile::Length() const {
  struct ::stat st {};
  // A failed fstat also answers 0, the same as an empty file.
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return 0;
  return static_cast<unsigned long>(st.st_size) & 0xFFFFFFFFul;
}

bool VeskFile::GetStatus(VeskFileStatus& status) const {
  if (m_fd < 0) return false;
  struct ::statx st {};
  // An empty path with AT_EMPTY_PATH queries the descriptor itself, which also works for a
  // descriptor opened with O_PATH.
  if (::statx(m_fd, "", AT_EMPTY_PATH, kStatusMask, &st) != 0) {
    SetLastError(static_cast<DWORD>(errno));
    return false;
  }
  // The hidden bit and the full name come from the stored name, not from the descriptor.
  Fill(st, status, m_name);
  return FillFullName(m_name, status);
}

bool VeskFile::GetStatus(const char* name, VeskFileStatus& status, bool closeSearch) {
  std::string path = name ? name : "";
  detail::ToSlashes(path);
  if (!FillFullName(path, status)) return false;
  struct ::statx st {};
  // Flags 0 follows symbolic links, so the status is that of the link's target.
  if (::statx(AT_FDCWD, status.fullName, 0, kStatusMask, &st) != 0) {
    SetLastError(static_cast<DWORD>(errno));
    return false;
  }
  Fill(st, status, path);
  return true;
}

bool VeskFile::SetStatus(const char* name, const VeskFileStatus& status) {
  VeskFileStatus current{};
  // GetStatus also resolves the full name that the calls below use.
  if (!GetStatus(name, current, true)) return false;
  if (current.attributes & FILE_ATTRIBUTE_READONLY) return false;
  ::timespec times[2]{};
  // utimensat takes the access time first and the modification time second.
  if (!SystemTimeToTimespec(status.accessed, &times[0]) ||
      !SystemTimeToTimespec(status.modified, &times[1]) ||
      ::utimensat(AT_FDCWD, current.fullName, times, 0) != 0) {
    SetLastError(static_cast<DWORD>(errno));
    return false;
  }
  // Write bits are only ever removed: a status without READONLY leaves the mode as it is, and with
  // READONLY a mode of 0644 becomes 0444.
  if (status.attributes & FILE_ATTRIBUTE_READONLY) {
    struct ::stat st {};
    if (::stat(current.fullName, &st) != 0 ||
        ::chmod(current.fullName, st.st_mode & 07777 & ~(S_IWUSR | S_IWGRP | S_IWOTH)) != 0) {
      SetLastError(static_cast<DWORD>(errno));
      return false;
    }
  }
  return true;
}

long VeskFile::Read(void* buffer, unsigned long size) {
  if (m_fd < 0) return -1;
  for (;;) {
    const ::ssize_t n = ::read(m_fd, buffer, size);
    if (n >= 0) return static_cast<long>(n);
    // A read interrupted by a signal is retried; any other error answers -1.
    if (errno != EINTR) {
      SetLastError(static_cast<DWORD>(errno));
      return -1;
    }
  }
}

bool VeskFile::Write(const void* data, unsigned long size) {
  if (m_fd < 0) return false;
  if (!WriteAll(m_fd, data, size)) {
    SetLastError(static_cast<DWORD>(errno));
    return false;
  }
  return true;
}
