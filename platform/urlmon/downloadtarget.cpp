// SPDX-License-Identifier: Apache-2.0
// Where downloaded bytes go: a whole-file save of the target, and the cache's file names.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/urlmon/downloadtarget_p.h"
#include "platform/winapi/fileapi.h"

namespace detail {

Outcome FileFailure(int error, const std::string& what, const std::string& path) {
  const bool refused = error == EACCES || error == EPERM || error == EROFS;
  return {refused ? E_ACCESSDENIED : E_FAIL,
          what + " " + path + ": " + FormatSystemMessage(static_cast<DWORD>(error))};
}

PartialFile::PartialFile(const std::string& target) : m_file(target, 0666, WholeFile::Permissions::LessUmask) {
  // The finished file gets the umask's permissions, as any other new file would.
  if (const int error = m_file.Open()) m_failure = FileFailure(error, "Cannot create a file to replace", m_file.Target());
}

Outcome PartialFile::Commit() {
  if (const int error = m_file.Commit()) return FileFailure(error, "Cannot replace", m_file.Target());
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
