// SPDX-License-Identifier: Apache-2.0
// The hex dump line shared by the trace file and the dialogs' dump texts.
#pragma once

#include <cstddef>

namespace detail {

// How a dump line shows a byte in its character column.
struct DumpCharRule {
  unsigned char Lowest;       // without translation, bytes from here up show as themselves
  bool Translate;             // with a table: "." below 0x40, else the table's entry
  const unsigned char* Table; // 256 entries, used only when Translate
};

// The longest line for perLine bytes: hex area, " - ", characters, CR LF.
constexpr std::size_t DumpLineCapacity(std::size_t perLine) { return 4 * perLine + 8; }

// Writes the dump line of n bytes (1 <= n <= perLine) into out, which holds at least
// DumpLineCapacity(perLine) bytes; answers the length written. The hex area is
// padded to the width of a full line so that " - " always starts in the same column.
std::size_t FormatDumpLine(const unsigned char* data, std::size_t n, std::size_t perLine,
                           const DumpCharRule& rule, char* out);

}  // namespace detail
