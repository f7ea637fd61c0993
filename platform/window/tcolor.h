// SPDX-License-Identifier: Apache-2.0
// A 32-bit colour value (0x00BBGGRR) with the platform's named colours.
#pragma once

#include "platform/winapi/winapi.h"

class TColor {
 public:
  constexpr TColor() = default;
  constexpr TColor(COLORREF value) : m_value(value) {}  // NOLINT: used as the platform's value
  constexpr TColor(BYTE r, BYTE g, BYTE b) : m_value(RGB(r, g, b)) {}

  constexpr operator COLORREF() const { return m_value; }  // NOLINT
  constexpr COLORREF GetValue() const { return m_value; }
  constexpr BYTE Red() const { return GetRValue(m_value); }
  constexpr BYTE Green() const { return GetGValue(m_value); }
  constexpr BYTE Blue() const { return GetBValue(m_value); }

  static constexpr COLORREF Black = RGB(0, 0, 0);
  static constexpr COLORREF White = RGB(255, 255, 255);
  static constexpr COLORREF LtGray = RGB(192, 192, 192);
  static constexpr COLORREF Gray = RGB(128, 128, 128);

  // The current system colour of the index (COLOR_*).
  static TColor Sys(int index) { return TColor(GetSysColor(index)); }

 private:
  COLORREF m_value = 0;
};
