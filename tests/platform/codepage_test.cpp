// SPDX-License-Identifier: Apache-2.0
// Windows-1252 texts reach displays as UTF-8 and come back unchanged.
#include "platform/winapi/codepage.h"

#include <gtest/gtest.h>

TEST(CodePage, ConvertsEachByteAndBack) {
  struct Case {
    std::string cp1252;
    std::string utf8;
  };
  const Case cases[] = {
      {"Keyboard", "Keyboard"},
      {"\xC7", "\xC3\x87"},                 // C cedilla of the keyboard names
      {"\xB4 (Acute)", "\xC2\xB4 (Acute)"}, // acute accent
      {"\x80", "\xE2\x82\xAC"},             // euro sign
      {"\x81", "\xC2\x81"},                 // undefined byte kept as its C1 control
      {"S\xE1" "bado", "S\xC3\xA1" "bado"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
  }
}

TEST(CodePage, EveryByteRoundTrips) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(CodePage, UnmappableAndMalformedUtf8BecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1252("\xE2\x98\x83"), "?");   // snowman: no Windows-1252 byte
  EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");         // truncated sequence at the end
  EXPECT_EQ(Utf8ToCp1252("\xC3(x"), "?(x");       // bad continuation byte
  EXPECT_EQ(Utf8ToCp1252("\xFF"), "?");
}

TEST(CodePage, WideTextsAreTheBytesWidenedOneForOne) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::wstring wide = Cp1252ToWide(all);
  ASSERT_EQ(wide.size(), all.size());
  EXPECT_EQ(wide[0x80 - 1], L'\x20AC');  // the euro sign, not U+0080
  std::string back;
  ASSERT_TRUE(WideToCp1252(wide, back));
  EXPECT_EQ(back, all);
  // Characters no byte stands for: the text cannot be narrowed.
  for (const wchar_t* refused : {L"snow \x2603", L"\x0080", L"\xD800", L"\x1F600"}) {
    EXPECT_FALSE(WideToCp1252(refused, back));
  }
}
