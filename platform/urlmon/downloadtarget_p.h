// SPDX-License-Identifier: Apache-2.0
// Where downloaded bytes go: a whole-file save of the target, and the cache's file names.
#pragma once

#include <string>

#include "platform/urlmon/outcome_p.h"
#include "platform/winapi/wholefile.h"

namespace detail {

// The file being downloaded: a whole-file save in the target's folder, so until
// Commit succeeds the target is untouched, and a transfer that does not complete
// (or a process killed during it) leaves no file of its own behind.
class PartialFile final {
 public:
  // Starts the save of target ('\\' accepted for '/'); when that fails, Fd() is -1
  // and Failure() says why.
  explicit PartialFile(const std::string& target);

  int Fd() const { return m_file.Fd(); }
  const Outcome& Failure() const { return m_failure; }
  // Puts the downloaded bytes in place of the target; the reason in the answer when not.
  Outcome Commit();

 private:
  WholeFile m_file;
  Outcome m_failure;
};

// The cache file for url, its folder made (mode 0700) when missing. The name
// is a hash of the whole URL followed by the URL's last path segment, so the same
// URL always maps to the same file and different URLs never share one.
Outcome CacheFileFor(const std::string& url, std::string& path);

}  // namespace detail
