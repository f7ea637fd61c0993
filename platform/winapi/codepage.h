// Conversions between the libraries' Windows-1252 texts and UTF-8 for displays and terminals.
#pragma once

#include <string>
#include <string_view>

#include "platform/export.h"

// Every byte maps to one character; the five bytes Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value, so nothing is lost.
VESK_PLATFORM_EXPORT std::string Cp1252ToUtf8(std::string_view text);

// Characters without a Windows-1252 byte become '?'; malformed UTF-8 sequences too.
VESK_PLATFORM_EXPORT std::string Utf8ToCp1252(std::string_view text);
