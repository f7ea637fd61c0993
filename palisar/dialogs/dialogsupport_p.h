// SPDX-License-Identifier: Apache-2.0
// Small pieces the certificate dialogs share: catalogue texts, control states, typed passwords, the box for an unknown command.
#pragma once

#include <string>

#include "palisar/crypto/openssl.h"
#include "platform/window/tcontrol.h"
#include "platform/window/tdialog.h"
#include "quenor/base/veskmsgs.h"

namespace palisar::detail {

// Large enough for the longest text the dialogs load (a file-type filter).
constexpr int kDialogTextSize = 512;

// A catalogue text ("Rsc Not Loaded" when missing).
inline std::string CatalogueText(VeskMsgs& msgs, int id) {
  char buffer[kDialogTextSize] = {};
  msgs.LoadStringA(id, buffer, kDialogTextSize);
  return buffer;
}

// The dialog's edit with this id, or null.
inline TEdit* EditOf(const TDialog& dialog, int id) { return dynamic_cast<TEdit*>(dialog.GetControl(id)); }

inline void EnableControl(TDialog& dialog, int id, bool enable) {
  if (TControl* control = dialog.GetControl(id)) control->EnableWindow(enable);
}

// Overwrites a password held in text before it is emptied.
inline void WipeText(std::string& text) {
  if (!text.empty()) ::OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

// Replaces the password in field (wiped first) with text cut to limit characters.
inline void KeepPassword(std::string& field, const std::string& text, std::size_t limit) {
  WipeText(field);
  field = text.substr(0, limit);
}

// A change in password edit editId: a text is kept in field (cut to limit) and
// enables button buttonId; an empty edit disables the button and keeps field. A
// disabled edit (the chosen file needs no password) decides nothing: choosing a file
// empties it, and that must not take back what the file's name enabled.
inline void PasswordEditChanged(TDialog& dialog, int editId, int buttonId, std::string& field, std::size_t limit) {
  TEdit* edit = EditOf(dialog, editId);
  if (edit && !edit->IsWindowEnabled()) return;
  const bool typed = edit && !edit->GetCaption().empty();
  if (typed) KeepPassword(field, edit->GetCaption(), limit);
  EnableControl(dialog, buttonId, typed);
}

// A command id the dialog does not know: the id in decimal over the dialog's
// internal-error text, for the user to report.
inline void ShowUnknownCommand(VeskMsgs& msgs, unsigned id, int textId, int captionId) {
  msgs.StrMessage(std::to_string(id).c_str(), textId, captionId, false);
}

}  // namespace palisar::detail
