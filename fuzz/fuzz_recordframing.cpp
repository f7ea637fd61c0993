// SPDX-License-Identifier: Apache-2.0
// Fuzz target: the TLS record framing of a received stream, fed in pieces of the input's choosing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "palisar/crypto/tlsrecordframing_p.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the piece size, so that headers and bodies split anywhere.
  const std::size_t piece = data[0] % 7 + 1;
  palisar::detail::TlsRecordFraming pieces;
  palisar::detail::TlsRecordFraming whole;
  for (std::size_t at = 1; at < size; at += piece) {
    pieces.Consume(data + at, piece < size - at ? piece : size - at);
  }
  whole.Consume(data + 1, size - 1);
  // Framing never depends on how the bytes arrive.
  if (pieces.AtBoundary() != whole.AtBoundary() || pieces.Records() != whole.Records()) std::abort();
  return 0;
}
