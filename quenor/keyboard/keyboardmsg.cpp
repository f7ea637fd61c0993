// SPDX-License-Identifier: Apache-2.0
// Catalogue texts and error boxes of the keyboard map and its dialogs.
#include "quenor/keyboard/keyboardmsg_p.h"

#include "platform/window/tapplication.h"
#include "platform/window/twindow.h"
#include "platform/winapi/winapi.h"

namespace quenor::detail {
namespace {
constexpr int kErrorCaption = 21000;
}  // namespace

int KeyboardString(TWindow* owner, int id, char* buffer, int size) {
  // Without an owner the current application's catalogue is used; the loader's length is passed
  // straight back.
  TApplication* app = owner ? owner->GetApplication() : TApplication::Current();
  return app->LoadString(static_cast<unsigned>(id), buffer, size);
}

int KeyboardError(TWindow* owner, int id, bool question) {
  char caption[32] = "";
  char text[128] = "";
  KeyboardString(owner, kErrorCaption, caption, sizeof caption);
  KeyboardString(owner, id, text, sizeof text);
  // Asking adds Cancel, so the caller tells the answer apart by comparing it with IDOK or
  // IDCANCEL.
  const UINT type = (question ? MB_OKCANCEL : MB_OK) | MB_ICONEXCLAMATION;
  if (owner) return owner->MessageBox(text, caption, type);
  // Without an owner the box has no parent window and goes through the current application.
  return TApplication::Current()->MessageBox(nullptr, text, caption, type);
}

}  // namespace quenor::detail
