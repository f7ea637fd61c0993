// SPDX-License-Identifier: Apache-2.0
// Conversions between the downloads' narrow texts and the callback's wide texts.
#include "platform/urlmon/widetext_p.h"
#include "platform/winapi/codepage.h"

namespace detail {

// Decodes the UTF-8 form of text back into wide characters, one per Windows-1252 byte. For byte
// 0xE9 the UTF-8 is C3 A9: the lead gives extra 1 and cp 0x03, and the continuation makes (0x03 <<
// 6) | 0x29 = 0xE9.
std::wstring WidenCp1252(std::string_view text) {
  // The UTF-8 form is well-formed by construction, so a short decoder suffices.
  const std::string utf8 = Cp1252ToUtf8(text);
  std::wstring out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    // The bound check stops at the end of the string, so a sequence cut short yields the bits
    // gathered so far instead of reading past it.
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(static_cast<wchar_t>(cp));
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

bool WideToUtf8(std::wstring_view text, std::string& out) {
  out.clear();
  for (const wchar_t wc : text) {
    const auto cp = static_cast<char32_t>(wc);
    // A surrogate half or a value above U+10FFFF fails the whole conversion, and out keeps only
    // the characters before it; an empty text answers true with out empty.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}

}  // namespace detail
