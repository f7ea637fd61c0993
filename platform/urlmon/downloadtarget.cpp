// Where downloaded bytes go: a temporary file renamed over the target, and the cache's file names.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "platform/urlmon/downloadtarget_p.h"
#include "platform/winapi/fileapi.h"

namespace detail {

Outcome FileFailure(int error, const std::string& what, const std::string& path) {
  const bool refused = error == EACCES || error == EPERM || error == EROFS;
  return {refused ? E_ACCESSDENIED : E_FAIL,
          what + " " + path + ": " + FormatSystemMessage(static_cast<DWORD>(error))};
}

namespace {

constexpr int kNameAttempts = 100;

std::string RandomSuffix() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix(8, '0');
  for (char& c : suffix) c = kDigits[generator() % (sizeof kDigits - 1)];
  return suffix;
}

}  // namespace

PartialFile::PartialFile(const std::string& target) : m_target(target) {
  std::replace(m_target.begin(), m_target.end(), '\\', '/');
  const std::size_t slash = m_target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : m_target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
  if (base.empty()) {
    m_failure = FileFailure(EISDIR, "Cannot download to", m_target);
    return;
  }
  // Our own exclusive create (rather than mkstemp) so that the umask, not 0600,
  // decides the finished file's permissions, as for any other new file.
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string candidate = folder + "." + base + "." + RandomSuffix() + ".part";
    m_fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd >= 0) {
      m_temporary = candidate;
      return;
    }
    if (errno != EEXIST) {
      m_failure = FileFailure(errno, "Cannot create a temporary file beside", m_target);
      return;
    }
  }
  m_failure = FileFailure(EEXIST, "Cannot create a temporary file beside", m_target);
}

PartialFile::~PartialFile() {
  if (m_fd >= 0) ::close(m_fd);
  if (!m_committed && !m_temporary.empty()) ::unlink(m_temporary.c_str());
}

Outcome PartialFile::Commit() {
  const int fd = m_fd;
  m_fd = -1;
  // A failed close can be the first report of a failed write (full disk, NFS).
  if (::close(fd) != 0) return FileFailure(errno, "Cannot write", m_temporary);
  if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
    return FileFailure(errno, "Cannot replace", m_target);
  m_committed = true;
  return {};
}

namespace {

// The user's cache base folder: an absolute XDG_CACHE_HOME (a relative one is
// invalid and ignored), else ~/.cache; empty when there is no home either.
std::string CacheBase() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.cache";
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/')
    return std::string(found->pw_dir) + "/.cache";
  return {};
}

// Makes every missing folder of path with mode 0700.
Outcome MakeFolders(const std::string& path) {
  for (std::size_t end = 1; end != std::string::npos;) {
    end = path.find('/', end + 1);
    const std::string part = path.substr(0, end);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return FileFailure(errno, "Cannot create the cache folder", part);
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return FileFailure(errno, "Cannot use the cache folder", path);
  if (!S_ISDIR(info.st_mode)) return FileFailure(ENOTDIR, "Cannot use the cache folder", path);
  return {};
}

std::uint64_t Fnv1a(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ULL;
  return hash;
}

// The URL's last path segment as a harmless file name part.
std::string LastSegment(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  const std::size_t scheme = path.find("://");
  if (scheme != std::string::npos) path.erase(0, scheme + 3);
  const std::size_t slash = path.rfind('/');
  std::string segment = slash == std::string::npos ? "" : path.substr(slash + 1);
  constexpr std::size_t kMaxSegment = 64;
  if (segment.size() > kMaxSegment) segment.erase(0, segment.size() - kMaxSegment);
  for (char& c : segment) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    if (!plain) c = '_';
  }
  return segment.empty() ? "download" : segment;
}

}  // namespace

Outcome CacheFileFor(const std::string& url, std::string& path) {
  const std::string base = CacheBase();
  if (base.empty())
    return {E_FAIL,
            "Cannot find the cache folder: neither XDG_CACHE_HOME nor a home folder is set"};
  const std::string folder = base + "/vesk";
  Outcome made = MakeFolders(folder);
  if (!made.Ok()) return made;
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(url)));
  path = folder + "/" + hash + "-" + LastSegment(url);
  return {};
}

}  // namespace detail
