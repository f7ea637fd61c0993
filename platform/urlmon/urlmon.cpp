// SPDX-License-Identifier: Apache-2.0
// The platform's URL download service over libcurl: validation, download to a file or to the cache.
#include "platform/urlmon/urlmon.h"

#include <cstring>

#include "platform/urlmon/curltransfer_p.h"
#include "platform/urlmon/downloadtarget_p.h"
#include "platform/urlmon/widetext_p.h"
#include "platform/winapi/codepage.h"

namespace {

thread_local std::string g_errorText;

// Holds the callback for one download: a reference for its duration, the opening
// calls, and the closing report with the result, which it also keeps for the
// thread's error text.
class Binding final {
 public:
  explicit Binding(IBindStatusCallback* callback) : m_callback(callback) {
    if (!m_callback) return;
    m_callback->AddRef();
    DWORD flags = 0;
    BINDINFO info;
    m_callback->GetBindInfo(&flags, &info);
  }
  ~Binding() {
    if (m_callback) m_callback->Release();
  }
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;

  bool Start() { return !m_callback || SUCCEEDED(m_callback->OnStartBinding(0, nullptr)); }

  HRESULT Finish(const detail::Outcome& outcome) {
    g_errorText = outcome.Ok() ? std::string() : outcome.text;
    if (m_callback) {
      const std::wstring text = detail::WidenCp1252(outcome.text);
      m_callback->OnStopBinding(outcome.result, outcome.Ok() ? nullptr : text.c_str());
    }
    return outcome.result;
  }

 private:
  IBindStatusCallback* m_callback;
};

// The URL handed to libcurl: the callers' texts are Windows-1252, URLs on the
// wire are UTF-8.
std::string WireUrl(LPCSTR url) {
  return Cp1252ToUtf8(url);
}

detail::Outcome CheckUrl(LPCSTR url) {
  std::string scheme, host;
  if (!url || !*url || !detail::ParseServedUrl(WireUrl(url), scheme, host))
    return {INET_E_INVALID_URL, std::string("The URL is not valid: ") + (url ? url : "(none)")};
  return {};
}

// Downloads url into target through a temporary file; cacheName, when not empty,
// is announced at stage 14.
detail::Outcome Download(LPCSTR url, const std::string& target, const std::string& cacheName,
                         IBindStatusCallback* callback) {
  detail::PartialFile file(target);
  if (file.Fd() < 0) return file.Failure();
  detail::CurlTransfer transfer(WireUrl(url), callback);
  detail::Outcome outcome = transfer.Run(file.Fd(), cacheName);
  if (!outcome.Ok()) return outcome;
  return file.Commit();
}

const detail::Outcome kNotStarted{E_ABORT, "The download was refused by its status callback"};

}  // namespace

HRESULT IsValidURL(LPBC, LPCWSTR url, DWORD) {
  if (!url) return E_INVALIDARG;
  std::string utf8, scheme, host;
  if (!*url || !detail::WideToUtf8(url, utf8)) return S_FALSE;
  return detail::ParseServedUrl(utf8, scheme, host) ? S_OK : S_FALSE;
}

HRESULT URLDownloadToFileA(LPUNKNOWN, LPCSTR url, LPCSTR fileName, DWORD,
                           LPBINDSTATUSCALLBACK callback) {
  Binding binding(callback);
  if (!binding.Start()) return binding.Finish(kNotStarted);
  detail::Outcome outcome = CheckUrl(url);
  if (outcome.Ok() && (!fileName || !*fileName))
    outcome = {E_INVALIDARG, "No file name was given for the download"};
  if (outcome.Ok()) outcome = Download(url, fileName, {}, callback);
  return binding.Finish(outcome);
}

HRESULT URLDownloadToCacheFileA(LPUNKNOWN, LPCSTR url, LPSTR fileName, DWORD size, DWORD,
                                LPBINDSTATUSCALLBACK callback) {
  Binding binding(callback);
  if (!binding.Start()) return binding.Finish(kNotStarted);
  detail::Outcome outcome = CheckUrl(url);
  std::string cacheName;
  if (outcome.Ok() && !fileName)
    outcome = {E_INVALIDARG, "No buffer was given for the cache file name"};
  if (outcome.Ok()) outcome = detail::CacheFileFor(WireUrl(url), cacheName);
  if (outcome.Ok() && cacheName.size() >= size)
    outcome = {E_OUTOFMEMORY, "The buffer for the cache file name holds " + std::to_string(size) +
                                  " characters; " + cacheName + " needs " +
                                  std::to_string(cacheName.size() + 1)};
  if (outcome.Ok()) outcome = Download(url, cacheName, cacheName, callback);
  if (outcome.Ok()) std::memcpy(fileName, cacheName.c_str(), cacheName.size() + 1);
  return binding.Finish(outcome);
}

std::string URLDownloadErrorText() {
  return g_errorText;
}
