// SPDX-License-Identifier: Apache-2.0
// Key files and default sets as bytes: reading, writing and applying them to a key table.
//
// Key file (little-endian, no padding): description length (4) and text; time-stamp
// length (4) and text, ignored on reading; then 256 keys by code, each five entries:
// type (1), then for text (8) and script (16) entries a length (2) and that many bytes,
// for every other type the value (2).
//
// Reading works on the whole file image through a cursor that never goes past its end:
// any length that runs over, or fewer than 256 keys, makes the image damaged, and the
// caller's table stays untouched. Bytes after the last key are ignored.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "quenor/keyboard/veskkeyboard.h"

namespace quenor::detail {

inline constexpr int kKeyCount = 256;
inline constexpr unsigned short kNothingDefinedText = 20255;

// A table of 256 keys with every entry nothing defined (type 0, value 20255).
std::vector<Key> EmptyKeyTable();

// Parses a key file image into description and keys; false (outputs untouched) when
// the image is damaged.
bool ParseKeyFile(std::string_view image, std::string& description, std::vector<Key>& keys);

// The image of a key file. A text longer than 65535 bytes is stored cut to that length.
std::string FormatKeyFile(std::string_view description, std::string_view savedAt, const std::vector<Key>& keys);

// Applies a default set: every key nothing defined, then the set's records, the first
// record always read, up to the end mark. The set's description goes to description
// when given. False (keys untouched) when the set is empty or damaged.
bool ApplyKeyDefaults(std::string_view set, std::vector<Key>& keys, std::string* description);

// The local time in the C library's asctime form without its line feed
// ("Sun Sep 16 01:03:52 1973").
std::string AscTime(std::time_t when);

// Reads the whole named file; false (errno set) when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& image);


}  // namespace quenor::detail
