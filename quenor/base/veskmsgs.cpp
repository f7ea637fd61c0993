// SPDX-License-Identifier: Apache-2.0
// Message boxes with catalogue texts.
#include "quenor/base/veskmsgs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/window/tapplication.h"
#include "platform/window/twindow.h"
#include "quenor/base/veskmodule.h"

namespace {

// Sizes of the buffers the texts are loaded into, terminator included.
constexpr int kCaptionSize = 64;
constexpr int kTextSize = 128;
constexpr std::size_t kModalTextSize = 256;

TApplication* ApplicationOf(TWindow* window) {
  // A null window falls back to the current application.
  return window ? window->GetApplication() : TApplication::Current();
}

// A null window gives a box without a parent window.
HWND HandleOf(TWindow* window) { return window ? window->GetHandle() : nullptr; }

// question chooses OK/Cancel with a question icon; otherwise the box has OK with an exclamation
// icon.
UINT BoxType(bool question) {
  return question ? (MB_OKCANCEL | MB_ICONQUESTION) : (MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

VeskMsgs::VeskMsgs(TWindow* owner) : m_owner(owner) {}

VeskMsgs::~VeskMsgs() = default;

int VeskMsgs::LoadStringA(const int id, char* buffer, const int size) {
  // A null buffer or a size that is not positive answers 0 and leaves the buffer untouched.
  if (!buffer || size <= 0) return 0;
  const int length = ApplicationOf(m_owner)->LoadString(static_cast<unsigned>(id), buffer, size);
  if (length != 0) return length;
  // Cut to fit with its terminator: a caller's small buffer is never left unterminated.
  const std::size_t n = std::min(std::strlen(kResourceNotLoaded), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, kResourceNotLoaded, n);
  buffer[n] = '\0';
  // 0 is answered along with the fallback text, so callers can tell a missing text from a loaded
  // one.
  return 0;
}

int VeskMsgs::Message(const int textId, const int captionId, bool question) {
  char caption[kCaptionSize];
  char text[kTextSize];
  // The return values are ignored, so a missing text shows the fallback.
  LoadStringA(captionId, caption, kCaptionSize);
  LoadStringA(textId, text, kTextSize);
  return ApplicationOf(m_owner)->MessageBox(HandleOf(m_owner), text, caption, BoxType(question));
}

int VeskMsgs::StrMessage(const char* prefix, const int textId, const int captionId, bool question) {
  char caption[kCaptionSize];
  // Initialised empty, so that textId 0 leaves only the prefix and its line feed.
  char text[kTextSize] = "";
  LoadStringA(captionId, caption, kCaptionSize);
  if (textId != 0) LoadStringA(textId, text, kTextSize);
  // A null prefix counts as empty, so the box then starts with a line feed.
  std::string message = prefix ? prefix : "";
  message += "\n";
  message += text;
  return ApplicationOf(m_owner)->MessageBox(HandleOf(m_owner), message.c_str(), caption,
                                            BoxType(question));
}

int VeskMsgs::StrMessageModal(TWindow* window, const char* prefix, const int textId,
                              const int captionId, bool question) {
  char caption[kCaptionSize];
  char text[kTextSize] = "";
  LoadStringA(captionId, caption, kCaptionSize);
  if (textId != 0) LoadStringA(textId, text, kTextSize);
  std::string message = prefix ? prefix : "";
  message += "\n";
  message += text;
  if (message.size() > kModalTextSize - 1) message.resize(kModalTextSize - 1);
  return ApplicationOf(window)->MessageBox(HandleOf(window), message.c_str(), caption,
                                           MB_TASKMODAL | BoxType(question));
}
