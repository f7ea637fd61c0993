// SPDX-License-Identifier: Apache-2.0
// A library's string table: catalogue ids with their Windows-1252 texts.
#pragma once

#include <cstddef>

// One entry of a string table. Text is a NUL-terminated Windows-1252 byte string
// with static storage duration; "\r\n" stands where a message breaks its lines.
struct TStringEntry {
  unsigned short Id;
  const char* Text;
};

// A whole table, sorted by ascending id with no id twice (lookups rely on both).
struct TStringTable {
  const TStringEntry* Entries;
  std::size_t Count;
};
