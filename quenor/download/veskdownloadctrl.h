// SPDX-License-Identifier: Apache-2.0
// The download window's worker: the job it shares with its window, and the controller that runs it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/urlmon/urlmon.h"
#include "quenor/export.h"

class TWindow;

// The download window's own messages, with what lParam carries.
constexpr UINT kDownloadMsgInvalidUrl = 0x1940;  // controller: the URL was refused
constexpr UINT kDownloadMsgFail = 0x1941;        // controller: no worker thread could be made
constexpr UINT kDownloadMsgExecute = 0x1942;     // the window to itself: start
constexpr UINT kDownloadMsgDone = 0x1943;        // worker, posted: success (the job)
constexpr UINT kDownloadMsgStatus = 0x1944;      // callback, sent: a stage (VeskDownloadProgress*),
                                                 // or null when the cancel was seen
constexpr UINT kDownloadMsgError = 0x1945;       // worker, posted: failure (the job)

// What one transfer's worker and its window share.
//
// The window's thread writes the request before the worker starts and reads the
// outcome only after the worker posted it. The worker talks to the window (sends
// and posts) only while it holds TalkLock and the window has not given it up;
// the window gives a worker up only by taking TalkLock without waiting, so it is
// never destroyed in the middle of a send and never waits on the worker's lock.
class QUENOR_EXPORT VeskDownloadJob final {
 public:
  // The capacity of the cache file name buffer, with its terminator.
  static constexpr DWORD kNameSize = 260;

  VeskDownloadJob(HWND window, std::string url, std::string target, bool cache);
  VeskDownloadJob(const VeskDownloadJob&) = delete;
  VeskDownloadJob& operator=(const VeskDownloadJob&) = delete;

  // The request.
  const HWND Window;
  const bool Cache;
  const std::string Url;
  // File mode: the file to write, whatever its length (a name cut short would be
  // another file's).
  const std::string Target;
  // Cache mode: receives the cache file's name.
  char CacheName[kNameSize] = {};

  // The outcome of a failed transfer, set by the worker before it posts it.
  HRESULT Outcome = S_OK;
  std::string FailureText;

  // This job's own cancel signal: set by its window, looked at by its worker after
  // every stage. No other window's cancel ever reaches it.
  std::atomic<bool> Cancel{false};

  // Sends message (with lParam) to the window and answers true, or answers false
  // without sending when the window gave the worker up. Worker thread only.
  bool Send(UINT message, LPARAM lParam);
  bool Post(UINT message, LPARAM lParam);
  // Window thread: gives the worker up unless it is talking to the window right
  // now; answers whether it was given up.
  bool TryAbandon();

  // Worker thread: marks the worker as ended (its last act).
  void MarkEnded();
  // Window thread: waits at most ms milliseconds for the worker's end.
  bool WaitEnded(int ms);

 private:
  std::mutex m_talkLock;
  bool m_abandoned = false;  // guarded by m_talkLock
  std::mutex m_endLock;
  std::condition_variable m_endSignal;
  bool m_ended = false;  // guarded by m_endLock
};

// Runs one transfer at a time on a worker thread for its window, which it tells
// how things went through the messages above: the refused URL and the missing
// worker are sent at once, the stages come through VeskStatusCallback, success and
// failure are posted by the worker at its end. A transfer aborted by its own
// cancel signal posts nothing: the cancel was acknowledged at its last stage.
class QUENOR_EXPORT VeskDownloadFileCtrl final {
 public:
  // How long Stop waits for a worker to end before giving it up.
  static constexpr int kStopTimeout = 2000;

  VeskDownloadFileCtrl();
  // Stops the worker.
  ~VeskDownloadFileCtrl();
  VeskDownloadFileCtrl(const VeskDownloadFileCtrl&) = delete;
  VeskDownloadFileCtrl& operator=(const VeskDownloadFileCtrl&) = delete;

  // Stops any earlier worker, then starts one downloading url (Windows-1252) into
  // fileName or, in cache mode, into the cache. window (not owned) must outlive the
  // controller or call Stop before it goes; it is told as described above.
  void Run(TWindow* window, const char* url, const char* fileName, bool cache);
  // Asks the worker, if any, to end. Never waits.
  void SignalCancel();
  // Signals cancel and waits up to kStopTimeout for the worker to end, answering the
  // messages it is sending to the window meanwhile. A worker that has not ended
  // then is given up: it talks to the window no more and aborts at its next stage.
  // Afterwards there is no worker and no job.
  void Stop();

  bool HasWorker() const { return m_worker.joinable(); }
  // The running job (null without one); a message's job is current only when equal.
  VeskDownloadJob* GetJob() const { return m_job.get(); }
  std::thread::id GetThreadId() const { return m_threadId; }

 private:
  TWindow* m_window = nullptr;
  std::shared_ptr<VeskDownloadJob> m_job;  // shared with the worker thread
  std::thread m_worker;
  std::thread::id m_threadId;
};

namespace detail {

// Whether a URL (Windows-1252) may be handed to the download service: not empty,
// and valid by the service's own check.
QUENOR_EXPORT bool IsDownloadUrlValid(const char* url);

}  // namespace detail
