// SPDX-License-Identifier: Apache-2.0
// Wall-clock times and calendar dates, printed in the Brazilian or the U.S. English convention.
#pragma once

#include <openssl/types.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "quenor/base/veskobject.h"
#include "quenor/export.h"

// A time of day: hour, minute, second, never range-checked.
class QUENOR_EXPORT VeskTime : public VeskObject {
 public:
  // The current local time of day.
  VeskTime();
  // Taken unchanged.
  VeskTime(int hour, int minute, int second);

  const char* GetClassNameA() const override { return "VeskTime"; }

  // The hours added to the GMT hour of a certificate time: 0, so certificate times
  // print as stored, in GMT, which is what their labels say.
  int getGMTToLocal();

  int getHour() const { return m_hour; }
  int getMinute() const { return m_minute; }
  int getSecond() const { return m_second; }

 protected:
  int m_hour;
  int m_minute;
  int m_second;
};

// A calendar date with a time of day. Built once, never changed; the date and the
// time fields are independent (no time shift carries into the date). Invalid
// fields are kept and print as the numbers they are.
class QUENOR_EXPORT VeskDate : public VeskTime {
 public:
  // The date convention, a plain integer on every interface: values other than
  // these two print star placeholders.
  enum DateFormat : int { Brazilian = 1, USEnglish = 2 };

  // Today's local date and time.
  VeskDate();
  // Day, month and year unchanged; the current local time of day.
  VeskDate(int day, int month, int year);
  // From a C broken-down time; null gives today's date and time.
  explicit VeskDate(const ::tm* time);
  // The time of day of the given time, with today's local date.
  explicit VeskDate(const VeskTime& time);
  // From an ASN.1 UTCTime or GeneralizedTime; another type gives year -1. Unreadable
  // pairs of digits read as 0; null gives year -1 and zero fields.
  explicit VeskDate(const ASN1_TIME* time);

  VeskDate(const VeskDate&) = delete;
  VeskDate& operator=(const VeskDate&) = delete;

  const char* GetClassNameA() const override { return "VeskDate"; }

  std::string getDate(DateFormat format);
  std::string getDateTime(DateFormat format);
  // Weekday, a comma, CR LF, then the date and time.
  std::string getDateTimeString(DateFormat format);
  // Weekday, a comma, a blank, then the date and time, on one line.
  std::string getLocalTimeStamp(DateFormat format);
  // The name of weekday 1 (Monday) to 7 (Sunday); any other number means this
  // date's own weekday. Portuguese for Brazilian, English for any other format.
  std::string getDayOfWeek(DateFormat format, int weekday);

  // Compares the calendar dates only: negative when this one is earlier, 0 when
  // the same day, positive when later.
  int CompareTo(VeskDate& other);

  int getDay() const { return m_day; }
  int getMonth() const { return m_month; }
  int getYear() const { return m_year; }

 private:
  // Today's local date and the current time of day.
  void SetNow();
  void SetDate(int day, int month, int year);
  // This date's weekday, 1 = Monday ... 7 = Sunday.
  int OwnWeekday() const;

  int m_day = 0;
  int m_month = 0;
  int m_year = 0;
  // Days since 1 January 1970 in the proleptic Gregorian calendar; out-of-range
  // months carry into the year, out-of-range days into the month.
  std::int64_t m_dayNumber = 0;
};
