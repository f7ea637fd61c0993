// SPDX-License-Identifier: Apache-2.0
// The TLS record framing of a received byte stream.
#include "palisar/crypto/tlsrecordframing_p.h"

#include <algorithm>

namespace palisar::detail {

// Header bytes go one at a time into m_header and body bytes are skipped in bulk, so a header or
// body split across calls resumes where the last call stopped.
void TlsRecordFraming::Consume(const unsigned char* data, std::size_t size) {
  std::size_t at = 0;
  while (at < size) {
    if (m_bodyLeft > 0) {
      const std::size_t take = std::min(m_bodyLeft, size - at);
      m_bodyLeft -= take;
      at += take;
      if (m_bodyLeft == 0) ++m_records;
      continue;
    }
    m_header[m_headerHave++] = data[at++];
    if (m_headerHave == kHeaderSize) {
      m_headerHave = 0;
      // The length is big-endian in header bytes 3 and 4: 0x01 0x00 owes 256 body bytes, and a
      // zero length completes the record at once.
      m_bodyLeft = static_cast<std::size_t>(m_header[3]) << 8 | m_header[4];
      if (m_bodyLeft == 0) ++m_records;
    }
  }
}

}  // namespace palisar::detail
