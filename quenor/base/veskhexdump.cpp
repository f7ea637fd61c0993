// SPDX-License-Identifier: Apache-2.0
// Formats one hex dump line with table lookups: this runs for every 16 bytes of a trace.
#include "quenor/base/veskhexdump_p.h"

#include <cstring>

namespace detail {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

}  // namespace

std::size_t FormatDumpLine(const unsigned char* data, std::size_t n, std::size_t perLine,
                           const DumpCharRule& rule, char* out) {
  char* p = out;
  for (std::size_t i = 0; i < n; ++i) {
    *p++ = kDigits[data[i] >> 4];
    *p++ = kDigits[data[i] & 0x0F];
    if (i == 7) *p++ = ' ';
  }
  if (n < perLine) {
    // The missing middle blank counts too, so the separator keeps its column.
    const std::size_t pad = 2 * (perLine - n) + (n < 8 ? 1 : 0);
    std::memset(p, ' ', pad);
    p += pad;
  }
  *p++ = ' ';
  *p++ = '-';
  *p++ = ' ';
  if (rule.Translate && rule.Table) {
    for (std::size_t i = 0; i < n; ++i) {
      *p++ = data[i] < 0x40 ? '.' : static_cast<char>(rule.Table[data[i]]);
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      *p++ = data[i] >= rule.Lowest ? static_cast<char>(data[i]) : '.';
    }
  }
  *p++ = '\r';
  *p++ = '\n';
  return static_cast<std::size_t>(p - out);
}

}  // namespace detail
