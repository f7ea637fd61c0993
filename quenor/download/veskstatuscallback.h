// SPDX-License-Identifier: Apache-2.0
// The download worker's status callback: each stage of the transfer handed to the window.
#pragma once

#include "platform/urlmon/urlmon.h"
#include "quenor/export.h"

class VeskDownloadJob;

// One progress notification as the transfer reported it. Built on the worker's
// stack and read by the window while the worker waits for the window's answer, so
// the text needs no copy; the window must not keep the pointer.
struct VeskDownloadProgress {
  ULONG Progress;       // bytes so far
  ULONG Total;          // the announced total, 0 when none was announced
  ULONG StatusCode;     // BINDSTATUS_*
  LPCWSTR StatusText;   // may be null
};

// Lives on the worker's stack for one transfer. Every stage is sent to the job's
// window (message kMsgDisplayStatus of the window, with a VeskDownloadProgress);
// afterwards the job's cancel signal is looked at without waiting: when it is set,
// the window is told that the cancel was seen (the same message with no record) and
// the transfer is aborted. A window that gave the worker up is not sent anything
// any more, and the transfer is aborted at its next stage.
//
// The reference count only counts: the callback belongs to the worker's stack.
class QUENOR_EXPORT VeskStatusCallback final : public IBindStatusCallback {
 public:
  // job (not owned) must outlive the transfer.
  explicit VeskStatusCallback(VeskDownloadJob& job);
  VeskStatusCallback(const VeskStatusCallback&) = delete;
  VeskStatusCallback& operator=(const VeskStatusCallback&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetPriority(LONG* priority) override;
  HRESULT OnStartBinding(DWORD reserved, IBinding* binding) override;
  HRESULT OnLowResource(DWORD reserved) override;
  HRESULT OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText) override;
  HRESULT OnStopBinding(HRESULT result, LPCWSTR error) override;
  HRESULT GetBindInfo(DWORD* bindFlags, BINDINFO* bindInfo) override;
  HRESULT OnDataAvailable(DWORD bscfFlags, DWORD size, FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT OnObjectAvailable(REFIID iid, IUnknown* object) override;

  ULONG GetRefCount() const { return m_refs; }

 private:
  ULONG m_refs = 1;
  VeskDownloadJob& m_job;
};
