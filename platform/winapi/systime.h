// SPDX-License-Identifier: Apache-2.0
// Calendar times in the platform's broken-down form, and the clock readings that fill them.
#pragma once

#include <ctime>

#include "platform/export.h"
#include "platform/winapi/winapi.h"

// A broken-down time: 16 bytes, every field a 16-bit word. Month 1-12, day of week
// 0 = Sunday, as the platform defines it.
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

// The current local time and the current UTC time. Never fail.
VESK_PLATFORM_EXPORT void GetLocalTime(SYSTEMTIME* time);
VESK_PLATFORM_EXPORT void GetSystemTime(SYSTEMTIME* time);

// Milliseconds on a steady clock (unaffected by changes of the date), wrapping
// after 2^32 ms; only differences between two readings mean anything.
VESK_PLATFORM_EXPORT DWORD GetTickCount();

// A POSIX time (seconds and nanoseconds since 1970 UTC) as a UTC SYSTEMTIME: a time
// outside the years 0-65535 gives FALSE and leaves the output untouched. And back:
// the day of week is ignored, fields out of range carry over as timegm does.
VESK_PLATFORM_EXPORT BOOL TimespecToSystemTime(const ::timespec& in, SYSTEMTIME* out);
VESK_PLATFORM_EXPORT BOOL SystemTimeToTimespec(const SYSTEMTIME& in, ::timespec* out);
