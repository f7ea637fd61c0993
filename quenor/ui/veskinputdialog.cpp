// SPDX-License-Identifier: Apache-2.0
// The input dialog: prompt, text field, limits and the transfer to the caller's buffer.
#include "quenor/ui/veskinputdialog.h"

#include <algorithm>
#include <cstring>

#include "platform/window/tcontrol.h"

VeskInputDialog::VeskInputDialog(TWindow* parent, const char* title, const char* prompt,
                                 char* buffer, int bufferSize, bool password, char passwordChar,
                                 TModule* module, TValidator* validator)
    : VeskDialog(parent, password ? kPasswordTemplate : kTemplate, module, true, TPoint(0, 0)),
      m_prompt(prompt ? prompt : ""), m_buffer(buffer), m_bufferSize(bufferSize) {
  SetCaption(title);
  if (validator) {
    m_edit = new TEdit(this, kEditId);
    m_edit->SetValidator(validator);
  }
  if (password) {
    if (!m_edit) m_edit = new TEdit(this, kEditId);
    m_edit->SetPasswordChar(passwordChar);
  }
}

VeskInputDialog::~VeskInputDialog() {
  // The edit is a child window too; deleting it takes it out of the dialog's children.
  delete m_edit;
}

TEdit* VeskInputDialog::EditControl() const {
  return m_edit ? m_edit : dynamic_cast<TEdit*>(GetControl(kEditId));
}

void VeskInputDialog::SetupWindow() {
  VeskDialog::SetupWindow();
  if (TEdit* edit = EditControl()) edit->LimitText(static_cast<unsigned>(std::max(0, m_bufferSize - 1)));
}

void VeskInputDialog::TransferData(TTransferDirection direction) {
  TEdit* edit = EditControl();
  if (direction == tdSetData) {
    if (auto* label = dynamic_cast<TStatic*>(GetControl(kPromptId))) label->SetText(m_prompt.c_str());
    if (edit && m_buffer && m_bufferSize > 0) {
      // Read no further than the caller's buffer, terminated or not.
      edit->SetText(std::string(m_buffer, ::strnlen(m_buffer, static_cast<std::size_t>(m_bufferSize))).c_str());
    }
  } else if (direction == tdGetData) {
    if (edit && m_buffer && m_bufferSize > 0) edit->GetText(m_buffer, m_bufferSize);
  }
}
