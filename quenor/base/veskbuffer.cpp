// SPDX-License-Identifier: Apache-2.0
// The byte ring: positions, counts, the clock that tells full from empty, and the mark.
#include "quenor/base/veskbuffer.h"

#include <algorithm>
#include <cstring>

namespace {

// Which stamp is later, read as serial numbers so that the order survives the
// clock wrapping after 2^32 operations (the two stamps are never that far apart
// while both matter).
bool NotEarlier(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) >= 0; }

}  // namespace

VeskBuffer::VeskBuffer(int size)
    : m_size(size > 0 ? size : 1), m_storage(new char[static_cast<std::size_t>(m_size)]()) {}

VeskBuffer::~VeskBuffer() = default;

bool VeskBuffer::IsEmpty() const {
  return m_consume == m_supply && NotEarlier(m_consumeTime, m_supplyTime);
}

bool VeskBuffer::IsFull() const {
  return m_supply == m_consume && !NotEarlier(m_consumeTime, m_supplyTime);
}

void VeskBuffer::ring_reset() {
  std::memset(m_storage.get(), 0, static_cast<std::size_t>(m_size));
  m_consume = m_supply = 0;
  m_mark = kNoMark;
  m_consumeTime = m_supplyTime = m_clock = 0;
}

void VeskBuffer::ring_mark() { m_mark = m_supply; }

bool VeskBuffer::ring_at_mark() { return m_mark == m_consume; }

void VeskBuffer::ring_clear_mark() { m_mark = kNoMark; }

void VeskBuffer::ring_supplied(int n) {
  // A stamp without data would make an empty ring look full (the positions meet and
  // the supply is newer), so reporting nothing written changes nothing.
  if (n == 0) return;
  m_supply = Advance(m_supply, n);
  m_supplyTime = ++m_clock;
}

void VeskBuffer::ring_consumed(int n) {
  if (n == 0) return;
  if (m_mark != kNoMark && Distance(m_mark, m_consume) < n) m_mark = kNoMark;
  m_consume = Advance(m_consume, n);
  m_consumeTime = ++m_clock;
  if (IsEmpty()) {
    // A mark reached by this consume stays reached: it moves back to the start
    // with the positions instead of pointing into data that is gone.
    if (m_mark == m_consume) m_mark = 0;
    m_consume = m_supply = 0;
  }
}

int VeskBuffer::ring_empty_count() { return IsEmpty() ? m_size : Distance(m_consume, m_supply); }

int VeskBuffer::ring_empty_consecutive() {
  if (m_consume < m_supply || IsEmpty()) return Distance(m_size, m_supply);
  return Distance(m_consume, m_supply);
}

int VeskBuffer::ring_full_count() {
  if (MarkPresent()) return Distance(m_mark, m_consume);
  return IsFull() ? m_size : Distance(m_supply, m_consume);
}

int VeskBuffer::ring_full_consecutive() {
  if (MarkPresent()) {
    return m_mark < m_consume ? Distance(m_size, m_consume) : Distance(m_mark, m_consume);
  }
  if (m_supply < m_consume || IsFull()) return Distance(m_size, m_consume);
  return Distance(m_supply, m_consume);
}

void VeskBuffer::ring_supply_data(char* data, int n) {
  while (n > 0) {
    const int k = std::min(n, ring_empty_consecutive());
    if (k <= 0) return;
    std::memcpy(m_storage.get() + m_supply, data, static_cast<std::size_t>(k));
    ring_supplied(k);
    data += k;
    n -= k;
  }
}

int VeskBuffer::ring_consume_data(char* data, int n) {
  int copied = 0;
  while (copied < n) {
    const int k = std::min(n - copied, ring_full_consecutive());
    if (k <= 0) break;
    std::memcpy(data + copied, m_storage.get() + m_consume, static_cast<std::size_t>(k));
    ring_consumed(k);
    copied += k;
  }
  return copied;
}
