// A presenter without a display: answers come from a script, every question is recorded.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/tpresenter.h"

// Boxes with OK alone are answered OK and never take a scripted answer; questions
// take the next scripted box answer. A question with no answer scripted is
// cancelled (SafeAnswer) and reported in Unanswered() and on standard error, so a
// test or an unattended host never hangs on it. File dialogs likewise take the next
// scripted file answer, else they are cancelled and reported.
class VESK_PLATFORM_EXPORT HeadlessPresenter final : public TPresenter {
 public:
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

  // Queue the button that the next question is answered with.
  void AnswerBox(int button);
  // Queue the path the next file dialog chooses, or that it is cancelled.
  void AnswerFileDialog(std::string path);
  void CancelFileDialog();

  std::vector<BoxRecord> Boxes() const;
  std::vector<FileDialogRecord> FileDialogs() const;
  // One line per question or file dialog that had no scripted answer.
  std::vector<std::string> Unanswered() const;
  // Forgets the records (not the queued answers).
  void ClearRecords();

  int MessageBox(HWND parent, const std::string& text, const std::string& caption,
                 UINT type) override;
  int FileDialog(HWND parent, TOpenSaveDialog::TData& data, TOpenSaveDialog::TKind kind,
                 const std::string& title) override;

 private:
  struct FileAnswer {
    bool Ok;
    std::string Path;
  };
  void Report(std::string line);

  mutable std::mutex m_lock;
  std::deque<int> m_boxAnswers;
  std::deque<FileAnswer> m_fileAnswers;
  std::vector<BoxRecord> m_boxes;
  std::vector<FileDialogRecord> m_files;
  std::vector<std::string> m_unanswered;
};
