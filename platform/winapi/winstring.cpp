// SPDX-License-Identifier: Apache-2.0
// Text comparison as the platform's string functions do it.
#include "platform/winapi/winstring.h"

#include <cwchar>
#include <string>

#include "platform/winapi/codepage.h"

int lstrcmpA(const char* first, const char* second) {
  // Widened first: collation works on characters, and Windows-1252 bytes above 0x7F are
  // not characters of a UTF-8 locale.
  const std::wstring a = Cp1252ToWide(first ? first : "");
  const std::wstring b = Cp1252ToWide(second ? second : "");
  const int order = std::wcscoll(a.c_str(), b.c_str());
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
