// SPDX-License-Identifier: Apache-2.0
// The built-in key maps of the four keyboard types, in their stored byte layout.
//
// Layout of one set (little-endian): the base id 20000 (2 bytes); the description,
// NUL-terminated; 22-byte records, each the key id (20000 + key code, 2 bytes) and the
// five entries in state order, each type (1 byte), a zero byte and value (2 bytes);
// the end mark 20999 (2 bytes).
#pragma once

#include <string_view>

namespace quenor::detail {

inline constexpr int kKeyDefaultsBase = 20000;
inline constexpr int kKeyDefaultsEnd = 20999;

// The default set with id 21801-21804; an empty view for any other id. The bytes
// live as long as the library.
std::string_view KeyboardDefaults(int id);

}  // namespace quenor::detail
