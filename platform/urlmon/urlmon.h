// SPDX-License-Identifier: Apache-2.0
// The platform's URL download service: URL check, download to a file or to the cache.
#pragma once

#include <string>

#include "platform/export.h"
#include "platform/winapi/objbase.h"

// Download failures. Local file failures answer E_FAIL or E_ACCESSDENIED, an
// abort answers E_ABORT; URLDownloadErrorText() tells the reason in words.
constexpr HRESULT INET_E_INVALID_URL = static_cast<HRESULT>(0x800C0002);
constexpr HRESULT INET_E_CANNOT_CONNECT = static_cast<HRESULT>(0x800C0004);
constexpr HRESULT INET_E_RESOURCE_NOT_FOUND = static_cast<HRESULT>(0x800C0005);
constexpr HRESULT INET_E_OBJECT_NOT_FOUND = static_cast<HRESULT>(0x800C0006);
constexpr HRESULT INET_E_DATA_NOT_AVAILABLE = static_cast<HRESULT>(0x800C0007);
constexpr HRESULT INET_E_DOWNLOAD_FAILURE = static_cast<HRESULT>(0x800C0008);
constexpr HRESULT INET_E_AUTHENTICATION_REQUIRED = static_cast<HRESULT>(0x800C0009);
constexpr HRESULT INET_E_CONNECTION_TIMEOUT = static_cast<HRESULT>(0x800C000B);
constexpr HRESULT INET_E_UNKNOWN_PROTOCOL = static_cast<HRESULT>(0x800C000D);
constexpr HRESULT INET_E_SECURITY_PROBLEM = static_cast<HRESULT>(0x800C000E);
constexpr HRESULT INET_E_REDIRECT_FAILED = static_cast<HRESULT>(0x800C0014);

// Binding-status codes passed to OnProgress, in the platform's published order.
// The downloads here report FINDINGRESOURCE, CONNECTING, REDIRECTING,
// BEGINDOWNLOADDATA, DOWNLOADINGDATA, ENDDOWNLOADDATA and CACHEFILENAMEAVAILABLE.
enum BINDSTATUS : ULONG {
  BINDSTATUS_FINDINGRESOURCE = 1,
  BINDSTATUS_CONNECTING = 2,
  BINDSTATUS_REDIRECTING = 3,
  BINDSTATUS_BEGINDOWNLOADDATA = 4,
  BINDSTATUS_DOWNLOADINGDATA = 5,
  BINDSTATUS_ENDDOWNLOADDATA = 6,
  BINDSTATUS_BEGINDOWNLOADCOMPONENTS = 7,
  BINDSTATUS_INSTALLINGCOMPONENTS = 8,
  BINDSTATUS_ENDDOWNLOADCOMPONENTS = 9,
  BINDSTATUS_USINGCACHEDCOPY = 10,
  BINDSTATUS_SENDINGREQUEST = 11,
  BINDSTATUS_CLASSIDAVAILABLE = 12,
  BINDSTATUS_MIMETYPEAVAILABLE = 13,
  BINDSTATUS_CACHEFILENAMEAVAILABLE = 14,
};

// {79EAC9C1-BAF9-11CE-828C-00AA004BA90B}
inline constexpr IID IID_IBindStatusCallback = {
    0x79EAC9C1, 0xBAF9, 0x11CE, {0x82, 0x8C, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};

// What the caller may ask of a binding; the downloads here read nothing from it.
struct BINDINFO {
  ULONG cbSize = sizeof(BINDINFO);
  LPWSTR szExtraInfo = nullptr;
  DWORD grfBindInfoF = 0;
  DWORD dwBindVerb = 0;
};

// Opaque here: the downloads pass no binding object (a caller aborts by answering
// E_ABORT from OnProgress) and deliver no data through OnDataAvailable.
class IBinding;
struct FORMATETC;
struct STGMEDIUM;

// The caller's view of one download, called on the downloading thread.
// The downloads call, in order: AddRef, GetBindInfo, OnStartBinding (a failure
// answer ends the download with E_ABORT), OnProgress for each stage,
// OnStopBinding with the result, Release.
class IBindStatusCallback : public IUnknown {
 public:
  virtual HRESULT GetPriority(LONG* priority) = 0;
  virtual HRESULT OnStartBinding(DWORD reserved, IBinding* binding) = 0;
  virtual HRESULT OnLowResource(DWORD reserved) = 0;
  // One stage of the transfer: bytes so far, the announced total (0 when none was
  // announced) and a text (host, address, URL or cache file name; may be null).
  // Answering E_ABORT ends the transfer with E_ABORT; other answers are ignored.
  virtual HRESULT OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode,
                             LPCWSTR statusText) = 0;
  // The final result and, on failure, the reason in words (null on success).
  virtual HRESULT OnStopBinding(HRESULT result, LPCWSTR error) = 0;
  virtual HRESULT GetBindInfo(DWORD* bindFlags, BINDINFO* bindInfo) = 0;
  virtual HRESULT OnDataAvailable(DWORD bscfFlags, DWORD size, FORMATETC* format,
                                  STGMEDIUM* medium) = 0;
  virtual HRESULT OnObjectAvailable(REFIID iid, IUnknown* object) = 0;

 protected:
  ~IBindStatusCallback() = default;
};
using LPBINDSTATUSCALLBACK = IBindStatusCallback*;

// Bind context: accepted for the callers' sake, never used.
class IBindCtx;
using LPBC = IBindCtx*;

// S_OK when url is an absolute URL of a scheme the downloads serve (http, https,
// ftp, file, and ldap when libcurl offers it), S_FALSE when it is not, E_INVALIDARG
// for a null url. Purely syntactic: nothing is looked up.
VESK_PLATFORM_EXPORT HRESULT IsValidURL(LPBC bindContext, LPCWSTR url, DWORD reserved);

// Downloads url (Windows-1252 bytes) into fileName, blocking the calling thread.
// The bytes go to a temporary file beside fileName, renamed over it only when the
// transfer is complete: a failed or aborted transfer leaves no partial file and
// any earlier file of that name intact. 404 and other HTTP errors are failures.
// caller and reserved are ignored; callback may be null. S_OK on success, else
// the failure (see URLDownloadErrorText). Safe to call on several threads at once.
VESK_PLATFORM_EXPORT HRESULT URLDownloadToFileA(LPUNKNOWN caller, LPCSTR url, LPCSTR fileName,
                                                DWORD reserved, LPBINDSTATUSCALLBACK callback);

// Like URLDownloadToFileA, into the cache folder ($XDG_CACHE_HOME/vesk, else
// ~/.cache/vesk); the same URL always lands in the same cache file, replacing the
// previous copy. fileName (capacity size characters) receives the cache file's
// name; the name is also reported at stage 14 before the data. A buffer too small
// for the name answers E_OUTOFMEMORY before anything is fetched.
VESK_PLATFORM_EXPORT HRESULT URLDownloadToCacheFileA(LPUNKNOWN caller, LPCSTR url, LPSTR fileName,
                                                     DWORD size, DWORD reserved,
                                                     LPBINDSTATUSCALLBACK callback);

// Why the calling thread's last download failed (libcurl's text, or a file
// error's), empty when it succeeded.
VESK_PLATFORM_EXPORT std::string URLDownloadErrorText();
