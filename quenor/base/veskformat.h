// SPDX-License-Identifier: Apache-2.0
// Formatting with a catalogue text as the format, whole, whatever its length.
#pragma once

#include <cstdio>
#include <string>

// The catalogue is our own constant table, and each caller passes the arguments
// its text asks for (the texts are C formats: %s, %lu, %f). Answers "" when the
// format is refused.
template <class... Args>
std::string FormatCatalogueText(const char* format, Args... args) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  const int n = std::snprintf(nullptr, 0, format, args...);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, args...);
#pragma GCC diagnostic pop
  out.resize(static_cast<std::size_t>(n));
  return out;
}
