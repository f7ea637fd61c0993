// SPDX-License-Identifier: Apache-2.0
// Line errors with their reason texts.
#include "palisar/line/vesklineerror.h"

#include <algorithm>
#include <cstring>

VeskLineError::VeskLineError(int error, int reasonSize) : TSocketError(error) {
  // Clamping to at least 1 leaves room for the terminator: a reasonSize of 0 or -5 gives a
  // one-byte buffer holding an empty text.
  const std::size_t size = static_cast<std::size_t>(std::max(reasonSize, 1));
  m_reason = std::make_unique<char[]>(size);
  const char* text = GetReasonString();
  // A 40-character reason with reasonSize 16 keeps its first 15 characters.
  const std::size_t n = std::min(std::strlen(text), size - 1);
  std::memcpy(m_reason.get(), text, n);
  m_reason[n] = '\0';
}

VeskLineError::~VeskLineError() = default;
