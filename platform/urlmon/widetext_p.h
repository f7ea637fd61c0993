// SPDX-License-Identifier: Apache-2.0
// Conversions between the downloads' narrow texts and the callback's wide texts.
#pragma once

#include <string>
#include <string_view>

namespace detail {

// Each Windows-1252 byte becomes one wide character (the undefined bytes their C1
// controls), so narrowing the result the same way gives back the exact bytes.
std::wstring WidenCp1252(std::string_view text);

// UTF-8 for a wide text; false when it holds a value that is no character.
bool WideToUtf8(std::wstring_view text, std::string& out);

}  // namespace detail
