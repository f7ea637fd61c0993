// SPDX-License-Identifier: Apache-2.0
// The ring buffer against the worked examples and against a reference model over random operations.
#include "quenor/base/veskbuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// A fresh ring of 8 reports 8 free bytes in one run. Supplying exactly the capacity makes full
// count and full run 8 and empty count 0, so a full ring is told apart from an empty one. After
// all 8 are consumed the free run is 8 again, which holds only if the positions go back to the
// start when the ring empties.
TEST(VeskBuffer, NewFullAndEmptyRing) {
  VeskBuffer ring(8);
  EXPECT_EQ(ring.ring_empty_count(), 8);
  EXPECT_EQ(ring.ring_full_count(), 0);
  EXPECT_EQ(ring.ring_empty_consecutive(), 8);

  std::string in = "ABCDEFGH";
  ring.ring_supply_data(in.data(), 8);
  EXPECT_EQ(ring.ring_full_count(), 8);
  EXPECT_EQ(ring.ring_empty_count(), 0);
  EXPECT_EQ(ring.ring_full_consecutive(), 8);

  char out[8];
  EXPECT_EQ(ring.ring_consume_data(out, 8), 8);
  EXPECT_EQ(std::string(out, 8), in);
  EXPECT_EQ(ring.ring_empty_consecutive(), 8);
  EXPECT_EQ(ring.ring_full_count(), 0);
  EXPECT_STREQ(ring.GetClassNameA(), "VeskBuffer");
}

// Trace: "abcdef" sits at 0..5; consuming 4 leaves "ef" at 4..5 with supply at 6; "ghij" fills 6,7
// and wraps to 0,1. Six bytes are held, but the run readable from position 4 stops at the end of
// storage after 4. One consume of 6 still returns them in order, so consume_data crosses the wrap
// itself.
TEST(VeskBuffer, WrapsAndKeepsOrder) {
  VeskBuffer ring(8);
  std::string a = "abcdef";
  ring.ring_supply_data(a.data(), 6);
  char out[8];
  ASSERT_EQ(ring.ring_consume_data(out, 4), 4);
  std::string b = "ghij";
  ring.ring_supply_data(b.data(), 4);
  EXPECT_EQ(ring.ring_full_consecutive(), 4);
  EXPECT_EQ(ring.ring_full_count(), 6);
  ASSERT_EQ(ring.ring_consume_data(out, 6), 6);
  EXPECT_EQ(std::string(out, 6), "efghij");
}

// The mark set after 3 bytes caps full_count at 3 though 5 are held. Consuming exactly those 3
// lands on the mark, and full_count then shows the 2 behind it. One more byte passes the mark, so
// at_mark turns false and full_count is the plain held count of 1.
TEST(VeskBuffer, MarkBoundsTheReadableCount) {
  VeskBuffer ring(8);
  std::string a = "abc";
  ring.ring_supply_data(a.data(), 3);
  ring.ring_mark();
  std::string b = "de";
  ring.ring_supply_data(b.data(), 2);
  EXPECT_EQ(ring.ring_full_count(), 3);
  char out[8];
  ASSERT_EQ(ring.ring_consume_data(out, 3), 3);
  EXPECT_TRUE(ring.ring_at_mark());
  EXPECT_EQ(ring.ring_full_count(), 2);
  ASSERT_EQ(ring.ring_consume_data(out, 1), 1);
  EXPECT_FALSE(ring.ring_at_mark());
  EXPECT_EQ(ring.ring_full_count(), 1);
}

// Unlike full_count, which stops at the mark (2 here), consume_data copies all 5 bytes straight
// across it, and the mark is no longer reported as reached.
TEST(VeskBuffer, ConsumeDataGoesOnPastTheMark) {
  VeskBuffer ring(8);
  std::string a = "abcde";
  ring.ring_supply_data(a.data(), 2);
  ring.ring_mark();
  ring.ring_supply_data(a.data() + 2, 3);
  char out[8];
  ASSERT_EQ(ring.ring_consume_data(out, 5), 5);
  EXPECT_EQ(std::string(out, 5), a);
  EXPECT_FALSE(ring.ring_at_mark());
}

// A mark reached by the consume that empties the ring stays reached; it never
// points into data that is gone once the positions go back to the start.
TEST(VeskBuffer, MarkReachedWhileEmptyingStaysAtConsume) {
  // The mark at distance 3 is reached by the consume that empties the ring. At the same moment the
  // free run is the whole 8, so the positions have restarted while at_mark still answers true.
  VeskBuffer ring(8);
  std::string a = "abcde";
  ring.ring_supply_data(a.data(), 3);
  ring.ring_mark();
  char out[8];
  ASSERT_EQ(ring.ring_consume_data(out, 3), 3);
  EXPECT_TRUE(ring.ring_at_mark());
  EXPECT_EQ(ring.ring_full_count(), 0);
  EXPECT_EQ(ring.ring_empty_consecutive(), 8);
}

// Checks the two boundary states where a zero-length report could be mistaken for a whole lap: the
// empty ring and the full ring.
TEST(VeskBuffer, ZeroCountsChangeNothing) {
  VeskBuffer ring(4);
  // Still empty: a stamped supply would make the empty ring look full.
  ring.ring_supplied(0);
  EXPECT_EQ(ring.ring_full_count(), 0);
  EXPECT_EQ(ring.ring_empty_count(), 4);
  std::string a = "abcd";
  ring.ring_supply_data(a.data(), 4);
  // Still full: a stamped consume would make the full ring look empty.
  ring.ring_consumed(0);
  EXPECT_EQ(ring.ring_full_count(), 4);
  EXPECT_EQ(ring.ring_empty_count(), 0);
}

// The 10-byte supply keeps only the first 8 and drops the rest. consume_data returns the count it
// actually copied, capped by what is held. It returns 0 both on an empty ring and for a zero
// request.
TEST(VeskBuffer, DataOperationsStopAtTheLimits) {
  VeskBuffer ring(8);
  std::string a = "0123456789";
  ring.ring_supply_data(a.data(), 10);
  EXPECT_EQ(ring.ring_full_count(), 8);
  char out[16];
  EXPECT_EQ(ring.ring_consume_data(out, 16), 8);
  EXPECT_EQ(std::string(out, 8), "01234567");
  EXPECT_EQ(ring.ring_consume_data(out, 4), 0);
  EXPECT_EQ(ring.ring_consume_data(out, 0), 0);
}

TEST(VeskBuffer, ResetRestoresTheNewState) {
  VeskBuffer ring(8);
  std::string a = "abcdef";
  ring.ring_supply_data(a.data(), 6);
  ring.ring_mark();
  ring.ring_reset();
  EXPECT_EQ(ring.ring_empty_count(), 8);
  EXPECT_EQ(ring.ring_full_count(), 0);
  EXPECT_FALSE(ring.ring_at_mark());
  // The byte where 'a' was written reads 0 through the supply pointer, so reset clears stored
  // bytes and not only the counts and mark.
  EXPECT_EQ(ring.ring_supply_pointer()[0], 0);
}

// The ring's observable behaviour in stream terms: the bytes held, the positions,
// and the mark as a distance ahead of consume.
class Model {
 public:
  explicit Model(int size) : m_size(size) {}

  // Capacity minus held bytes. This stays non-negative because every Supply call in the test is
  // first trimmed to Free or bounded by the free run.
  int Free() const { return m_size - static_cast<int>(m_bytes.size()); }
  // A distance of 0 (consume has reached the mark) or of m_size (mark set on a full ring) counts
  // as reached, not as a cap. Example: marking a full ring of 8 stores 8, so Readable stays the
  // whole 8.
  bool MarkPresent() const { return m_mark && *m_mark != 0 && *m_mark != m_size; }
  int Readable() const { return MarkPresent() ? *m_mark : static_cast<int>(m_bytes.size()); }
  // The free run also stops at the end of storage. With size 8, supply at 6 and 5 bytes free, this
  // gives min(5, 8 - 6) = 2.
  int FreeConsecutive() const { return std::min(Free(), m_size - m_supply); }
  // Same rule for reading: a mark 5 ahead with consume at 6 in a ring of 8 gives min(5, 2) = 2.
  int ReadableConsecutive() const { return std::min(Readable(), m_size - m_consume); }
  bool AtMark() const { return m_mark && (*m_mark == 0 || *m_mark == m_size); }

  void Supply(const std::string& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    // Supply has no limit check; callers must pass at most Free bytes, or held bytes would exceed
    // the capacity.
    m_supply = (m_supply + static_cast<int>(bytes.size())) % m_size;
  }
  // n must not exceed the held bytes. A zero consume returns before the mark and positions are
  // touched, matching ZeroCountsChangeNothing.
  std::string Consume(int n) {
    std::string out(m_bytes.begin(), m_bytes.begin() + n);
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + n);
    if (n == 0) return out;
    if (m_mark) {
      // The mark is dropped once consumption passes it. The modulo makes a full-ring mark of
      // m_size act as 0, so any nonzero consume drops it. Size 8: mark 3, n 3 gives 3 < 3 false,
      // leaving distance 0 (reached); mark 3, n 4 drops it; mark 8, n 1 gives 0 < 1 and drops it.
      if (*m_mark % m_size < n) {
        m_mark.reset();
      } else {
        *m_mark -= n;
      }
    }
    m_consume = (m_consume + n) % m_size;
    // Emptying the ring puts both positions back at 0, as the ring does. The mark is left alone,
    // so a distance of 0 stays reached.
    if (m_bytes.empty()) m_consume = m_supply = 0;
    return out;
  }
  // The mark is placed at the current end of data. On an empty ring this gives 0, which reads as
  // reached at once.
  void Mark() { m_mark = static_cast<int>(m_bytes.size()); }
  void ClearMark() { m_mark.reset(); }
  void Reset() {
    m_bytes.clear();
    m_mark.reset();
    m_consume = m_supply = 0;
  }

 private:
  int m_size;
  std::deque<char> m_bytes;
  int m_consume = 0;
  int m_supply = 0;
  std::optional<int> m_mark;  // distance ahead of consume
};

// Each size gets its own fixed seed, so a failing step repeats exactly. After every operation the
// five observable values of ring and model must agree. Size 1 makes every supply or consume touch
// the wrap.
TEST(VeskBuffer, AgreesWithReferenceModelOverRandomOperations) {
  for (int size : {1, 7, 64, 256}) {
    SCOPED_TRACE(size);
    VeskBuffer ring(size);
    Model model(size);
    std::mt19937 random(static_cast<unsigned>(size) * 7919u);
    // Running counter, so supplied bytes form a sequence whose order each consume must reproduce.
    char next = 0;
    const auto fresh = [&](int n) {
      std::string s;
      for (int i = 0; i < n; ++i) s.push_back(next++);
      return s;
    };
    for (int step = 0; step < 20000; ++step) {
      // The operation mix is: 30% supply_data, 15% in-place supply, 30% consume_data, 13% in-place
      // consume, 7% mark, 4% clear mark and 1% reset.
      const int op = static_cast<int>(random() % 100);
      // Draws uniformly from 0 through limit inclusive. A limit of zero or less yields 0 without a
      // draw.
      const auto upTo = [&](int limit) {
        return limit <= 0 ? 0 : static_cast<int>(random() % (limit + 1));
      };
      if (op < 30) {
        // Asks for up to 2 bytes more than fit, to exercise the overflow path. The model's copy is
        // then trimmed to what the ring keeps.
        std::string bytes = fresh(upTo(model.Free() + 2));
        ring.ring_supply_data(bytes.data(), static_cast<int>(bytes.size()));
        bytes.resize(std::min<std::size_t>(bytes.size(), model.Free()));
        model.Supply(bytes);
      } else if (op < 45) {
        // In place: write at the supply pointer, then report it.
        const std::string bytes = fresh(upTo(ring.ring_empty_consecutive()));
        // The size was bounded by the free run, so the copy through the raw pointer never passes
        // the end of storage.
        std::copy(bytes.begin(), bytes.end(), ring.ring_supply_pointer());
        ring.ring_supplied(static_cast<int>(bytes.size()));
        model.Supply(bytes);
      } else if (op < 75) {
        // The bound uses every held byte, ignoring the mark, because consume_data reads past it.
        // Asking for up to 2 more checks the cap. The spare element keeps the buffer non-empty
        // when n is 0.
        const int held = size - model.Free();
        const int n = upTo(held + 2);
        std::vector<char> out(static_cast<std::size_t>(n) + 1);
        const int copied = ring.ring_consume_data(out.data(), n);
        ASSERT_EQ(copied, std::min(n, held)) << "step " << step;
        ASSERT_EQ(std::string(out.data(), copied), model.Consume(copied)) << "step " << step;
      } else if (op < 88) {
        // In-place consumption is limited to the readable run, which respects both the mark and
        // the wrap. The bytes are read through the pointer before being reported.
        const int n = upTo(ring.ring_full_consecutive());
        const std::string in_place(ring.ring_consume_pointer(), ring.ring_consume_pointer() + n);
        ring.ring_consumed(n);
        ASSERT_EQ(in_place, model.Consume(n)) << "step " << step;
      } else if (op < 95) {
        ring.ring_mark();
        model.Mark();
      } else if (op < 99) {
        ring.ring_clear_mark();
        model.ClearMark();
      } else {
        ring.ring_reset();
        model.Reset();
      }
      ASSERT_EQ(ring.ring_empty_count(), model.Free()) << "step " << step;
      ASSERT_EQ(ring.ring_full_count(), model.Readable()) << "step " << step;
      ASSERT_EQ(ring.ring_empty_consecutive(), model.FreeConsecutive()) << "step " << step;
      ASSERT_EQ(ring.ring_full_consecutive(), model.ReadableConsecutive()) << "step " << step;
      ASSERT_EQ(ring.ring_at_mark(), model.AtMark()) << "step " << step;
    }
  }
}

}  // namespace
