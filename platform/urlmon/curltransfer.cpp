// SPDX-License-Identifier: Apache-2.0
// One libcurl transfer of a URL into a descriptor, with its stages reported to the status callback.
#include <curl/curl.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

#include "platform/urlmon/curltransfer_p.h"
#include "platform/urlmon/widetext_p.h"
#include "platform/winapi/tfile.h"

namespace detail {

namespace {

using namespace std::chrono_literals;

// How often data progress is reported, and how often a silent transfer reports
// its last stage again so that the caller's abort answer is still heard.
constexpr auto kDataInterval = 100ms;
// Before data arrives, Progress repeats the last stage once this much time has passed since any
// report. A callback waiting to answer E_ABORT therefore gets a call about once a second even
// while nothing happens.
constexpr auto kQuietInterval = 1s;
// Given as CURLOPT_BUFFERSIZE: the most bytes one Write call receives, here 262144.
constexpr long kReceiveBuffer = 256 * 1024;
// A peer that cannot be reached or that stops sending ends the transfer instead
// of holding the worker forever.
constexpr long kConnectTimeoutSeconds = 60;
// Together with a low-speed limit of 1 byte a second, a peer that sends less than that for this
// many seconds fails the transfer with a time-out. ResultFor maps that time-out to
// INET_E_CONNECTION_TIMEOUT.
constexpr long kStallSeconds = 120;
// Following more redirects than this ends in CURLE_TOO_MANY_REDIRECTS, which ResultFor maps to
// INET_E_REDIRECT_FAILED.
constexpr long kMaxRedirects = 10;

// These deleters let unique_ptr release libcurl's handles and strings on every early return.
struct CurlEasyDeleter {
  void operator()(CURL* curl) const { ::curl_easy_cleanup(curl); }
};
using CurlEasyPtr = std::unique_ptr<CURL, CurlEasyDeleter>;
struct CurlUrlDeleter {
  void operator()(CURLU* url) const { ::curl_url_cleanup(url); }
};
using CurlUrlPtr = std::unique_ptr<CURLU, CurlUrlDeleter>;

struct CurlStringDeleter {
  void operator()(char* text) const { ::curl_free(text); }
};
using CurlStringPtr = std::unique_ptr<char, CurlStringDeleter>;

// Written only inside CurlReady's call_once and read afterwards. It is true when the linked
// libcurl lists ldap among its protocols.
bool g_hasLdap = false;

Outcome Aborted() {
  return {E_ABORT, "The download was aborted"};
}

// Read only after CurlReady, which sets g_hasLdap.
bool IsServedScheme(const std::string& scheme) {
  // The comparisons are exact, so the scheme must already be lower-case, as ParseServedUrl makes
  // it.
  return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "file" ||
         (scheme == "ldap" && g_hasLdap);
}

ULONG Clamp32(unsigned long long value) {
  // Saturates instead of wrapping. With a 32-bit ULONG, a count of 5 GiB is reported as
  // 4294967295, not as its low 32 bits.
  return static_cast<ULONG>(std::min<unsigned long long>(value, std::numeric_limits<ULONG>::max()));
}

// httpStatus matters only for CURLE_HTTP_RETURNED_ERROR, which FAILONERROR raises for statuses of
// 400 and above. Any other status there, such as 500, and any code not listed give
// INET_E_DOWNLOAD_FAILURE.
HRESULT ResultFor(CURLcode code, long httpStatus) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: return INET_E_UNKNOWN_PROTOCOL;
    case CURLE_URL_MALFORMAT: return INET_E_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: return INET_E_RESOURCE_NOT_FOUND;
    case CURLE_COULDNT_CONNECT: return INET_E_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return INET_E_CONNECTION_TIMEOUT;
    case CURLE_TOO_MANY_REDIRECTS: return INET_E_REDIRECT_FAILED;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FILE_COULDNT_READ_FILE: return INET_E_OBJECT_NOT_FOUND;
    case CURLE_LOGIN_DENIED:
    case CURLE_REMOTE_ACCESS_DENIED: return INET_E_AUTHENTICATION_REQUIRED;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return INET_E_SECURITY_PROBLEM;
    case CURLE_HTTP_RETURNED_ERROR:
      if (httpStatus == 404 || httpStatus == 410) return INET_E_OBJECT_NOT_FOUND;
      if (httpStatus == 401 || httpStatus == 407) return INET_E_AUTHENTICATION_REQUIRED;
      return INET_E_DOWNLOAD_FAILURE;
    default: return INET_E_DOWNLOAD_FAILURE;
  }
}

}  // namespace

// Global init runs at most once per process, even when threads start transfers together. A failed
// init is remembered, so every later call fails with the same reason and never retries.
bool CurlReady(std::string& reason) {
  static std::once_flag once;
  static CURLcode initialised = CURLE_FAILED_INIT;
  std::call_once(once, [] {
    initialised = ::curl_global_init(CURL_GLOBAL_ALL);
    const curl_version_info_data* info = ::curl_version_info(CURLVERSION_NOW);
    // The protocol list ends with a null entry. A null info leaves g_hasLdap false, so ldap is
    // then never served.
    for (const char* const* p = info ? info->protocols : nullptr; p && *p; ++p)
      if (std::strcmp(*p, "ldap") == 0) g_hasLdap = true;
  });
  if (initialised == CURLE_OK) return true;
  reason = std::string("Cannot start libcurl: ") + ::curl_easy_strerror(initialised);
  return false;
}

// Gives false for an unparsable URL, an unserved scheme, or a non-file URL without a host. scheme
// and host may already be written when false is returned.
bool ParseServedUrl(const std::string& url, std::string& scheme, std::string& host) {
  std::string reason;
  if (!CurlReady(reason)) return false;
  CurlUrlPtr handle(::curl_url());
  if (!handle) return false;
  // Schemes libcurl does not know are let through the parser so that the answer
  // for them comes from IsServedScheme alone.
  if (::curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
      CURLUE_OK)
    return false;
  char* part = nullptr;
  if (::curl_url_get(handle.get(), CURLUPART_SCHEME, &part, 0) != CURLUE_OK) return false;
  // The temporary CurlStringPtr frees libcurl's copy at the end of this statement, after the
  // std::string has copied it.
  scheme = CurlStringPtr(part).get();
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  host.clear();
  part = nullptr;
  if (::curl_url_get(handle.get(), CURLUPART_HOST, &part, 0) == CURLUE_OK && part)
    host = CurlStringPtr(part).get();
  if (!IsServedScheme(scheme)) return false;
  // Every served scheme but file names a server.
  return scheme == "file" || !host.empty();
}

// The C entry points libcurl calls; each forwards to the transfer in clientp.
struct CurlCallbacks {
  // The first call reports the begin stages before any byte is written. Returning
  // CURL_WRITEFUNC_ERROR makes curl_easy_perform fail. Run checks m_aborted and m_writeError
  // before libcurl's code, so the caller sees the real cause. m_received counts only bytes that
  // reached fd.
  static std::size_t Write(char* data, std::size_t size, std::size_t count, void* clientp) {
    auto* self = static_cast<CurlTransfer*>(clientp);
    const std::size_t bytes = size * count;
    if (!self->m_dataStarted) {
      self->m_dataStarted = true;
      if (!self->BeginData(self->m_curl)) return CURL_WRITEFUNC_ERROR;
    }
    if (!WriteAll(self->m_fd, data, bytes)) {
      self->m_writeError = errno;
      return CURL_WRITEFUNC_ERROR;
    }
    self->m_received += bytes;
    return bytes;
  }

  // Returning 0 instead of the full size makes libcurl stop. A redirect report answered with
  // E_ABORT inside NoteHeader therefore ends the transfer.
  static std::size_t Header(char* data, std::size_t size, std::size_t count, void* clientp) {
    auto* self = static_cast<CurlTransfer*>(clientp);
    self->NoteHeader(self->m_curl, data, size * count);
    return self->m_aborted ? 0 : size * count;
  }

  // libcurl's byte counts are ignored, and m_received is used instead. Once data flows, the first
  // nonzero count is reported at once and later counts at most every 100 ms. Before data, the last
  // stage is repeated each second. A nonzero return aborts the transfer.
  static int Progress(void* clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* self = static_cast<CurlTransfer*>(clientp);
    if (self->m_aborted) return 1;
    const auto now = std::chrono::steady_clock::now();
    if (self->m_dataStarted) {
      const bool first = !self->m_dataReported && self->m_received > 0;
      if (first || now - self->m_lastReport >= kDataInterval) {
        self->m_dataReported = true;
        self->m_reportedBytes = self->m_received;
        self->Report(BINDSTATUS_DOWNLOADINGDATA, Clamp32(self->m_received), self->m_url);
      }
    } else if (now - self->m_lastReport >= kQuietInterval) {
      const std::string text = self->m_lastText;
      self->Report(self->m_lastStage, 0, text);
    }
    return self->m_aborted ? 1 : 0;
  }

  static curl_socket_t OpenSocket(void* clientp, curlsocktype, struct curl_sockaddr* address) {
    auto* self = static_cast<CurlTransfer*>(clientp);
    // If getnameinfo fails, host stays empty and the connecting report carries an empty text.
    char host[NI_MAXHOST] = "";
    ::getnameinfo(&address->addr, address->addrlen, host, sizeof host, nullptr, 0, NI_NUMERICHOST);
    // An abort answer returns CURL_SOCKET_BAD, which libcurl treats as a failed connect.
    // SOCK_CLOEXEC keeps the socket out of programs started by exec.
    if (!self->Report(BINDSTATUS_CONNECTING, 0, host)) return CURL_SOCKET_BAD;
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  }
};

CurlTransfer::CurlTransfer(std::string url, IBindStatusCallback* callback)
    : m_url(std::move(url)), m_callback(callback) {}

// Stage, text and time are recorded before the callback is called, so Progress's intervals and
// quiet repeat work even with a null callback. Only an answer of exactly E_ABORT aborts. Once
// aborted, the callback is never called again and every call returns false.
bool CurlTransfer::Report(ULONG stage, ULONG progress, const std::string& text) {
  m_lastStage = stage;
  m_lastText = text;
  m_lastReport = std::chrono::steady_clock::now();
  if (!m_callback || m_aborted) return !m_aborted;
  const std::wstring wide = WidenCp1252(text);
  if (m_callback->OnProgress(progress, m_total, stage, wide.c_str()) == E_ABORT) m_aborted = true;
  return !m_aborted;
}

// Runs once, from Write at the first bytes or from Run after an empty body. m_total stays 0 when
// the length is unknown (-1) or 0, and a larger length is clamped.
bool CurlTransfer::BeginData(void* curl) {
  if (!m_cacheName.empty() && !Report(BINDSTATUS_CACHEFILENAMEAVAILABLE, 0, m_cacheName))
    return false;
  curl_off_t length = -1;
  if (curl &&
      ::curl_easy_getinfo(static_cast<CURL*>(curl), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
          CURLE_OK &&
      length > 0)
    m_total = Clamp32(static_cast<unsigned long long>(length));
  return Report(BINDSTATUS_BEGINDOWNLOADDATA, 0, m_url);
}

// Each redirect hop starts a new header block. Its status line resets the status and Location, a
// Location line is kept, and the empty line ends the block.
void CurlTransfer::NoteHeader(void* curl, const char* line, std::size_t size) {
  std::string_view header(line, size);
  while (!header.empty() && (header.back() == '\n' || header.back() == '\r'))
    header.remove_suffix(1);
  if (header.starts_with("HTTP/")) {
    // "HTTP/1.1 302 Found" or "HTTP/2 302": a new response begins.
    const std::size_t space = header.find(' ');
    // "HTTP/2 302" has its space at 6, and atoi("302") gives 302. atoi stops before a reason
    // phrase, and a line without a space gives 0.
    m_httpStatus = space == std::string_view::npos
                       ? 0
                       : std::atoi(std::string(header.substr(space + 1)).c_str());
    m_location.clear();
    return;
  }
  constexpr std::string_view kLocation = "location:";
  // The line must be longer than the prefix, so a bare "location:" with nothing after it is
  // ignored.
  if (header.size() > kLocation.size() &&
      ::strncasecmp(header.data(), kLocation.data(), kLocation.size()) == 0) {
    header.remove_prefix(kLocation.size());
    while (!header.empty() && (header.front() == ' ' || header.front() == '\t'))
      header.remove_prefix(1);
    m_location = header;
    return;
  }
  // Only the empty line that closes a 3xx block with a Location goes on. A 200 block, or a 304
  // without a Location, returns here.
  if (!header.empty() || m_httpStatus < 300 || m_httpStatus >= 400 || m_location.empty()) return;
  // The end of a redirect's headers: report where it leads, resolved against the
  // URL that answered, since a Location may be relative.
  std::string target = m_location;
  char* current = nullptr;
  CurlUrlPtr resolver(::curl_url());
  // If any step fails, the unresolved Location text is reported as the target.
  if (resolver &&
      ::curl_easy_getinfo(static_cast<CURL*>(curl), CURLINFO_EFFECTIVE_URL, &current) == CURLE_OK &&
      current && ::curl_url_set(resolver.get(), CURLUPART_URL, current, 0) == CURLUE_OK &&
      ::curl_url_set(resolver.get(), CURLUPART_URL, m_location.c_str(), 0) == CURLUE_OK) {
    char* resolved = nullptr;
    if (::curl_url_get(resolver.get(), CURLUPART_URL, &resolved, 0) == CURLUE_OK)
      target = CurlStringPtr(resolved).get();
  }
  m_location.clear();
  // Lets Run blame a refused scheme on the redirect rather than on the caller's URL.
  m_redirected = true;
  Report(BINDSTATUS_REDIRECTING, 0, target);
}

// Checks and parses the URL, sets the options, reports the host, and performs the transfer. It
// then decides the result: an abort wins over a write error, which wins over libcurl's code.
// m_curl is valid only while perform runs.
Outcome CurlTransfer::Run(int fd, const std::string& cacheName) {
  std::string reason;
  if (!CurlReady(reason)) return {E_FAIL, reason};
  std::string scheme, host;
  if (!ParseServedUrl(m_url, scheme, host))
    return {INET_E_INVALID_URL, "The URL is not valid: " + m_url};
  CurlEasyPtr curl(::curl_easy_init());
  if (!curl) return {E_OUTOFMEMORY, "Cannot start a libcurl transfer"};
  m_fd = fd;
  m_cacheName = cacheName;
  m_curl = curl.get();

  // libcurl writes into this buffer during perform. It lives on Run's stack, and the handle it was
  // given to is freed before Run returns.
  char errorText[CURL_ERROR_SIZE] = "";
  CURL* h = curl.get();
  // Limits the first URL to the schemes ParseServedUrl accepted.
  std::string protocols = "http,https,ftp,file";
  if (g_hasLdap) protocols += ",ldap";
  ::curl_easy_setopt(h, CURLOPT_URL, m_url.c_str());
  ::curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols.c_str());
  // A server must not send us to a local file or a directory query.
  ::curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
  ::curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  ::curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Without it libcurl hands an error page over as if it were the file.
  ::curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  // Signals for resolver time-outs are not safe with several transfers on threads.
  ::curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  ::curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  ::curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  ::curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  ::curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  // Larger reads mean fewer writes to the file: with the default 16 KiB a fast local
  // transfer ran behind the curl command (bench/download.sh).
  ::curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kReceiveBuffer);
  ::curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CurlCallbacks::Write);
  ::curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
  ::curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &CurlCallbacks::Header);
  ::curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
  ::curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  ::curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CurlCallbacks::Progress);
  ::curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
  ::curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &CurlCallbacks::OpenSocket);
  ::curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, this);

  std::string where = host;
  if (scheme == "file") {
    char* path = nullptr;
    CurlUrlPtr parsed(::curl_url());
    if (parsed && ::curl_url_set(parsed.get(), CURLUPART_URL, m_url.c_str(), 0) == CURLUE_OK &&
        ::curl_url_get(parsed.get(), CURLUPART_PATH, &path, CURLU_URLDECODE) == CURLUE_OK)
      where = CurlStringPtr(path).get();
  }
  if (!Report(BINDSTATUS_FINDINGRESOURCE, 0, where)) return Aborted();

  const CURLcode code = ::curl_easy_perform(h);
  // Cleared because no callback runs after perform returns. The handle itself stays alive until
  // Run returns.
  m_curl = nullptr;
  if (m_aborted) return Aborted();
  // FileFailure turns EACCES, EPERM and EROFS into E_ACCESSDENIED and anything else into E_FAIL.
  if (m_writeError != 0) return FileFailure(m_writeError, "Cannot write the download of", m_url);
  if (code != CURLE_OK) {
    long status = 0;
    ::curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // A scheme refused after a redirect is the redirect's fault, not the caller's URL's.
    const HRESULT result = code == CURLE_UNSUPPORTED_PROTOCOL && m_redirected
                               ? INET_E_REDIRECT_FAILED
                               : ResultFor(code, status);
    // Prefers libcurl's detailed message when it filled the buffer, else the generic text for the
    // code.
    return {result, errorText[0] ? errorText : ::curl_easy_strerror(code)};
  }
  // An empty body never reached the write function.
  if (!m_dataStarted) {
    m_dataStarted = true;
    if (!BeginData(h)) return Aborted();
  }
  // Sends a last progress report only when the previous one is stale. With 250 bytes reported and
  // 300 received, it reports 300. It is skipped when the counts already match.
  if ((!m_dataReported || m_reportedBytes != m_received) &&
      !Report(BINDSTATUS_DOWNLOADINGDATA, Clamp32(m_received), m_url))
    return Aborted();
  if (!Report(BINDSTATUS_ENDDOWNLOADDATA, Clamp32(m_received), m_url)) return Aborted();
  // A default Outcome means S_OK with an empty text.
  return {};
}

}  // namespace detail
