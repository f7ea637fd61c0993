// SPDX-License-Identifier: Apache-2.0
// Full paths by arithmetic on the current directory: the process never changes directory.
#include "quenor/base/veskpath_p.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace detail {

void ToSlashes(std::string& path) { std::replace(path.begin(), path.end(), '\\', '/'); }

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  while (!::getcwd(buffer.data(), buffer.size())) {
    // The buffer doubles on ERANGE until it exceeds 1 MiB; any other failure answers an empty
    // string.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

std::string QualifyFilePath(std::string path) {
  ToSlashes(path);
  if (!path.empty() && path[0] == '/') return path;
  std::string base = CurrentDirectory();
  // Clearing the root avoids a double slash: "a" in "/" becomes "/a".
  if (base == "/") base.clear();
  std::size_t rest = 0;
  // Only leading "../" segments are folded, each dropping the last component of base: "../../a" in
  // "/home/u/w" gives "/home/a", and going above the root stays at the root.
  while (path.compare(rest, 3, "../") == 0) {
    const std::size_t slash = base.rfind('/');
    base.erase(slash == std::string::npos ? 0 : slash);
    rest += 3;
  }
  return base + "/" + path.substr(rest);
}

std::string QualifyDirectoryPath(std::string path) {
  ToSlashes(path);
  if (!path.empty() && path.back() != '/') path.push_back('/');
  // A name starting with "//" is returned with only its trailing slash added.
  if (path.compare(0, 2, "//") == 0) return path;
  return QualifyFilePath(path);
}

}  // namespace detail
