// SPDX-License-Identifier: Apache-2.0
// The store's error display: each queued error in a message box, in the library's words.
#include <cstdio>
#include <string>

#include "palisar/crypto/sslerrors_p.h"
#include "palisar/store/veskx509util.h"
#include "quenor/base/veskmsgs.h"

namespace crypto = palisar::crypto;

namespace {

constexpr int kLibBio = 32;
// Functions whose names a system or BIO error shows: fopen, and BIO_new_file.
constexpr int kFopenFunction = 1;
constexpr int kBioNewFileFunction = 116;
constexpr int kInvalidPasswordText = 22559;
constexpr std::size_t kBoxTextLimit = 255;

std::string Hex(unsigned long code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", code);
  return text;
}

// The library's names of a code's function and reason. Where it has none, the code
// in hexadecimal stands in, once: in place of the function, else of the reason.
struct CodeTexts {
  explicit CodeTexts(unsigned long code)
      : Function(crypto::FunctionText(code)), Reason(crypto::ReasonText(code)) {
    if (Function.empty()) {
      Function = Hex(code);
    } else if (Reason.empty()) {
      Reason = Hex(code);
    }
  }
  std::string Function;
  std::string Reason;
};

}  // namespace

void VeskX509Util::DumpErrors(unsigned long code, int textId, int captionId) {
  std::string text;
  while (code != 0) {
    if (textId != 0) text += Text(textId) + "\r\n";
    const CodeTexts names(code);
    const int lib = crypto::ErrorLib(code);
    bool last = false;
    if (lib == crypto::kLibSystem || lib == kLibBio) {
      const int function = crypto::ErrorFunc(code);
      if (function == kFopenFunction || function == kBioNewFileFunction) text += "(" + names.Function + ")\r\n";
      text += names.Reason.empty() ? Hex(code) : names.Reason;
      last = true;
    } else if (crypto::IsPasswordRefused(code)) {
      text += "\r\n" + Text(kInvalidPasswordText);
      last = true;
    } else {
      text += "\r\n(" + names.Function + ")\r\n" + names.Reason;
    }
    // The text keeps growing: each box repeats the earlier ones' parts.
    m_msgs->StrMessage(text.substr(0, kBoxTextLimit).c_str(), 0, captionId, false);
    if (last) {
      // What else is queued belongs to the same failure.
      crypto::ClearErrors();
      break;
    }
    code = crypto::GetFirstError();
  }
}
