// SPDX-License-Identifier: Apache-2.0
// The URL download window: set-up, start, the worker's notifications, cancel and outcomes.
#include "quenor/download/veskdownloadfile.h"

#include <algorithm>
#include <cstring>

#include "platform/urlmon/urlmon.h"
#include "platform/winapi/codepage.h"
#include "platform/winapi/systime.h"
#include "platform/window/tcontrol.h"
#include "quenor/base/veskformat.h"
#include "quenor/base/veskmsgs.h"
#include "quenor/download/veskdownloadctrl.h"
#include "quenor/download/veskstatuscallback.h"

namespace {

constexpr int kTextSize = 256;
// Stage c reads catalogue text kStageBase + c; the catalogue has stages 1 to 25.
constexpr int kStageBase = 23104;
constexpr ULONG kLastStage = 25;
constexpr int kReceivedText = 23140;
constexpr int kSpeedText = 23141;
constexpr const char* kUnknown = "???";

}  // namespace

VeskDownloadFile::VeskDownloadFile(TWindow* parent, const char* caption, const char* url, char* fileName,
                                   bool cache, bool hidden)
    : VeskDialog(parent, kTemplate, nullptr, true, TPoint(0, 0)),
      m_ctrl(std::make_unique<VeskDownloadFileCtrl>()),
      m_cancel(new TButton(this, IDCANCEL)),
      m_urlLabel(new TStatic(this, kUrlLabel)),
      m_fileLabel(new TStatic(this, kFileLabel)),
      m_bar(new TGauge(this, kProgressBar)),
      m_statusLabel(new TStatic(this, kStatusLabel)),
      m_receivedLabel(new TStatic(this, kReceivedLabel)),
      m_speedLabel(new TStatic(this, kSpeedLabel)),
      m_cache(cache),
      m_hidden(hidden),
      m_url(url ? url : ""),
      m_fileName(!cache && fileName ? fileName : ""),
      m_cacheBuffer(cache ? fileName : nullptr) {
  if (caption) SetCaption(caption);
  SetResponse(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
    EvClose();
    return 0;
  });
  SetResponse(kDownloadMsgInvalidUrl, [this](WPARAM w, LPARAM l) { return EvInvalidUrl(w, l); });
  SetResponse(kDownloadMsgFail, [this](WPARAM w, LPARAM l) { return EvDownloadFail(w, l); });
  SetResponse(kDownloadMsgExecute, [this](WPARAM w, LPARAM l) { return ExecuteDownload(w, l); });
  SetResponse(kDownloadMsgDone, [this](WPARAM w, LPARAM l) { return EvDownloaded(w, l); });
  SetResponse(kDownloadMsgStatus, [this](WPARAM w, LPARAM l) { return EvDisplayStatus(w, l); });
  SetResponse(kDownloadMsgError, [this](WPARAM w, LPARAM l) { return EvDownloadError(w, l); });
}

VeskDownloadFile::~VeskDownloadFile() {
  // The worker may be sending to this window: it is stopped while everything it
  // could touch still exists.
  m_ctrl->Stop();
}

std::string VeskDownloadFile::Text(int id) {
  char text[kTextSize];
  VeskMsgs(this).LoadStringA(id, text, kTextSize);
  return text;
}

void VeskDownloadFile::SetStatus(const std::string& text) { m_statusLabel->SetText(text.c_str()); }

void VeskDownloadFile::SetOutcome(int result) {
  Result = result;
  Elapsed = 0;
  TotalBytes = 0;
  Speed = 0;
}

void VeskDownloadFile::Close() { VeskDialog::CmOk(); }

void VeskDownloadFile::Over() {
  m_over = true;
  m_cancel->SetCaption(Text(kCloseCaption).c_str());
  m_cancel->EnableWindow(true);
}

void VeskDownloadFile::SetupWindow() {
  VeskDialog::SetupWindow();
  m_urlLabel->SetText(m_url.c_str());
  m_fileLabel->SetText("");
  m_bar->SetRange(0, 100);
  m_bar->SetLed(4, 80);
  m_bar->SetStep(8);
  m_statusLabel->Clear();
  m_receivedLabel->Clear();
  m_speedLabel->Clear();
  m_over = false;
  m_cancel->EnableWindow(true);
  if (!m_cache) m_fileLabel->SetText(m_fileName.c_str());
  if (m_hidden) {
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOACTIVATE);
    ShowWindow(SW_HIDE);
  }
  // The transfer starts once the modal loop runs.
  PostMessage(kDownloadMsgExecute);
}

LRESULT VeskDownloadFile::ExecuteDownload(WPARAM, LPARAM) {
  if (!IsCreated()) return 0;
  if (m_ctrl->HasWorker()) {
    // A second start request cancels the running transfer.
    m_ctrl->SignalCancel();
    return 0;
  }
  if (!detail::IsDownloadUrlValid(m_url.c_str())) return EvInvalidUrl(0, 0);
  Elapsed = GetTickCount();
  m_completed = false;
  m_ctrl->Run(this, m_url.c_str(), m_fileName.c_str(), m_cache);
  // Only a started transfer can be cancelled: a refusal has disabled Cancel already.
  if (m_ctrl->HasWorker()) m_cancel->EnableWindow(true);
  return 0;
}

LRESULT VeskDownloadFile::EvDisplayStatus(WPARAM, LPARAM lParam) {
  if (!lParam) {
    SetOutcome(kCancelled);
    SetStatus(Text(kCancelled));
    Over();
    return 0;
  }
  const auto& record = *reinterpret_cast<const VeskDownloadProgress*>(lParam);
  const ULONG code = record.StatusCode;
  std::string line = (code >= 1 && code <= kLastStage) ? Text(kStageBase + static_cast<int>(code)) : kUnknown;
  line += "  ";
  if (record.StatusText) {
    // The service widened each Windows-1252 byte to one character; this undoes it.
    std::string text;
    if (!WideToCp1252(record.StatusText, text)) {
      line += kUnknown;
    } else if (code != BINDSTATUS_CACHEFILENAMEAVAILABLE) {
      line += text;
    } else if (m_cache) {
      line += text;
      if (m_cacheBuffer) {
        const std::size_t n = std::min(text.size(), static_cast<std::size_t>(kNameSize - 1));
        std::memcpy(m_cacheBuffer, text.data(), n);
        m_cacheBuffer[n] = '\0';
      }
      m_fileLabel->SetText(text.c_str());
    } else {
      line += m_fileName;
    }
  }
  SetStatus(line);
  m_received = record.Progress;
  if (record.Total != 0) m_total = record.Total;
  if (code == BINDSTATUS_BEGINDOWNLOADDATA) TotalBytes = record.Total;
  if (record.Total != 0) {
    m_receivedLabel->SetText(FormatCatalogueText(Text(kReceivedText).c_str(),
                                                 static_cast<unsigned long>(record.Progress),
                                                 static_cast<unsigned long>(record.Total))
                                 .c_str());
    // In 64 bits: progress times 100 passes 32 bits from 43 MB on.
    m_bar->SetValue(static_cast<int>(static_cast<unsigned long long>(record.Progress) * 100ULL / record.Total));
    const DWORD spent = GetTickCount() - Elapsed;
    Speed = spent == 0 ? kInstantSpeed : static_cast<float>(record.Progress) / static_cast<float>(spent);
    m_speedLabel->SetText(FormatCatalogueText(Text(kSpeedText).c_str(), static_cast<double>(Speed)).c_str());
  }
  return 0;
}

LRESULT VeskDownloadFile::EvDownloaded(WPARAM, LPARAM job) {
  // A stale message of an earlier transfer, or one reaching a closed window, is not ours.
  if (!IsCreated() || reinterpret_cast<VeskDownloadJob*>(job) != m_ctrl->GetJob()) return 0;
  Elapsed = GetTickCount() - Elapsed;
  m_completed = true;
  Speed = Elapsed > 0 ? static_cast<float>(TotalBytes) / static_cast<float>(Elapsed) : kInstantSpeed;
  Over();
  // The worker posted this as its last word: it ends at once.
  m_ctrl->Stop();
  Close();
  return 0;
}

LRESULT VeskDownloadFile::EvDownloadError(WPARAM, LPARAM job) {
  if (!IsCreated() || reinterpret_cast<VeskDownloadJob*>(job) != m_ctrl->GetJob()) return 0;
  m_failure = m_ctrl->GetJob()->FailureText;
  m_ctrl->Stop();
  SetOutcome(kFailed);
  SetStatus(GetResultText());
  Over();
  // A hidden window has no button for anybody to press.
  if (m_hidden) Close();
  return 0;
}

LRESULT VeskDownloadFile::EvInvalidUrl(WPARAM, LPARAM) {
  SetOutcome(kInvalidUrl);
  if (m_hidden) {
    Close();
    return 0;
  }
  SetStatus(Text(kInvalidUrl));
  Over();
  return 0;
}

LRESULT VeskDownloadFile::EvDownloadFail(WPARAM, LPARAM) {
  SetOutcome(kNoWorker);
  Over();
  if (m_hidden) {
    Close();
    return 0;
  }
  SetStatus(Text(kNoWorker));
  return 0;
}

void VeskDownloadFile::CmCancel() {
  // Once the transfer is over the button is "Close": the same as the close box.
  if (m_over) {
    EvClose();
    return;
  }
  if (m_ctrl->HasWorker()) m_ctrl->SignalCancel();
}

void VeskDownloadFile::EvClose() {
  if (m_ctrl->HasWorker()) m_ctrl->SignalCancel();
  // The reason of a failed transfer is what the caller needs, not a cancel.
  if (Result != kFailed) SetOutcome(kCancelled);
  VeskDialog::CmCancel();
}

TTransferStatus VeskDownloadFile::GetTransferStatus() {
  TTransferStatus status;
  status.What = m_url;
  status.Stage = m_statusLabel->GetCaption();
  status.Received = m_received;
  status.Total = m_total;
  // Elapsed holds the start's tick count while the transfer runs, the time taken after.
  const DWORD spent = m_completed ? Elapsed : GetTickCount() - Elapsed;
  if (Result == 0 && m_received > 0 && spent > 0) {
    status.BytesPerSecond = static_cast<double>(m_received) * 1000.0 / static_cast<double>(spent);
  }
  status.Ended = Result != 0;
  status.Outcome = GetResultText();
  return status;
}

std::string VeskDownloadFile::GetResultText() {
  if (Result == 0) return {};
  std::string text = Text(Result);
  if (Result == kFailed && !m_failure.empty()) text += "  " + m_failure;
  return text;
}
