// SPDX-License-Identifier: Apache-2.0
// The download worker's status callback.
#include "quenor/download/veskstatuscallback.h"

#include "quenor/download/veskdownloadctrl.h"

VeskStatusCallback::VeskStatusCallback(VeskDownloadJob& job) : m_job(job) {}

// Only IUnknown and IBindStatusCallback are answered; AddRef comes before the pointer is handed
// out so the caller's later Release balances it, and any other interface clears the out pointer.
HRESULT VeskStatusCallback::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IBindStatusCallback) {
    AddRef();
    *object = this;
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG VeskStatusCallback::AddRef() { return ++m_refs; }

// Never deletes the object: the count only goes down, and GetRefCount lets the owner check what is
// left.
ULONG VeskStatusCallback::Release() { return --m_refs; }

HRESULT VeskStatusCallback::GetPriority(LONG*) { return E_NOTIMPL; }

HRESULT VeskStatusCallback::OnStartBinding(DWORD, IBinding*) { return S_OK; }

HRESULT VeskStatusCallback::OnLowResource(DWORD) { return S_OK; }

HRESULT VeskStatusCallback::OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode,
                                       LPCWSTR statusText) {
  VeskDownloadProgress record{progress, progressMax, statusCode, statusText};
  // A false Send ends the transfer at once; otherwise the cancel flag is read only after the
  // window has shown this stage.
  if (!m_job.Send(kDownloadMsgStatus, reinterpret_cast<LPARAM>(&record))) return E_ABORT;
  if (m_job.Cancel.load()) {
    // The answer to this notice without a record is not checked, as the transfer is aborted either
    // way.
    m_job.Send(kDownloadMsgStatus, 0);
    return E_ABORT;
  }
  return S_OK;
}

HRESULT VeskStatusCallback::OnStopBinding(HRESULT, LPCWSTR) { return S_OK; }

HRESULT VeskStatusCallback::GetBindInfo(DWORD*, BINDINFO*) { return S_OK; }

HRESULT VeskStatusCallback::OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) { return S_OK; }

HRESULT VeskStatusCallback::OnObjectAvailable(REFIID, IUnknown*) { return S_OK; }
