// SPDX-License-Identifier: Apache-2.0
// A dialog asking for one line of text, optionally hidden as a password and validated.
#pragma once

#include <string>

#include "quenor/export.h"
#include "quenor/ui/veskdialog.h"

class TEdit;
class TValidator;

// The caller's buffer is not owned; it must hold bufferSize characters including the
// terminator. After Execute answers IDOK it holds the entry (cut to fit and always
// terminated); after Cancel it is untouched. The validator, when given, is owned by
// the dialog's edit from construction on.
class QUENOR_EXPORT VeskInputDialog : public VeskDialog {
 public:
  static constexpr int kTemplate = 21401;
  static constexpr int kPasswordTemplate = 21402;
  static constexpr int kPromptId = 21403;
  static constexpr int kEditId = 21404;

  VeskInputDialog(TWindow* parent, const char* title, const char* prompt, char* buffer,
                  int bufferSize, bool password = false, char passwordChar = '*',
                  TModule* module = nullptr, TValidator* validator = nullptr);
  ~VeskInputDialog() override;

  const char* GetClassNameA() const override { return "VeskInputDialog"; }

  void SetupWindow() override;
  void TransferData(TTransferDirection direction) override;

 private:
  TEdit* EditControl() const;

  TEdit* m_edit = nullptr;  // owned; only made for a validator or the password mode
  std::string m_prompt;
  char* m_buffer;
  int m_bufferSize;
};
