// SPDX-License-Identifier: Apache-2.0
// Dates and times: construction from clocks, C and ASN.1 times, printed forms and calendar arithmetic.
#include "quenor/base/veskdate.h"

#include <openssl/asn1.h>

#include <cstdio>

#include "platform/winapi/systime.h"

namespace {

// Monday first; the Portuguese names are Windows-1252 bytes.
constexpr const char* kPortugueseDays[7] = {"Segunda-Feira", "Ter\xE7" "a-Feira",
                                            "Quarta-Feira",  "Quinta-Feira",
                                            "Sexta-Feira",   "S\xE1" "bado",
                                            "Domingo"};
constexpr const char* kEnglishDays[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                         "Friday", "Saturday", "Sunday"};

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days from 1970-01-01 to the given proleptic Gregorian date. The year is counted
// from March so that the leap day falls at its end.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
  // Months outside 1-12 carry into the year.
  year += FloorDiv(month - 1, 12);
  month = month - 1 - 12 * FloorDiv(month - 1, 12) + 1;
  if (month <= 2) --year;
  const std::int64_t era = FloorDiv(year, 400);
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t monthFromMarch = (month + 9) % 12;
  const std::int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// Reads up to width characters of text from pos as a C library decimal conversion
// would: optional sign, then digits up to the first other character; nothing
// readable gives 0. Characters past the end of the text count as absent.
int ReadNumber(const unsigned char* text, int length, int pos, int width) {
  int i = pos;
  const int end = pos + width < length ? pos + width : length;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int value = 0;
  for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

bool IsKnown(VeskDate::DateFormat format) {
  return format == VeskDate::Brazilian || format == VeskDate::USEnglish;
}

template <typename... Args>
std::string Format(const char* format, Args... args) {
  char buffer[160];
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  if (n < 0) return std::string();
  return std::string(buffer, static_cast<std::size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

}  // namespace

VeskTime::VeskTime() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  m_hour = now.wHour;
  m_minute = now.wMinute;
  m_second = now.wSecond;
}

VeskTime::VeskTime(int hour, int minute, int second)
    : m_hour(hour), m_minute(minute), m_second(second) {}

int VeskTime::getGMTToLocal() { return 0; }

VeskDate::VeskDate() : VeskTime(0, 0, 0) { SetNow(); }

VeskDate::VeskDate(int day, int month, int year) { SetDate(day, month, year); }

VeskDate::VeskDate(const ::tm* time) {
  if (!time) {
    SetNow();
    return;
  }
  m_hour = time->tm_hour;
  m_minute = time->tm_min;
  m_second = time->tm_sec;
  SetDate(time->tm_mday, time->tm_mon + 1, time->tm_year + 1900);
}

VeskDate::VeskDate(const VeskTime& time)
    : VeskTime(time.getHour(), time.getMinute(), time.getSecond()) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  SetDate(now.wDay, now.wMonth, now.wYear);
}

VeskDate::VeskDate(const ASN1_TIME* time) : VeskTime(0, 0, 0) {
  if (!time) {
    SetDate(0, 0, -1);
    return;
  }
  const unsigned char* text = ::ASN1_STRING_get0_data(time);
  const int length = text ? ::ASN1_STRING_length(time) : 0;
  const auto at = [&](int i) { return i < length ? text[i] : static_cast<unsigned char>(0); };
  int year = -1;
  int rest = 0;
  switch (::ASN1_STRING_type(time)) {
    case V_ASN1_GENERALIZEDTIME:
      year = ReadNumber(text, length, 0, 4);
      rest = 4;
      break;
    case V_ASN1_UTCTIME: {
      const int value = 10 * (at(0) - '0') + (at(1) - '0');
      // Unsigned, so that non-digits (a negative value) never count as the 2000s.
      year = (static_cast<unsigned>(value) < 50u ? value + 100 : value) + 1900;
      rest = 2;
      break;
    }
    default:
      break;
  }
  const int month = ReadNumber(text, length, rest, 2);
  const int day = ReadNumber(text, length, rest + 2, 2);
  m_hour = ReadNumber(text, length, rest + 4, 2) + getGMTToLocal();
  m_minute = ReadNumber(text, length, rest + 6, 2);
  m_second = ReadNumber(text, length, rest + 8, 2);
  SetDate(day, month, year);
}

void VeskDate::SetNow() {
  // One reading for both, so that a date and time taken at midnight agree.
  SYSTEMTIME now;
  GetLocalTime(&now);
  m_hour = now.wHour;
  m_minute = now.wMinute;
  m_second = now.wSecond;
  SetDate(now.wDay, now.wMonth, now.wYear);
}

void VeskDate::SetDate(int day, int month, int year) {
  m_day = day;
  m_month = month;
  m_year = year;
  m_dayNumber = DaysFromCivil(year, month, day);
}

int VeskDate::OwnWeekday() const {
  // 1 January 1970 was a Thursday (4).
  const std::int64_t fromMonday = (m_dayNumber + 3) % 7;
  return static_cast<int>(fromMonday < 0 ? fromMonday + 7 : fromMonday) + 1;
}

std::string VeskDate::getDate(DateFormat format) {
  if (!IsKnown(format)) return "**/**/**";
  const bool br = format == Brazilian;
  return Format("%02d/%02d/%04d", br ? m_day : m_month, br ? m_month : m_day, m_year);
}

std::string VeskDate::getDateTime(DateFormat format) {
  if (!IsKnown(format)) return "**/**/** - **:**:**";
  const bool br = format == Brazilian;
  return Format("%02d/%02d/%04d - %02d:%02d:%02d h", br ? m_day : m_month, br ? m_month : m_day,
                m_year, m_hour, m_minute, m_second);
}

std::string VeskDate::getDateTimeString(DateFormat format) {
  if (!IsKnown(format)) return "*******,\r\n**/**/** - **:**:**";
  return getDayOfWeek(format, 0) + ",\r\n" + getDateTime(format);
}

std::string VeskDate::getLocalTimeStamp(DateFormat format) {
  if (!IsKnown(format)) return "*******, **/**/** - **:**:**";
  return getDayOfWeek(format, 0) + ", " + getDateTime(format);
}

std::string VeskDate::getDayOfWeek(DateFormat format, int weekday) {
  const int day = (weekday >= 1 && weekday <= 7) ? weekday : OwnWeekday();
  return (format == Brazilian ? kPortugueseDays : kEnglishDays)[day - 1];
}

int VeskDate::CompareTo(VeskDate& other) {
  return m_dayNumber < other.m_dayNumber ? -1 : (m_dayNumber > other.m_dayNumber ? 1 : 0);
}
