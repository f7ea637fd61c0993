// SPDX-License-Identifier: Apache-2.0
// A fixed-size byte ring between one producer and one consumer, with an optional mark.
#pragma once

#include <cstdint>
#include <memory>

#include "quenor/base/veskobject.h"
#include "quenor/export.h"

// Contract:
// - The storage (size bytes) is allocated once, at construction; nothing is
//   allocated afterwards. Positions are offsets into it and wrap at its end.
// - Full and empty both have consume = supply; a per-buffer clock stamps every
//   supply and consume, and the later stamp tells which (no byte is wasted).
// - A consume that empties the ring puts both positions back at the start, so the
//   free space is one contiguous stretch again.
// - The mark splits the stream: the readable counts stop at it. It counts as
//   absent when unset or equal to consume; a consume that moves past it removes it.
// - No checks: supply at most ring_empty_count() bytes, consume at most what is
//   readable. ring_supply_data and ring_consume_data stop when no space or no data
//   is left, so they never overrun or spin.
// - Single-threaded: no locking.
class QUENOR_EXPORT VeskBuffer : public VeskObject {
 public:
  // size must be positive.
  explicit VeskBuffer(int size);
  ~VeskBuffer() override;

  VeskBuffer(const VeskBuffer&) = delete;
  VeskBuffer& operator=(const VeskBuffer&) = delete;

  const char* GetClassNameA() const override { return "VeskBuffer"; }

  // Zero-fills the storage and returns to the state after construction.
  void ring_reset();
  // Sets the mark right after the last byte supplied so far.
  void ring_mark();
  bool ring_at_mark();
  void ring_clear_mark();
  // The producer wrote n bytes at the supply position (ring_supply_pointer()); 0
  // changes nothing.
  void ring_supplied(int n);
  // The consumer took n bytes at the consume position; 0 changes nothing.
  void ring_consumed(int n);
  // Free bytes, and free bytes writable at supply without wrapping.
  int ring_empty_count();
  int ring_empty_consecutive();
  // Readable bytes (up to the mark when there is one), and readable bytes at consume
  // without wrapping.
  int ring_full_count();
  int ring_full_consecutive();
  // Copies up to n bytes in; stops early when the ring is full.
  void ring_supply_data(char* data, int n);
  // Copies up to n bytes out, going on past the mark; answers the bytes copied,
  // fewer than n when the ring ran empty.
  int ring_consume_data(char* data, int n);

  // Where the producer writes and the consumer reads in place.
  char* ring_supply_pointer() { return m_storage.get() + m_supply; }
  const char* ring_consume_pointer() const { return m_storage.get() + m_consume; }

 private:
  static constexpr int kNoMark = -1;

  bool IsEmpty() const;
  bool IsFull() const;
  bool MarkPresent() const { return m_mark != kNoMark && m_mark != m_consume; }
  int Advance(int p, int n) const { return p + n >= m_size ? p + n - m_size : p + n; }
  int Distance(int a, int b) const { return a - b < 0 ? a - b + m_size : a - b; }

  int m_consume = 0;
  int m_supply = 0;
  int m_mark = kNoMark;
  int m_size;
  std::uint32_t m_consumeTime = 0;
  std::uint32_t m_supplyTime = 0;
  std::unique_ptr<char[]> m_storage;
  std::uint32_t m_clock = 0;
};
