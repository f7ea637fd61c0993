// SPDX-License-Identifier: Apache-2.0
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

// Each byte widened to its character, one for one (the undefined bytes as their C1
// controls), for interfaces that take wide texts.
VESK_PLATFORM_EXPORT std::wstring Cp1252ToWide(std::string_view text);

// Wide texts whose characters are Windows-1252 bytes widened one for one (the
// undefined bytes as their C1 controls) back to those bytes. False, with out
// undefined, when a character has no byte; nothing is guessed from the locale.
VESK_PLATFORM_EXPORT bool WideToCp1252(std::wstring_view text, std::string& out);
