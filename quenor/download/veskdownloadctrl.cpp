// SPDX-License-Identifier: Apache-2.0
// The download worker thread, its shared job and the controller that starts and stops it.
#include "quenor/download/veskdownloadctrl.h"

#include <chrono>
#include <system_error>

#include "platform/winapi/codepage.h"
#include "platform/window/twindow.h"
#include "quenor/download/veskstatuscallback.h"

namespace {

// How long the window thread sleeps between looks at a stopping worker; the
// worker's sends are answered between the looks.
constexpr int kStopSliceMs = 5;

void RunWorker(std::shared_ptr<VeskDownloadJob> job) {
  HRESULT result = S_OK;
  {
    VeskStatusCallback callback(*job);
    result = job->Cache ? URLDownloadToCacheFileA(nullptr, job->Url.c_str(), job->CacheName,
                                                  VeskDownloadJob::kNameSize, 0, &callback)
                        : URLDownloadToFileA(nullptr, job->Url.c_str(), job->Target.c_str(), 0, &callback);
  }
  if (SUCCEEDED(result)) {
    job->Post(kDownloadMsgDone, reinterpret_cast<LPARAM>(job.get()));
  } else if (!(result == E_ABORT && job->Cancel.load())) {
    // The reason is the download service's, kept per thread: read it here.
    job->Outcome = result;
    job->FailureText = URLDownloadErrorText();
    job->Post(kDownloadMsgError, reinterpret_cast<LPARAM>(job.get()));
  }
  job->MarkEnded();
}

}  // namespace

VeskDownloadJob::VeskDownloadJob(HWND window, std::string url, std::string target, bool cache)
    : Window(window), Cache(cache), Url(std::move(url)), Target(cache ? std::string() : std::move(target)) {}

bool VeskDownloadJob::Send(UINT message, LPARAM lParam) {
  std::lock_guard guard(m_talkLock);
  if (m_abandoned) return false;
  SendMessage(Window, message, 0, lParam);
  return true;
}

bool VeskDownloadJob::Post(UINT message, LPARAM lParam) {
  std::lock_guard guard(m_talkLock);
  if (m_abandoned) return false;
  return PostMessage(Window, message, 0, lParam) != FALSE;
}

bool VeskDownloadJob::TryAbandon() {
  std::unique_lock guard(m_talkLock, std::try_to_lock);
  if (!guard.owns_lock()) return false;
  m_abandoned = true;
  return true;
}

void VeskDownloadJob::MarkEnded() {
  {
    std::lock_guard guard(m_endLock);
    m_ended = true;
  }
  m_endSignal.notify_all();
}

bool VeskDownloadJob::WaitEnded(int ms) {
  std::unique_lock guard(m_endLock);
  return m_endSignal.wait_for(guard, std::chrono::milliseconds(ms), [this] { return m_ended; });
}

VeskDownloadFileCtrl::VeskDownloadFileCtrl() = default;

VeskDownloadFileCtrl::~VeskDownloadFileCtrl() { Stop(); }

void VeskDownloadFileCtrl::Run(TWindow* window, const char* url, const char* fileName, bool cache) {
  Stop();
  m_window = window;
  if (!window) return;
  if (!detail::IsDownloadUrlValid(url)) {
    window->SendMessage(kDownloadMsgInvalidUrl);
    return;
  }
  // A fresh job for every transfer: its cancel signal starts clear, and a worker
  // given up earlier keeps its own job.
  m_job = std::make_shared<VeskDownloadJob>(window->GetHandle(), url, fileName ? fileName : "", cache);
  try {
    m_worker = std::thread(RunWorker, m_job);
    m_threadId = m_worker.get_id();
  } catch (const std::system_error&) {
    m_job.reset();
    window->SendMessage(kDownloadMsgFail);
  }
}

void VeskDownloadFileCtrl::SignalCancel() {
  if (m_job && HasWorker()) m_job->Cancel = true;
}

void VeskDownloadFileCtrl::Stop() {
  if (m_worker.joinable()) {
    // Nobody waits for this transfer's result any more: the worker ends at its next
    // stage, and its sends are answered meanwhile so it never blocks on us.
    m_job->Cancel = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopTimeout);
    for (;;) {
      if (m_window) m_window->HandleSentMessages();
      if (m_job->WaitEnded(kStopSliceMs)) {
        m_worker.join();
        break;
      }
      if (std::chrono::steady_clock::now() >= deadline && m_job->TryAbandon()) {
        // A thread cannot be killed safely: it is left to end by itself, holding
        // its share of the job, and never talks to the window again.
        m_worker.detach();
        break;
      }
    }
  }
  m_job.reset();
  m_threadId = {};
}

bool detail::IsDownloadUrlValid(const char* url) {
  if (!url || !*url) return false;
  const std::wstring wide = Cp1252ToWide(url);
  return IsValidURL(nullptr, wide.c_str(), 0) == S_OK;
}
