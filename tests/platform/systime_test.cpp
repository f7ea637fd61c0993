// SPDX-License-Identifier: Apache-2.0
// SYSTEMTIME conversions: POSIX times and back, and the clock readings.
#include "platform/winapi/systime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// Expected fields follow SYSTEMTIME order: year, month, day of week (0 is Sunday), day, hour,
// minute, second, milliseconds. 1 January 1970 was a Thursday, hence the 4. The last case checks
// that one second before the epoch works.
TEST(SystemTime, ConvertsPosixTimesBothWays) {
  struct Case {
    ::time_t seconds;
    long nanoseconds;
    SYSTEMTIME expected;
  };
  const Case cases[] = {
      {0, 0, {1970, 1, 4, 1, 0, 0, 0, 0}},
      {951782400, 999999999, {2000, 2, 2, 29, 0, 0, 0, 999}},  // a leap day
      {2524607999, 0, {2049, 12, 5, 31, 23, 59, 59, 0}},
      {-1, 0, {1969, 12, 3, 31, 23, 59, 59, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    SYSTEMTIME out{};
    ASSERT_TRUE(TimespecToSystemTime(::timespec{c.seconds, c.nanoseconds}, &out));
    EXPECT_EQ(std::memcmp(&out, &c.expected, sizeof out), 0)
        << out.wYear << "-" << out.wMonth << "-" << out.wDay << " " << out.wDayOfWeek << " "
        << out.wHour << ":" << out.wMinute << ":" << out.wSecond << "." << out.wMilliseconds;
    ::timespec back{};
    ASSERT_TRUE(SystemTimeToTimespec(out, &back));
    EXPECT_EQ(back.tv_sec, c.seconds);
    // Only whole milliseconds come back, so 999999999 ns returns as 999000000.
    EXPECT_EQ(back.tv_nsec, c.nanoseconds / 1000000 * 1000000);
  }
  // 2^50 seconds is millions of years, beyond what the 16-bit wYear can hold. The call fails and
  // must leave the output untouched.
  SYSTEMTIME untouched{1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(TimespecToSystemTime(::timespec{static_cast<::time_t>(1) << 50, 0}, &untouched));
  EXPECT_EQ(untouched.wYear, 1);
}

TEST(SystemTime, ClockReadingsAgree) {
  SYSTEMTIME local{};
  SYSTEMTIME utc{};
  GetLocalTime(&local);
  GetSystemTime(&utc);
  // The clock's actual value is unknown, so only ranges are checked.
  EXPECT_GE(utc.wYear, 2024);
  EXPECT_GE(local.wMonth, 1);
  EXPECT_LE(local.wMonth, 12);
  // Local and UTC differ by whole or half hours at most a day apart.
  EXPECT_LE(std::abs(local.wYear - utc.wYear), 1);
}
