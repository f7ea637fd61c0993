// SPDX-License-Identifier: Apache-2.0
// Follows the TLS record framing of a byte stream, to tell a peer's close at a
// record boundary from one that cuts a record.
//
// Invariants: every byte given to Consume is counted once, in order; a record is
// a 5-byte header (type, version, 16-bit length) and as many body bytes as the
// header's length says (RFC 8446 section 5.1, RFC 5246 section 6.2). Nothing is
// checked beyond the length: the TLS library judges the records themselves. No
// limits, no allocation; consuming any bytes never fails.
#pragma once

#include <cstddef>

namespace palisar::detail {

class TlsRecordFraming final {
 public:
  static constexpr std::size_t kHeaderSize = 5;

  void Consume(const unsigned char* data, std::size_t size);
  // True before any byte and right after the last byte of a whole record.
  bool AtBoundary() const { return m_headerHave == 0 && m_bodyLeft == 0; }
  // Whole records seen so far.
  unsigned long Records() const { return m_records; }

 private:
  unsigned char m_header[kHeaderSize] = {};
  std::size_t m_headerHave = 0;
  std::size_t m_bodyLeft = 0;
  unsigned long m_records = 0;
};

}  // namespace palisar::detail
