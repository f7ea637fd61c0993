// SPDX-License-Identifier: Apache-2.0
// Hexadecimal display texts and substring replacement.
#include "quenor/base/veskutil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// getHexPrintable answers this text instead of the hex when the result would be too long. It is
// checked even before null data.
constexpr char kTooLarge[] = "Maximum HEX Buffer Size Exceeded !";

TEST(VeskUtil, HexPrintable) {
  unsigned char abcdef[] = {0xAB, 0xCD, 0xEF};
  unsigned char bytes[40];
  // The bytes go 0x00, 0x0B, 0x16, 0x21, 0x2C and so on; the "lines" case uses the first five.
  for (int i = 0; i < 40; ++i) bytes[i] = static_cast<unsigned char>(i * 11);
  char colon[] = ":";
  char letter[] = "x";
  char empty[] = "";
  struct Case {
    const char* name;
    unsigned char* data;
    long length;
    int perLine;
    char* separator;
    std::string expected;
  };
  // Without a separator, or with an empty one, hex pairs are grouped two bytes at a time with a
  // space after each full group. A separator follows every byte and comes out upper-cased. Each
  // line of perLine bytes ends in CR LF. For example, 5 bytes at 2 per line give "000B \r\n1621
  // \r\n2C\r\n", and a short last group gets no space.
  const Case cases[] = {
      {"grouped by two bytes", abcdef, 3, 18, nullptr, "ABCD EF\r\n"},
      {"empty separator groups too", abcdef, 3, 18, empty, "ABCD EF\r\n"},
      {"separator after every byte", abcdef, 3, 18, colon, "AB:CD:EF:\r\n"},
      {"upper-cased separator", abcdef, 2, 18, letter, "ABXCDX\r\n"},
      {"lines", bytes, 5, 2, nullptr, "000B \r\n1621 \r\n2C\r\n"},
      {"one per line", abcdef, 2, 1, nullptr, "AB\r\nCD\r\n"},
      {"nothing", abcdef, 0, 18, nullptr, ""},
      {"null data", nullptr, 3, 18, nullptr, "Null Pointer !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VeskUtil::getHexPrintable(c.data, c.length, c.perLine, c.separator), c.expected);
  }
}

TEST(VeskUtil, HexPrintableIsBoundedByItsRealSize) {
  std::string big(2048, '\x5A');
  auto* data = reinterpret_cast<unsigned char*>(big.data());
  // 18 per line: 47 characters a line. 21 full lines fit, 22 do not.
  EXPECT_EQ(VeskUtil::getHexPrintable(data, 21 * 18, 18, nullptr).size(), 21u * 47u);
  // Twenty-one lines are 987 characters; twenty-two would be 22 × 47 = 1034, over the 1024 limit.
  EXPECT_EQ(VeskUtil::getHexPrintable(data, 22 * 18, 18, nullptr), kTooLarge);
  // Below 3 per line the old estimate cannot be used; the real size still guards.
  EXPECT_EQ(VeskUtil::getHexPrintable(data, 255, 1, nullptr).size(), 255u * 4u);
  EXPECT_EQ(VeskUtil::getHexPrintable(data, 256, 1, nullptr), kTooLarge);
  // A separator makes lines longer than the estimate thinks.
  char colon[] = ":";
  // A colon after each byte makes 3 characters a byte: 400 × 3 plus 10 line ends is 1220.
  EXPECT_EQ(VeskUtil::getHexPrintable(data, 400, 40, colon), kTooLarge);
  // The old estimate's rejections stay: 294 bytes at 5 per line would make 824
  // characters, but (294 / 2) * 7 = 1029 > 1024.
  EXPECT_EQ(VeskUtil::getHexPrintable(data, 294, 5, nullptr), kTooLarge);
  // 292 bytes at 5 per line are 58 lines of 14 characters ("XXXX XXXX XX\r\n") plus a 2-byte line
  // "XXXX \r\n" of 7: 812 + 7 = 819. The old estimate (292 / 2) × 7 = 1022 stays within 1024.
  EXPECT_EQ(VeskUtil::getHexPrintable(data, 292, 5, nullptr).size(), 819u);
  // The size check comes before the null check.
  EXPECT_EQ(VeskUtil::getHexPrintable(nullptr, 5000, 18, nullptr), kTooLarge);
}

TEST(VeskUtil, HexPrintableDump) {
  // Only 0xC1 is mapped to a letter; every other byte translates to '?'.
  std::string ebcdic(256, '?');
  ebcdic[0xC1] = 'A';
  struct Case {
    const char* name;
    std::string data;
    int perLine;
    bool translate;
    std::string expected;
  };
  // With 12 per line the hex is a group of 8 bytes and a group of 4, padded to 25 columns, then "
  // - " and the characters. Here bytes below '0' show as a dot, so " !/0" gives "...0", unlike the
  // log file dump.
  const Case cases[] = {
      {"full line of 12", "0123456789AB", 12, false,
       "3031323334353637 38394142 - 0123456789AB\r\n"},
      {"below '0' shows a dot", " !/0", 12, false, "20212f30" + std::string(17, ' ') + " - ...0\r\n"},
      {"two lines", "0123456789ABCD", 12, false,
       "3031323334353637 38394142 - 0123456789AB\r\n4344" + std::string(21, ' ') + " - CD\r\n"},
      {"translated", "\xC1\x3F", 12, true, "c13f" + std::string(21, ' ') + " - A.\r\n"},
      {"empty", "", 12, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A mutable copy gives a non-const char pointer to pass in.
    std::string data = c.data;
    EXPECT_EQ(VeskUtil::getHexPrintableDump(data.data(), static_cast<int>(data.size()), c.perLine,
                                            c.translate, ebcdic.data()),
              c.expected);
  }
}

TEST(VeskUtil, ReplaceString) {
  struct Case {
    std::string text;
    const char* search;
    const char* replacement;
    std::string expected;
    int count;
  };
  // Matches are replaced left to right without searching the inserted text again, so "aaa" with
  // "aa" gives six a's and a count of 3. An empty search string replaces nothing and counts 0.
  const Case cases[] = {
      {"aaa", "a", "aa", "aaaaaa", 3},
      {"a.b.c", ".", "", "abc", 2},
      {"abcabc", "bc", "x", "axax", 2},
      {"abc", "z", "y", "abc", 0},
      {"abc", "", "y", "abc", 0},
      {"", "a", "b", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + "/" + c.search);
    // Starting from -1 shows that replaceString sets the count even when nothing is replaced.
    int count = -1;
    EXPECT_EQ(VeskUtil::replaceString(c.text, c.search, c.replacement, count), c.expected);
    EXPECT_EQ(count, c.count);
  }
}

}  // namespace
