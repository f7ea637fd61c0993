// SPDX-License-Identifier: Apache-2.0
// The URL download window: one URL fetched into a file or the download cache, with progress and cancel.
#pragma once

#include <memory>
#include <string>

#include "platform/winapi/winapi.h"
#include "platform/window/ttransferwindow.h"
#include "quenor/export.h"
#include "quenor/ui/veskdialog.h"

class TButton;
class TGauge;
class TStatic;
class VeskDownloadFileCtrl;

// A modal window (Execute) that downloads one URL on a worker thread as soon as it
// runs, showing the URL, the target file, a percentage bar, the stage, the bytes
// received and the speed, with a Cancel button. When it has closed, the caller reads
// Result and, when that is 0, the file is in place and TotalBytes, Elapsed and Speed
// describe the transfer. The window is centred on the screen.
//
// Outcomes: 0 completed (the window closes by itself); kInvalidUrl (the URL was
// refused; nothing was started); kNoWorker (no worker thread could be made);
// kFailed (the transfer failed after it started: the status line gives the
// reason); kCancelled (Cancel acknowledged by the worker, or the close box). Once
// the transfer is over (refused, failed or cancelled) the one button reads "Close",
// stays enabled and closes the window as the close box does; a hidden window closes
// by itself.
// Each window has its own cancel signal: a Cancel never reaches another window's
// transfer. Presenters without widgets follow it as a transfer window.
class QUENOR_EXPORT VeskDownloadFile : public VeskDialog, public TTransferWindow {
 public:
  static constexpr int kTemplate = 23100;
  static constexpr int kUrlLabel = 23150;
  static constexpr int kFileLabel = 23151;
  static constexpr int kProgressBar = 23152;
  static constexpr int kStatusLabel = 23153;
  static constexpr int kReceivedLabel = 23154;
  static constexpr int kSpeedLabel = 23155;

  static constexpr int kInvalidUrl = 23101;
  static constexpr int kNoWorker = 23102;
  static constexpr int kFailed = 23103;
  static constexpr int kCancelled = 23142;
  static constexpr int kCloseCaption = 23280;
  // The speed shown when no time has passed.
  static constexpr float kInstantSpeed = 9999.99f;
  // The capacity the caller's buffer must have in cache mode.
  static constexpr int kNameSize = 260;

  // url is copied (null counts as empty, which is refused). In file mode fileName is
  // copied; in cache mode it is the caller's buffer of kNameSize characters, kept and
  // filled with the cache file's name as soon as the transfer knows it. caption
  // (copied; null keeps "File Download") is the title. A hidden window is never shown.
  VeskDownloadFile(TWindow* parent, const char* caption, const char* url, char* fileName, bool cache,
                   bool hidden);
  // Stops the worker first (see VeskDownloadFileCtrl::Stop).
  ~VeskDownloadFile() override;

  const char* GetClassNameA() const override { return "VeskDownloadFile"; }

  // Closes the window as if OK were pressed.
  void Close();

  void SetupWindow() override;
  // While the transfer runs: asks the worker to end; the window stays open and
  // shows "Cancelled." once the worker has seen it. Once it is over: EvClose.
  void CmCancel() override;
  // The close box: cancels a running transfer and closes as cancelled (a failed
  // transfer keeps its outcome).
  void EvClose();
  // Whether the transfer is over (refused, failed or cancelled) and the button closes.
  bool IsOver() const { return m_over; }

  // The window's message handlers.
  LRESULT ExecuteDownload(WPARAM, LPARAM);
  LRESULT EvDisplayStatus(WPARAM, LPARAM progress);
  LRESULT EvDownloaded(WPARAM, LPARAM job);
  LRESULT EvDownloadError(WPARAM, LPARAM job);
  LRESULT EvInvalidUrl(WPARAM, LPARAM);
  LRESULT EvDownloadFail(WPARAM, LPARAM);

  // The URL, the stage, the bytes so far and the speed; ended once Result is set.
  TTransferStatus GetTransferStatus() override;

  // The catalogue text of Result, followed for a failed transfer by two blanks and
  // the reason; empty when Result is 0.
  std::string GetResultText();

  // Read by the caller once the window has closed.
  int Result = 0;
  // The total announced when the data began; 0 when none was.
  DWORD TotalBytes = 0;
  // While running: the tick count at the start; after success: milliseconds taken.
  DWORD Elapsed = 0;
  // Bytes per millisecond (shown as Kb/sec, 1 Kb = 1000 bytes).
  float Speed = 0;

 private:
  void SetOutcome(int result);
  std::string Text(int id);
  void SetStatus(const std::string& text);
  // The transfer is over: the one button becomes an enabled "Close".
  void Over();

  std::unique_ptr<VeskDownloadFileCtrl> m_ctrl;
  TButton* m_cancel;  // the controls are children of the window, deleted with it
  TStatic* m_urlLabel;
  TStatic* m_fileLabel;
  TGauge* m_bar;
  TStatic* m_statusLabel;
  TStatic* m_receivedLabel;
  TStatic* m_speedLabel;
  bool m_cache;
  bool m_hidden;
  std::string m_url;
  std::string m_fileName;     // file mode: the copy
  char* m_cacheBuffer;        // cache mode: the caller's buffer (not owned)
  std::string m_failure;      // the reason of a failed transfer
  unsigned long long m_received = 0;  // bytes so far, as the last stage told
  unsigned long long m_total = 0;     // the last total announced
  bool m_completed = false;           // Elapsed holds the time taken
  bool m_over = false;
};
