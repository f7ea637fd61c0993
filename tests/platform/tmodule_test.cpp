// SPDX-License-Identifier: Apache-2.0
// String tables: lookups, truncation, and the catalogue shared by every module.
#include "platform/window/tmodule.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const TStringEntry kEntries[] = {{60001, "first"}, {60003, "a somewhat longer text"}};
const TStringTable kTable = {kEntries, 2};

}  // namespace

// The buffer holds 8 chars, so the 22-char text is cut to 7 plus the terminator, and the count
// returned is 7. The one-argument overload returns the whole text.
TEST(TModule, LoadStringCopiesTerminatesAndTruncates) {
  TModule module("test", nullptr, &kTable);
  char buffer[8];
  EXPECT_EQ(module.LoadString(60001, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "first");
  EXPECT_EQ(module.LoadString(60003, buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "a somew");
  EXPECT_EQ(module.LoadString(60003), "a somewhat longer text");
}

// 60002 lies between the two entries and is absent, so the call returns 0 and the buffer keeps
// "keep".
TEST(TModule, MissingIdAnswersZeroAndLeavesBufferAlone) {
  TModule module("test", nullptr, &kTable);
  char buffer[8] = "keep";
  EXPECT_EQ(module.LoadString(60002, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(module.LoadString(60002), "");
}

// A module built with a table adds it to a catalogue that FindString searches from any module.
// "host" has no table of its own, yet it finds "first" only while library is alive.
TEST(TModule, AnyModuleFindsEveryLiveTable) {
  TModule bare("host", nullptr);
  EXPECT_EQ(bare.FindString(60001), nullptr);
  {
    TModule library(nullptr, nullptr, &kTable);
    EXPECT_STREQ(bare.FindString(60001), "first");
    EXPECT_STREQ(TModule::FindCatalogueString(60003), "a somewhat longer text");
  }
  EXPECT_EQ(bare.FindString(60001), nullptr) << "a destroyed module's table must leave the catalogue";
}
