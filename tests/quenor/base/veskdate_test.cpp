// SPDX-License-Identifier: Apache-2.0
// Dates: printed forms in both conventions, weekdays, comparison, ASN.1 times of real certificates.
#include "quenor/base/veskdate.h"

#include <gtest/gtest.h>
#include <openssl/asn1.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace {

using DF = VeskDate::DateFormat;
// Value 0 of DateFormat. The cases expect it to print placeholders, just as the value 7 does.
constexpr DF kOther = static_cast<DF>(0);

// 14:07:09 on Monday 5 March 2007.
::tm Moment() {
  ::tm t{};
  // tm_year counts years since 1900 and tm_mon counts months from 0, so 107 and 2 give the year
  // and month named above. Every other field, tm_wday included, stays 0.
  t.tm_year = 107;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 14;
  t.tm_min = 7;
  t.tm_sec = 9;
  return t;
}

// Moment leaves tm_wday at 0, yet the expected names belong to the real weekday, so VeskDate works
// out the weekday from the date. Brazilian puts the day first and USEnglish the month first. The
// DateTimeString form breaks after the weekday with CRLF where the stamp uses a space. Any unknown
// format prints asterisk placeholders.
TEST(VeskDate, PrintsBothConventionsAndPlaceholders) {
  const ::tm t = Moment();
  VeskDate d(&t);
  struct Case {
    DF format;
    const char* date;
    const char* dateTime;
    const char* dateTimeString;
    const char* stamp;
  };
  const Case cases[] = {
      {VeskDate::Brazilian, "05/03/2007", "05/03/2007 - 14:07:09 h",
       "Segunda-Feira,\r\n05/03/2007 - 14:07:09 h", "Segunda-Feira, 05/03/2007 - 14:07:09 h"},
      {VeskDate::USEnglish, "03/05/2007", "03/05/2007 - 14:07:09 h",
       "Monday,\r\n03/05/2007 - 14:07:09 h", "Monday, 03/05/2007 - 14:07:09 h"},
      {kOther, "**/**/**", "**/**/** - **:**:**", "*******,\r\n**/**/** - **:**:**",
       "*******, **/**/** - **:**:**"},
      {static_cast<DF>(7), "**/**/**", "**/**/** - **:**:**", "*******,\r\n**/**/** - **:**:**",
       "*******, **/**/** - **:**:**"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    EXPECT_EQ(d.getDate(c.format), c.date);
    EXPECT_EQ(d.getDateTime(c.format), c.dateTime);
    EXPECT_EQ(d.getDateTimeString(c.format), c.dateTimeString);
    EXPECT_EQ(d.getLocalTimeStamp(c.format), c.stamp);
  }
}

TEST(VeskDate, OutOfRangeFieldsPrintAsNumbers) {
  // Arguments go in day, month, year order and are stored unchecked. The output matches zero
  // padding to width 2 for day and month and width 4 for the year, counting the minus sign.
  VeskDate d(0, 13, -1);
  EXPECT_EQ(d.getDate(VeskDate::Brazilian), "00/13/-001");
}

// A number of 0 selects the object's own weekday. The other cases show the numbering: 2, 6 and 7
// answer the names expected for those days, and 8 answers Monday here.
TEST(VeskDate, WeekdayNamesByNumberOrOwnDate) {
  VeskDate monday(5, 3, 2007);
  EXPECT_EQ(monday.getDayOfWeek(VeskDate::Brazilian, 6), "S\xE1" "bado");
  EXPECT_EQ(monday.getDayOfWeek(VeskDate::Brazilian, 2), "Ter\xE7" "a-Feira");
  EXPECT_EQ(monday.getDayOfWeek(VeskDate::Brazilian, 0), "Segunda-Feira");
  EXPECT_EQ(monday.getDayOfWeek(VeskDate::USEnglish, 8), "Monday");
  // The one form that answers English for an unknown convention.
  EXPECT_EQ(monday.getDayOfWeek(kOther, 7), "Sunday");

  // Own weekdays across centuries, leap days and the epoch.
  struct Case {
    int day, month, year;
    const char* name;
  };
  // Cases fall on both sides of the epoch and on a leap day in a century year. The 1900 case
  // expects a Gregorian non-leap year.
  const Case cases[] = {{1, 1, 1970, "Thursday"}, {29, 2, 2000, "Tuesday"},
                        {31, 12, 1969, "Wednesday"}, {1, 3, 1900, "Thursday"},
                        {31, 12, 2049, "Friday"},    {15, 10, 1582, "Friday"}};
  for (const Case& c : cases) {
    VeskDate d(c.day, c.month, c.year);
    // Streaming the Brazilian form names the failing date in the message.
    EXPECT_EQ(d.getDayOfWeek(VeskDate::USEnglish, 0), c.name) << d.getDate(VeskDate::Brazilian);
  }
}

// Morning and evening of the same day compare equal, so CompareTo ignores the time. The last check
// shows an earlier year compares lower whatever its month and day.
TEST(VeskDate, ComparesCalendarDatesOnly) {
  ::tm morning = Moment();
  ::tm evening = Moment();
  morning.tm_hour = 1;
  evening.tm_hour = 23;
  VeskDate a(&morning);
  VeskDate b(&evening);
  EXPECT_EQ(a.CompareTo(b), 0);
  VeskDate earlier(28, 2, 2007);
  VeskDate later(1, 1, 2008);
  EXPECT_LT(earlier.CompareTo(a), 0);
  EXPECT_GT(later.CompareTo(a), 0);
  EXPECT_LT(VeskDate(31, 12, 1999).CompareTo(later), 0);
}

TEST(VeskDate, TimeConstructorTakesTodaysDate) {
  // VeskTime stores out-of-range hour, minute and second unchecked, and VeskDate(VeskTime) passes
  // them through verbatim. It takes its date from today, compared here against a
  // default-constructed VeskDate.
  VeskTime t(25, 61, -1);
  VeskDate fromTime(t);
  VeskDate today;
  EXPECT_EQ(fromTime.getHour(), 25);
  EXPECT_EQ(fromTime.getMinute(), 61);
  EXPECT_EQ(fromTime.getSecond(), -1);
  EXPECT_EQ(fromTime.getDate(VeskDate::Brazilian), today.getDate(VeskDate::Brazilian));
  EXPECT_STREQ(fromTime.GetClassNameA(), "VeskDate");
  EXPECT_STREQ(t.GetClassNameA(), "VeskTime");
}

// Deleters, so unique_ptr releases OpenSSL objects with their own free functions.
struct X509Free {
  void operator()(X509* x) const { ::X509_free(x); }
};
struct Asn1Free {
  void operator()(ASN1_STRING* s) const { ::ASN1_STRING_free(s); }
};

// A signed certificate with the given validity texts, encoded and read back, so
// the times are those a parsed certificate carries.
std::unique_ptr<X509, X509Free> CertificateWith(const char* notBefore, const char* notAfter) {
  // Builds a minimal self-signed certificate with a freshly generated P-256 key. The version value
  // 2 is the X.509 encoding of v3.
  std::unique_ptr<X509, X509Free> cert(::X509_new());
  EVP_PKEY* key = ::EVP_EC_gen("P-256");
  ::X509_set_version(cert.get(), 2);
  ::ASN1_INTEGER_set(::X509_get_serialNumber(cert.get()), 7);
  // ASN1_TIME_set_string takes the type from the text's form: 12 digits become UTCTime and 14
  // digits GeneralizedTime. The test relies on this split.
  EXPECT_EQ(::ASN1_TIME_set_string(::X509_getm_notBefore(cert.get()), notBefore), 1);
  EXPECT_EQ(::ASN1_TIME_set_string(::X509_getm_notAfter(cert.get()), notAfter), 1);
  X509_NAME* name = ::X509_get_subject_name(cert.get());
  ::X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("dates"), -1, -1, 0);
  ::X509_set_issuer_name(cert.get(), name);
  ::X509_set_pubkey(cert.get(), key);
  EXPECT_GT(::X509_sign(cert.get(), key, ::EVP_sha256()), 0);
  ::EVP_PKEY_free(key);
  unsigned char* der = nullptr;
  // i2d_X509 allocates der when given a null pointer. d2i_X509 advances the pointer it is handed,
  // so it gets the copy p and der stays valid for OPENSSL_free.
  const int length = ::i2d_X509(cert.get(), &der);
  const unsigned char* p = der;
  std::unique_ptr<X509, X509Free> parsed(::d2i_X509(nullptr, &p, length));
  ::OPENSSL_free(der);
  return parsed;
}

std::unique_ptr<ASN1_STRING, Asn1Free> RawTime(int type, const char* text) {
  // Makes an ASN.1 string of any type holding the raw text (length -1 means up to the NUL). This
  // lets the parser see texts no certificate encoder would produce.
  std::unique_ptr<ASN1_STRING, Asn1Free> s(::ASN1_STRING_type_new(type));
  ::ASN1_STRING_set(s.get(), text, -1);
  return s;
}

TEST(VeskDate, ReadsCertificateTimes) {
  // The two-digit UTCTime year 49 must read as 2049 and 50 as 1950, the below-50 rule. The
  // GeneralizedTime year is taken as written.
  auto cert = CertificateWith("491231235959Z", "20071231120000Z");
  ASSERT_TRUE(cert);
  ASSERT_EQ(::ASN1_STRING_type(::X509_get0_notBefore(cert.get())), V_ASN1_UTCTIME);
  VeskDate utc(::X509_get0_notBefore(cert.get()));
  EXPECT_EQ(utc.getDateTime(VeskDate::Brazilian), "31/12/2049 - 23:59:59 h");
  VeskDate generalized(::X509_get0_notAfter(cert.get()));
  EXPECT_EQ(generalized.getDateTime(VeskDate::USEnglish), "12/31/2007 - 12:00:00 h");

  auto fifties = CertificateWith("500101000000Z", "20500101000000Z");
  ASSERT_TRUE(fifties);
  EXPECT_EQ(VeskDate(::X509_get0_notBefore(fifties.get())).getYear(), 1950);
}

TEST(VeskDate, ReadsUnusualTimeTexts) {
  struct Case {
    int type;
    const char* text;
    int year, month, day, hour, minute, second;
  };
  // Each year digit is read as character minus '0', the year as 10 times the first plus the
  // second, then tested unsigned against 50. "X7" gives 10*40+7 = 407, not below 50, so 2307. The
  // empty text reads NULs: 10*(-48)-48 = -528 is huge as unsigned, so it is also not below 50,
  // giving 1372.
  const Case cases[] = {
      // Seconds missing: the "Z" reads as 0.
      {V_ASN1_UTCTIME, "0703051407Z", 2007, 3, 5, 14, 7, 0},
      // A non-digit year is not below 50 when read unsigned.
      {V_ASN1_UTCTIME, "X70305140709Z", 1900 + 10 * ('X' - '0') + 7, 3, 5, 14, 7, 9},
      // Another type: no year, the fields start at once.
      {V_ASN1_IA5STRING, "0305140709", -1, 3, 5, 14, 7, 9},
      // Truncated text: absent pairs read as 0, nothing is read past the end.
      {V_ASN1_GENERALIZEDTIME, "200703", 2007, 3, 0, 0, 0, 0},
      {V_ASN1_UTCTIME, "", 1900 + 10 * -'0' - '0', 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto time = RawTime(c.type, c.text);
    VeskDate d(time.get());
    EXPECT_EQ(d.getYear(), c.year);
    EXPECT_EQ(d.getMonth(), c.month);
    EXPECT_EQ(d.getDay(), c.day);
    EXPECT_EQ(d.getHour(), c.hour);
    EXPECT_EQ(d.getMinute(), c.minute);
    EXPECT_EQ(d.getSecond(), c.second);
  }
}

}  // namespace
