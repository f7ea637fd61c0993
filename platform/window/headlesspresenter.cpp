// SPDX-License-Identifier: Apache-2.0
// The scripted presenter used by tests and by hosts without a display.
#include "platform/window/headlesspresenter.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "platform/winapi/codepage.h"
#include "platform/window/tapplication.h"
#include "platform/window/tdialog.h"
#include "platform/window/ttransferwindow.h"
#include "platform/window/twindow.h"

HeadlessPresenter::HeadlessPresenter() = default;

HeadlessPresenter::~HeadlessPresenter() = default;

// Answers are queued in order; each question box takes the oldest one.
void HeadlessPresenter::AnswerBox(int button) {
  std::lock_guard guard(m_lock);
  m_boxAnswers.push_back(button);
}

// Each file dialog takes the oldest queued file answer, whether it is OK or cancel.
void HeadlessPresenter::AnswerFileDialog(std::string path) {
  std::lock_guard guard(m_lock);
  m_fileAnswers.push_back({true, std::move(path)});
}

void HeadlessPresenter::CancelFileDialog() {
  std::lock_guard guard(m_lock);
  m_fileAnswers.push_back({false, std::string()});
}

// Returns a copy taken under the lock, so callers can read it while other threads keep presenting.
std::vector<HeadlessPresenter::BoxRecord> HeadlessPresenter::Boxes() const {
  std::lock_guard guard(m_lock);
  return m_boxes;
}

std::vector<HeadlessPresenter::FileDialogRecord> HeadlessPresenter::FileDialogs() const {
  std::lock_guard guard(m_lock);
  return m_files;
}

std::vector<std::string> HeadlessPresenter::Unanswered() const {
  std::lock_guard guard(m_lock);
  return m_unanswered;
}

// Clears the records only; queued answers, operators and open help windows stay.
void HeadlessPresenter::ClearRecords() {
  std::lock_guard guard(m_lock);
  m_boxes.clear();
  m_files.clear();
  m_unanswered.clear();
  m_dialogs.clear();
  m_help.clear();
}

// The caller must hold m_lock, as every caller here does, because m_unanswered is written without
// locking; the line is also echoed to standard error in UTF-8.
void HeadlessPresenter::Report(std::string line) {
  std::fprintf(stderr, "headless presenter: %s\n", Cp1252ToUtf8(line).c_str());
  m_unanswered.push_back(std::move(line));
}

int HeadlessPresenter::MessageBox(HWND parent, const std::string& text, const std::string& caption,
                                  UINT type) {
  std::lock_guard guard(m_lock);
  // Boxes that ask nothing answer IDOK and use no queued answer.
  BoxRecord record{parent, caption, text, type, IDOK, false};
  if (IsQuestion(type)) {
    if (!m_boxAnswers.empty()) {
      record.Answer = m_boxAnswers.front();
      record.Scripted = true;
      m_boxAnswers.pop_front();
    } else {
      // With no answer queued, the safe answer is given and reported as unanswered.
      record.Answer = SafeAnswer(type);
      Report("unanswered question cancelled (" + ButtonNames(type) + "): " + caption + ": " + text);
    }
  }
  m_boxes.push_back(record);
  return record.Answer;
}

int HeadlessPresenter::FileDialog(HWND, TOpenSaveDialog::TData& data, TOpenSaveDialog::TKind kind,
                                  const std::string& title) {
  std::lock_guard guard(m_lock);
  // The record keeps the file name as it was before the answer.
  FileDialogRecord record{kind, title, data.Filter, data.DefExt, data.FileName, IDCANCEL, "", false};
  if (!m_fileAnswers.empty()) {
    FileAnswer answer = std::move(m_fileAnswers.front());
    m_fileAnswers.pop_front();
    record.Scripted = true;
    // A scripted cancel leaves data untouched and answers IDCANCEL.
    if (answer.Ok) {
      record.Answer = IDOK;
      record.FileName = answer.Path;
      data.FileName = std::move(answer.Path);
    }
  } else {
    // An empty queue cancels the dialog and reports it.
    Report("unanswered file dialog cancelled: " + title);
  }
  m_files.push_back(record);
  return record.Answer;
}

void HeadlessPresenter::OperateDialog(TOperator action) {
  std::lock_guard guard(m_lock);
  m_operators.push_back(std::move(action));
}

std::vector<HeadlessPresenter::DialogRecord> HeadlessPresenter::Dialogs() const {
  std::lock_guard guard(m_lock);
  return m_dialogs;
}

std::vector<HeadlessPresenter::HelpRecord> HeadlessPresenter::HelpShown() const {
  std::lock_guard guard(m_lock);
  return m_help;
}

std::vector<std::string> HeadlessPresenter::OpenHelpWindows() const {
  std::lock_guard guard(m_lock);
  std::vector<std::string> names;
  for (const auto& [name, window] : m_helpWindows) names.push_back(name);
  return names;
}

int HeadlessPresenter::RunModal(TDialog& dialog) {
  TOperator action;
  {
    std::lock_guard guard(m_lock);
    if (!m_operators.empty()) {
      action = std::move(m_operators.front());
      m_operators.pop_front();
    }
  }
  const std::string caption = dialog.GetCaption();
  // For example, template 101 captioned Find is named: dialog 101 "Find".
  const std::string name = "dialog " + std::to_string(dialog.GetTemplateId()) + " \"" + caption + "\"";
  // The action runs without the lock: it may open boxes and dialogs of its own.
  if (action) {
    action(dialog);
  } else if (auto* transfer = dynamic_cast<TTransferWindow*>(&dialog)) {
    RunTransfer(dialog, *transfer);
  }
  // A dialog still open after its operator, or with nobody to run it, is reported and then closed.
  if (!dialog.IsModalEnded()) {
    {
      std::lock_guard guard(m_lock);
      Report(action ? name + " left open by its operator: cancelled"
                    : "unanswered " + name + " cancelled");
    }
    dialog.Close();
    // A dialog that refuses its close box still must not hang the caller.
    if (!dialog.IsModalEnded()) dialog.Destroy(IDCANCEL);
  }
  std::lock_guard guard(m_lock);
  // The record stores whether an operator ran and the return value the dialog ended with.
  m_dialogs.push_back({dialog.GetTemplateId(), caption, dialog.GetReturnValue(), bool(action)});
  return dialog.GetReturnValue();
}

// RunTransfer reads this on its next pass; while it is set, each transfer window is closed at
// once.
void HeadlessPresenter::CancelTransfers() { m_cancelTransfers = true; }

void HeadlessPresenter::AllowTransfers() { m_cancelTransfers = false; }

void HeadlessPresenter::RunTransfer(TDialog& dialog, TTransferWindow& transfer) {
  TApplication& app = *dialog.GetApplication();
  while (!dialog.IsModalEnded()) {
    app.PumpWaitingMessages();
    if (dialog.IsModalEnded()) break;
    // A transfer that failed leaves its window open to show why; nobody is there to read it.
    if (m_cancelTransfers || transfer.GetTransferStatus().Ended) {
      dialog.Close();
      break;
    }
    // Polls every 2 ms between pumps.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

HWND HeadlessPresenter::ShowHelp(HWND owner, const THelpPage& page) {
  std::lock_guard guard(m_lock);
  m_help.push_back({owner, page.File, page.WindowType, page.Path, page.Title});
  // One window per window type is kept and reused; a later page of the same type only changes its
  // caption.
  auto& window = m_helpWindows[page.WindowType];
  if (!window) window = std::make_unique<TWindow>(nullptr, page.WindowType.c_str());
  window->SetCaption(page.Title.c_str());
  return window->GetHandle();
}

void HeadlessPresenter::CloseAllHelp() {
  // The windows are swapped out under the lock and destroyed when closing goes out of scope, after
  // the lock has been released.
  std::map<std::string, std::unique_ptr<TWindow>> closing;
  {
    std::lock_guard guard(m_lock);
    closing.swap(m_helpWindows);
  }
}
