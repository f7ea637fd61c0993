// The application directory: VESK_APP_DIR, else the executable's directory.
#include "palisar/store/appdir_p.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace palisar::detail {

bool ApplicationDirectory(std::string& dir, std::string& errorText) {
  // An empty VESK_APP_DIR counts as unset and falls through to the executable's path.
  if (const char* env = std::getenv("VESK_APP_DIR"); env && *env) {
    // Trailing slashes are dropped but a lone root is kept: "/opt/app//" gives "/opt/app", while
    // "/" stays "/".
    dir = env;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return true;
  }
  char path[4096];
  // One byte is held back because readlink writes no terminator; it is added once the length is
  // known.
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) {
    errorText = std::strerror(errno);
    return false;
  }
  path[n] = 0;
  dir = path;
  size_t slash = dir.rfind('/');
  if (slash == std::string::npos) return false;
  dir.resize(slash);
  return true;
}

}  // namespace palisar::detail
