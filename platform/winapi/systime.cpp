// SPDX-License-Identifier: Apache-2.0
// Clock readings and conversions between POSIX times and SYSTEMTIME.
#include "platform/winapi/systime.h"

namespace {

// tm counts years from 1900 and months from 0, hence the offsets. Milliseconds are truncated, so
// 999999999 ns gives 999.
void FromTm(const ::tm& tm, long nanoseconds, SYSTEMTIME* out) {
  out->wYear = static_cast<WORD>(tm.tm_year + 1900);
  out->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  out->wDay = static_cast<WORD>(tm.tm_mday);
  out->wHour = static_cast<WORD>(tm.tm_hour);
  out->wMinute = static_cast<WORD>(tm.tm_min);
  out->wSecond = static_cast<WORD>(tm.tm_sec);
  out->wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}

::timespec Now() {
  ::timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

}  // namespace

void GetLocalTime(SYSTEMTIME* time) {
  const ::timespec now = Now();
  ::tm tm{};
  ::localtime_r(&now.tv_sec, &tm);
  FromTm(tm, now.tv_nsec, time);
}

void GetSystemTime(SYSTEMTIME* time) { TimespecToSystemTime(Now(), time); }

DWORD GetTickCount() {
  ::timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // The sum is taken in 64 bits and cut to 32, so the count wraps to 0 after 2^32 ms, about 49.7
  // days.
  const auto ms = static_cast<unsigned long long>(now.tv_sec) * 1000ULL +
                  static_cast<unsigned long long>(now.tv_nsec) / 1000000ULL;
  return static_cast<DWORD>(ms);  // wraps as the platform's counter does
}

BOOL TimespecToSystemTime(const ::timespec& in, SYSTEMTIME* out) {
  ::tm tm{};
  if (!::gmtime_r(&in.tv_sec, &tm)) return FALSE;
  // gmtime_r succeeds for years a SYSTEMTIME word cannot hold, so the range is checked before
  // anything is written to out.
  if (tm.tm_year + 1900 < 0 || tm.tm_year + 1900 > 0xFFFF) return FALSE;
  FromTm(tm, in.tv_nsec, out);
  return TRUE;
}

BOOL SystemTimeToTimespec(const SYSTEMTIME& in, ::timespec* out) {
  ::tm tm{};
  // Only the date and time fields are read; wDayOfWeek is ignored and timegm works out the rest.
  tm.tm_year = static_cast<int>(in.wYear) - 1900;
  tm.tm_mon = static_cast<int>(in.wMonth) - 1;
  tm.tm_mday = in.wDay;
  tm.tm_hour = in.wHour;
  tm.tm_min = in.wMinute;
  tm.tm_sec = in.wSecond;
  // With a 64-bit time_t every 16-bit year is representable.
  out->tv_sec = ::timegm(&tm);
  // Milliseconds past 999 are reduced, not carried: 1500 gives 500 ms and the extra second is
  // dropped.
  out->tv_nsec = static_cast<long>(in.wMilliseconds % 1000) * 1000000;
  return TRUE;
}
