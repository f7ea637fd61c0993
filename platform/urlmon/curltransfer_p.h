// SPDX-License-Identifier: Apache-2.0
// One libcurl transfer of a URL into a descriptor, with its stages reported to the status callback.
#pragma once

#include <chrono>
#include <string>

#include "platform/urlmon/outcome_p.h"
#include "platform/urlmon/urlmon.h"

namespace detail {

// Makes libcurl ready once per process (thread-safe); false with the reason when
// it cannot start.
bool CurlReady(std::string& reason);

// The scheme and host of an absolute URL (UTF-8), checked by libcurl's parser;
// false when the URL is not one the downloads serve: http, https, ftp, file, and
// ldap when this libcurl was built with it. (Redirects may only lead to http,
// https and ftp.)
bool ParseServedUrl(const std::string& url, std::string& scheme, std::string& host);

// Contract: Run blocks until the transfer ends. It reports, through callback (may
// be null): 1 with the host (or the file path), 2 with each address it connects
// to, 3 with each redirect's target, 14 with cacheName when one is given, 4 with
// the announced total at the first data, 5 as data arrives (at most about ten
// times a second, and about once a second while the peer is silent so that an
// abort is seen), a last 5 with all bytes, then 6. An E_ABORT answer ends it with
// E_ABORT. The bytes go to fd; the caller owns fd and decides what to keep.
class CurlTransfer final {
 public:
  CurlTransfer(std::string url, IBindStatusCallback* callback);
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  Outcome Run(int fd, const std::string& cacheName);

 private:
  friend struct CurlCallbacks;

  // Reports one stage; false when the callback asked to abort.
  bool Report(ULONG stage, ULONG progress, const std::string& text);
  bool BeginData(void* curl);
  void NoteHeader(void* curl, const char* line, std::size_t size);

  void* m_curl = nullptr;  // the running easy handle, for the callbacks' queries

  std::string m_url;
  IBindStatusCallback* m_callback;
  int m_fd = -1;
  std::string m_cacheName;
  bool m_aborted = false;
  int m_writeError = 0;
  bool m_dataStarted = false;
  ULONG m_total = 0;
  unsigned long long m_received = 0;
  unsigned long long m_reportedBytes = 0;
  bool m_dataReported = false;
  ULONG m_lastStage = 0;
  std::string m_lastText;
  std::chrono::steady_clock::time_point m_lastReport;
  int m_httpStatus = 0;
  std::string m_location;
  bool m_redirected = false;
};

}  // namespace detail
