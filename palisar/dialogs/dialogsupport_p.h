// Small pieces the certificate dialogs share: wiping typed secrets, the box for an unknown command.
#pragma once

#include <string>

#include "palisar/crypto/openssl.h"
#include "quenor/base/veskmsgs.h"

namespace palisar::detail {

// Overwrites a password held in text before it is emptied.
inline void WipeText(std::string& text) {
  if (!text.empty()) ::OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

// A command id the dialog does not know: the id in decimal over the dialog's
// internal-error text, for the user to report.
inline void ShowUnknownCommand(VeskMsgs& msgs, unsigned id, int textId, int captionId) {
  msgs.StrMessage(std::to_string(id).c_str(), textId, captionId, false);
}

}  // namespace palisar::detail
