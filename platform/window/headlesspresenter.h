// SPDX-License-Identifier: Apache-2.0
// A presenter without a display: answers come from a script, every question is recorded.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/tpresenter.h"

class TTransferWindow;

// Boxes with OK alone are answered OK and never take a scripted answer; questions
// take the next scripted box answer. A question with no answer scripted is
// cancelled (SafeAnswer) and reported in Unanswered() and on standard error, so a
// test or an unattended host never hangs on it. File dialogs likewise take the next
// scripted file answer, else they are cancelled and reported.
//
// Modal dialogs are handed to a scripted operator: the next queued action runs with the
// dialog while it is up and acts on it through the user action API (TDialog::Click,
// Type, SelectItem, ...). A dialog the action leaves open, or that finds no action
// queued, is cancelled (as with its close box) and reported, except a transfer window
// (TTransferWindow): with no action queued it runs to its end while the event loop
// turns, and is closed once its transfer ended, or when the host calls
// CancelTransfers (from any thread). Nothing is drawn: sizes
// come from FixedTextMetrics and a 1024 x 768 screen. Help pages are recorded, one
// help window per window type, until CloseAllHelp.
class VESK_PLATFORM_EXPORT HeadlessPresenter final : public TPresenter {
 public:
  using TOperator = std::function<void(TDialog&)>;

  struct DialogRecord {
    unsigned TemplateId;
    std::string Caption;  // the caption while the dialog was up
    int Answer;           // the id it closed with
    bool Scripted;        // an action was queued for it
  };

  struct HelpRecord {
    HWND Owner;
    std::string File;
    std::string WindowType;
    std::string Path;
    std::string Title;
  };

  struct BoxRecord {
    HWND Parent;
    std::string Caption;
    std::string Text;
    UINT Type;
    int Answer;
    bool Scripted;  // the answer came from the script
  };

  struct FileDialogRecord {
    TOpenSaveDialog::TKind Kind;
    std::string Title;
    std::string Filter;
    std::string DefExt;
    std::string Proposed;  // the file name the caller proposed
    int Answer;
    std::string FileName;  // the name answered (IDOK only)
    bool Scripted;
  };

  HeadlessPresenter();
  ~HeadlessPresenter() override;

  // Queue the button that the next question is answered with.
  void AnswerBox(int button);
  // Queue the path the next file dialog chooses, or that it is cancelled.
  void AnswerFileDialog(std::string path);
  void CancelFileDialog();

  std::vector<BoxRecord> Boxes() const;
  std::vector<FileDialogRecord> FileDialogs() const;
  // One line per question, file dialog or dialog that had no scripted answer (or whose
  // operator left it open).
  std::vector<std::string> Unanswered() const;
  // Forgets the records (not the queued answers).
  void ClearRecords();

  // Queue what the operator does with the next modal dialog.
  void OperateDialog(TOperator action);
  // Closes (cancels) the transfer windows running now and any that come later,
  // until AllowTransfers. Any thread.
  void CancelTransfers();
  void AllowTransfers();
  std::vector<DialogRecord> Dialogs() const;
  // Every help page shown, and the help windows open now (by window type).
  std::vector<HelpRecord> HelpShown() const;
  std::vector<std::string> OpenHelpWindows() const;

  int MessageBox(HWND parent, const std::string& text, const std::string& caption,
                 UINT type) override;
  int FileDialog(HWND parent, TOpenSaveDialog::TData& data, TOpenSaveDialog::TKind kind,
                 const std::string& title) override;
  int RunModal(TDialog& dialog) override;
  bool CanShowHelp() const override { return true; }
  HWND ShowHelp(HWND owner, const THelpPage& page) override;
  void CloseAllHelp() override;

 private:
  struct FileAnswer {
    bool Ok;
    std::string Path;
  };
  void Report(std::string line);
  void RunTransfer(TDialog& dialog, TTransferWindow& transfer);

  mutable std::mutex m_lock;
  std::deque<int> m_boxAnswers;
  std::deque<FileAnswer> m_fileAnswers;
  std::vector<BoxRecord> m_boxes;
  std::vector<FileDialogRecord> m_files;
  std::vector<std::string> m_unanswered;
  std::deque<TOperator> m_operators;
  std::vector<DialogRecord> m_dialogs;
  std::vector<HelpRecord> m_help;
  std::map<std::string, std::unique_ptr<TWindow>> m_helpWindows;
  std::atomic<bool> m_cancelTransfers{false};
};
