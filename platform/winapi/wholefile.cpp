// SPDX-License-Identifier: Apache-2.0
// Files saved whole or not at all: unnamed or locked named temporaries renamed over the target.
#include "platform/winapi/wholefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>
#include <string_view>
#include <vector>

#include "platform/winapi/tfile.h"
#include "platform/winapi/wholefile_p.h"

namespace detail {
namespace {

std::atomic<bool> g_unnamedAllowed{true};

constexpr int kNameAttempts = 100;
constexpr std::size_t kRandomLength = 12;
constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kSuffix = ".tmp";

std::string RandomPart() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string part(kRandomLength, '0');
  for (char& c : part) c = kDigits[generator() % (sizeof kDigits - 1)];
  return part;
}

std::string TemporaryName(const std::string& base) { return "." + base + "." + RandomPart() + std::string(kSuffix); }

// Removes path when no living save holds it: the exclusive lock is ours only when
// its writer is gone, and the name must still be the file we locked.
void RemoveIfAbandoned(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat held {};
  struct stat named {};
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino)
    ::unlink(path.c_str());
  ::close(fd);
}

void RemoveAbandonedTemporaries(const std::string& folder, const std::string& base) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;  // nothing to clean where nothing can be listed; the save itself tells why it fails
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir))
    if (IsTemporaryName(entry->d_name, base)) stale.emplace_back(entry->d_name);
  ::closedir(dir);
  for (const std::string& name : stale) RemoveIfAbandoned(folder + "/" + name);
}

// Descriptors of a save never leak into programs the host starts.
int Fail(int fd, int error) {
  if (fd >= 0) ::close(fd);
  return error;
}

}  // namespace

void AllowUnnamedTemporaries(bool allowed) { g_unnamedAllowed = allowed; }

bool IsTemporaryName(const std::string& name, const std::string& base) {
  const std::string head = "." + base + ".";
  if (name.size() != head.size() + kRandomLength + kSuffix.size()) return false;
  if (name.compare(0, head.size(), head) != 0) return false;
  if (name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) return false;
  const std::string_view random(name.data() + head.size(), kRandomLength);
  return std::all_of(random.begin(), random.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

}  // namespace detail

WholeFile::WholeFile(std::string target, ::mode_t mode, Permissions permissions)
    : m_target(std::move(target)), m_mode(mode), m_permissions(permissions) {
  std::replace(m_target.begin(), m_target.end(), '\\', '/');
  const std::size_t slash = m_target.rfind('/');
  m_folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : m_target.substr(0, slash));
  m_base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
}

WholeFile::~WholeFile() {
  // A named temporary is removed before its lock goes, so no other save races for it.
  if (!m_committed && !m_temporary.empty()) ::unlink(m_temporary.c_str());
  if (m_fd >= 0) ::close(m_fd);
}

int WholeFile::Open() {
  if (m_fd >= 0 || m_committed) return EBUSY;
  if (m_base.empty() || m_base == "." || m_base == "..") return EISDIR;
  detail::RemoveAbandonedTemporaries(m_folder, m_base);
  if (detail::g_unnamedAllowed) {
    const int error = OpenUnnamed();
    // Only a file system (or kernel) without unnamed files falls back; any other
    // refusal (read-only, no permission, no folder) would refuse a named one too.
    if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL && error != ENOENT) return error;
    if (error == ENOENT && ::access(m_folder.c_str(), F_OK) != 0) return ENOENT;
  }
  return OpenNamed();
}

int WholeFile::OpenUnnamed() {
  // Linking the unnamed file goes through /proc; without it the file could never be published.
  if (::access("/proc/self/fd", X_OK) != 0) return ENOENT;
  const int fd = ::open(m_folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, m_mode);
  if (fd < 0) return errno;
  if (m_permissions == Permissions::Exact && ::fchmod(fd, m_mode) != 0) return detail::Fail(fd, errno);
  // Held from the start, so the name it gets at commit is never taken for a leftover.
  if (::flock(fd, LOCK_EX) != 0) return detail::Fail(fd, errno);
  m_fd = fd;
  return 0;
}

int WholeFile::OpenNamed() {
  const ::mode_t createMode = m_permissions == Permissions::Exact ? 0600 : m_mode;
  for (int attempt = 0; attempt < detail::kNameAttempts; ++attempt) {
    const std::string candidate = m_folder + "/" + detail::TemporaryName(m_base);
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    struct stat info {};
    if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &info) != 0) {
      const int error = errno;
      ::unlink(candidate.c_str());
      return detail::Fail(fd, error);
    }
    // Another save took the new name for a leftover in the moment before our lock
    // and removed it: start again under a new name.
    if (info.st_nlink == 0) {
      ::close(fd);
      continue;
    }
    if (m_permissions == Permissions::Exact && ::fchmod(fd, m_mode) != 0) {
      const int error = errno;
      ::unlink(candidate.c_str());
      return detail::Fail(fd, error);
    }
    m_fd = fd;
    m_temporary = candidate;
    return 0;
  }
  return EEXIST;
}

int WholeFile::Write(const void* data, std::size_t size) {
  if (m_fd < 0) return EBADF;
  if (size == 0) return 0;
  return ::WriteAll(m_fd, data, size) ? 0 : errno;
}

int WholeFile::LinkUnnamed() {
  const std::string source = "/proc/self/fd/" + std::to_string(m_fd);
  for (int attempt = 0; attempt < detail::kNameAttempts; ++attempt) {
    const std::string candidate = m_folder + "/" + detail::TemporaryName(m_base);
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      m_temporary = candidate;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int WholeFile::Commit() {
  if (m_fd < 0) return EBADF;
  if (::fsync(m_fd) != 0) return errno;
  if (m_temporary.empty()) {
    if (const int error = LinkUnnamed()) return error;
  }
  if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) return errno;
  m_committed = true;
  // The rename itself reaches the disk with the folder; a folder that cannot be
  // synced (some file systems refuse) still holds the new file, so this is no failure.
  const int folder = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  const int fd = m_fd;
  m_fd = -1;
  // The content was synced above, so a late close error has nothing left to lose.
  ::close(fd);
  return 0;
}

int WholeFile::Save(const std::string& path, std::string_view bytes, ::mode_t mode, Permissions permissions) {
  WholeFile file(path, mode, permissions);
  if (const int error = file.Open()) return error;
  if (const int error = file.Write(bytes.data(), bytes.size())) return error;
  return file.Commit();
}
