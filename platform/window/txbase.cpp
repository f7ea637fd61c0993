// SPDX-License-Identifier: Apache-2.0
// The platform's exception bases.
#include "platform/window/txbase.h"

#include <utility>

#include "platform/window/tapplication.h"
#include "platform/window/tmodule.h"

TXBase::TXBase(std::string message) : m_message(std::move(message)) {}
TXBase::~TXBase() = default;

TXBase* TXBase::Clone() const { return new TXBase(*this); }
// throw *this copies by the static type, so each subclass overrides Throw to keep its own type
// when it is thrown.
void TXBase::Throw() { throw *this; }

TXOwl::TXOwl(std::string message, unsigned resId) : TXBase(std::move(message)), m_resId(resId) {}
TXOwl::~TXOwl() = default;

TXOwl* TXOwl::Clone() const { return new TXOwl(*this); }
void TXOwl::Throw() { throw *this; }

int TXOwl::Unhandled(TModule* module, unsigned promptResId) {
  std::string text = why();
  // The prompt is added only when a module and a non-zero id are given, and an empty catalogue
  // text adds nothing.
  if (module && promptResId) {
    const std::string prompt = module->LoadString(promptResId);
    if (!prompt.empty()) text += "\r\n\r\n" + prompt;
  }
  const int answer =
      TApplication::Current()->MessageBox(nullptr, text.c_str(), "Unhandled Exception",
                                          MB_YESNO | MB_ICONSTOP);
  // Yes means resume (0); No, or any other answer, gives -1.
  return answer == IDYES ? 0 : -1;
}
