// SPDX-License-Identifier: Apache-2.0
// System colours, the keyboard state table and the screen metrics of the window layer.
#include <array>
#include <atomic>

#include "platform/window/tapplication.h"
#include "platform/winapi/winapi.h"

namespace {

// Built on first use. Its static storage starts every key at 0, and the atomics let the window
// layer store states while other threads read them.
std::array<std::atomic<short>, 256>& KeyStates() {
  static std::array<std::atomic<short>, 256> states{};
  return states;
}

}  // namespace

COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW:
    case COLOR_BTNHIGHLIGHT:
      return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
      return RGB(0, 0, 0);
    case COLOR_BTNFACE:
      return RGB(192, 192, 192);
    case COLOR_BTNSHADOW:
    case COLOR_GRAYTEXT:
      return RGB(128, 128, 128);
    default:
      // Indexes outside this fixed palette answer black.
      return RGB(0, 0, 0);
  }
}

short GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  return KeyStates()[static_cast<std::size_t>(virtualKey)].load();
}

void SetKeyStateForWindowLayer(int virtualKey, bool down, bool toggled) {
  if (virtualKey < 0 || virtualKey > 255) return;
  // Bit 0x8000 marks the key down and bit 1 marks it toggled, so a pressed key reads negative as a
  // short; down and toggled together store 0x8001.
  const unsigned state = (down ? 0x8000u : 0u) | (toggled ? 1u : 0u);
  KeyStates()[static_cast<std::size_t>(virtualKey)].store(static_cast<short>(state));
}

int GetSystemMetrics(int index) {
  // The screen size is fetched before the index is checked, so every call goes through
  // TApplication::Current(), even for indexes that answer 0.
  const TSize screen = TApplication::Current()->GetScreenSize();
  switch (index) {
    case SM_CXSCREEN:
      return screen.cx;
    case SM_CYSCREEN:
      return screen.cy;
    default:
      return 0;
  }
}
