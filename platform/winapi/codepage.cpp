// SPDX-License-Identifier: Apache-2.0
// Windows-1252 <-> UTF-8 conversion tables and loops.
#include "platform/winapi/codepage.h"

#include <array>
#include <cstdint>

namespace {

// Code points of bytes 0x80-0x9F; the rest of the page equals Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes 0x80-0x9F are looked up by their offset in the table, so byte 0x85 reads entry 5; every
// other byte is its own code point.
char32_t CodePointOf(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

// Writes at most three bytes, so it covers only code points below 0x10000, the range CodePointOf
// returns.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The byte of a character; false when Windows-1252 has none.
bool FindByte(char32_t cp, char& byte) {
  // Bytes below 0x80 and 0xA0-0xFF map to themselves. Any other code point, including one in
  // 0x80-0x9F, maps back only when it appears in the table, at byte 0x80 plus its index.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
    byte = static_cast<char>(cp);
    return true;
  }
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == cp) {
      byte = static_cast<char>(0x80 + i);
      return true;
    }
  }
  return false;
}

char ByteOf(char32_t cp) {
  char byte = '?';
  return FindByte(cp, byte) ? byte : '?';
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  // This is a first estimate only: a byte can grow to three UTF-8 bytes, so the string may still
  // reallocate.
  out.reserve(text.size() + text.size() / 4);
  for (const char c : text) AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      cp = lead & 0x07;
    } else {
      // A continuation byte, or a byte from 0xF8 up, cannot start a sequence. It costs one '?' and
      // the scan moves on by that single byte.
      out.push_back('?');
      ++i;
      continue;
    }
    bool valid = i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (cont & 0x3F);
    }
    // A sequence cut short or with a bad continuation costs one '?' and skips only its lead, so
    // the following bytes are read again as leads: "\xC3A" gives "?A".
    if (!valid) {
      out.push_back('?');
      ++i;
      continue;
    }
    out.push_back(ByteOf(cp));
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::wstring Cp1252ToWide(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (const char c : text) out.push_back(static_cast<wchar_t>(CodePointOf(static_cast<unsigned char>(c))));
  return out;
}

bool WideToCp1252(std::wstring_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (const wchar_t wc : text) {
    char byte = 0;
    // Stops at the first character without a byte; out then holds the bytes before it.
    if (!FindByte(static_cast<char32_t>(wc), byte)) return false;
    out.push_back(byte);
  }
  return true;
}
