// Where downloaded bytes go: a temporary file renamed over the target, and the cache's file names.
#pragma once

#include <string>

#include "platform/urlmon/outcome_p.h"

namespace detail {

// The file being downloaded. It lives under a hidden temporary name in the target's
// folder, so the rename that publishes it stays on one file system and is atomic;
// until Commit succeeds the target is untouched, and the destructor removes the
// temporary file of a transfer that did not complete.
class PartialFile final {
 public:
  // Creates the temporary file beside target ('\' accepted for '/'); when that
  // fails, Fd() is -1 and Failure() says why.
  explicit PartialFile(const std::string& target);
  ~PartialFile();
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  int Fd() const { return m_fd; }
  const Outcome& Failure() const { return m_failure; }
  // Closes the file and renames it over the target; a failure (the reason in the
  // answer) leaves the temporary file for the destructor to remove.
  Outcome Commit();

 private:
  std::string m_target;
  std::string m_temporary;
  int m_fd = -1;
  bool m_committed = false;
  Outcome m_failure;
};

// The cache file for url, its folder made (mode 0700) when missing. The name
// is a hash of the whole URL followed by the URL's last path segment, so the same
// URL always maps to the same file and different URLs never share one.
Outcome CacheFileFor(const std::string& url, std::string& path);

}  // namespace detail
