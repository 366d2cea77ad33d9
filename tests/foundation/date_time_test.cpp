/*
 * Checks the conversions between calendar dates, times, zones and text, where a moment is one
 * double: whole days since 1899-12-30 plus the time of day as a fraction. The calendar tests pin
 * the day arithmetic to fixed numbers, to a calendar walked day by day and to Python's datetime.
 * The parser and formatter tests then build most of their expected values with the same encoding
 * functions, so a fault in those shows up in many places at once. Refused input is tested as
 * closely as accepted input, including what happens to the output arguments. The tests share only
 * constants and can run in any order.
 */
#include "foundation/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "tests/foundation/python_runner.h"

namespace {

// Zones are fractions of a day like times, so +05:00 is 5 * kHour.
constexpr double kHour = 1.0 / 24;
// A billionth of a day is about 86 microseconds: wide enough for the rounding of sums of
// fractions, yet far below one millisecond, so a result that is off by a millisecond still fails.
constexpr double kTolerance = 1e-9;
constexpr double kInfinity = HUGE_VAL;

double Date(uint16_t y, uint16_t m, uint16_t d) { return EncodeDate(y, m, d); }
double Time(uint16_t h, uint16_t m, uint16_t s, uint16_t ms = 0) { return EncodeTime(h, m, s, ms); }

// 20170304130509 as 2017-03-04T13:05:09.
std::string IsoOf(const std::string& compact) {
  // The pieces are cut at fixed positions, so the text must have a four-digit year and all 14
  // digits.
  return compact.substr(0, 4) + "-" + compact.substr(4, 2) + "-" + compact.substr(6, 2) + "T" +
         compact.substr(8, 2) + ":" + compact.substr(10, 2) + ":" + compact.substr(12, 2);
}

// Runs one of the three compact formatters, which share this signature, and returns the text as a
// string, so that the local buffer is copied before it goes away.
std::string Compact(int16_t (*format)(double, char*, uint32_t), double serial) {
  char buffer[32];
  EXPECT_EQ(format(serial, buffer, sizeof buffer), 0) << serial;
  return buffer;
}

TEST(CalendarTest, LeapYearsAndEncoding) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2016));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2017));
  EXPECT_EQ(Date(1899, 12, 30), 0.0);
  // The epoch 1899-12-30 is 0 and 1899-12-31 is 1, which makes the first day of 1900 number 2.
  EXPECT_EQ(Date(1900, 1, 1), 2.0);
  EXPECT_EQ(Date(1899, 12, 29), -1.0);
  EXPECT_EQ(Date(1, 1, 1), -693593.0);
  // EncodeDate does not check: months and days count on.
  EXPECT_EQ(Date(2017, 13, 1), Date(2018, 1, 1));
  EXPECT_EQ(Date(2017, 0, 1), Date(2016, 12, 1));
  EXPECT_EQ(Date(2017, 1, 32), Date(2017, 2, 1));
  EXPECT_EQ(Date(2017, 3, 0), Date(2017, 2, 28));

  // 123 is a marker: a refused date must leave it in place, while an accepted one must replace it.
  double result = 123;
  EXPECT_EQ(TryEncodeDate(2016, 2, 29, result), 0);
  EXPECT_EQ(result, Date(2016, 2, 29));
  struct Ymd {
    uint16_t y, m, d;
  };
  // The list covers a century year that is not a leap year, year 0, and months and days just
  // outside their ranges. EncodeDate would count on from some of these; TryEncodeDate must refuse
  // them.
  const Ymd refused[] = {{2017, 2, 29}, {1900, 2, 29}, {2017, 2, 30}, {0, 1, 1},
                         {2017, 13, 1}, {2017, 0, 1},  {2017, 4, 31}, {2017, 1, 0}};
  for (const Ymd& bad : refused) {
    result = 123;
    EXPECT_EQ(TryEncodeDate(bad.y, bad.m, bad.d, result), -1) << bad.y << "-" << bad.m << "-" << bad.d;
    EXPECT_EQ(result, 123);
  }
}

TEST(CalendarTest, DecodeRefusesWhatHoldsNoDate) {
  uint16_t y = 9, m = 9, d = 9;
  EXPECT_EQ(DecodeDate(-693593.0, y, m, d), 0);
  // Packs the three parts into one number for a single comparison: year 1, month 1, day 1 gives
  // 10101.
  EXPECT_EQ(y * 10000 + m * 100 + d, 10101);
  // The limits are the day before 0001-01-01 and the day after 65535-12-31, whose year no longer
  // fits in 16 bits. NaN and infinity need refusing before they are turned into an integer.
  for (double bad : {-693594.0, -1e300, 1e300, std::nan(""), kInfinity, Date(65535, 12, 31) + 1}) {
    EXPECT_EQ(DecodeDate(bad, y, m, d), -1) << bad;
    // The parts are unsigned, so a sum of 0 means that each of them was cleared.
    EXPECT_EQ(y + m + d, 0);
  }
  // The upper limit applies to the day, not to the serial: noon of the last day still decodes.
  EXPECT_EQ(DecodeDate(Date(65535, 12, 31) + 0.5, y, m, d), 0);
  EXPECT_EQ(y, 65535);
  // The day is the floor of the serial and the time of day lies above it.
  struct Split {
    double serial, day, time;
  };
  // For -1.25 the floor is -2 and the time 0.75, since -2 + 0.75 = -1.25. These fractions are
  // exact in binary, so the comparison needs no tolerance.
  const Split splits[] = {{42800.75, 42800, 0.75}, {-0.75, -1, 0.25}, {-0.25, -1, 0.75},
                          {-1.25, -2, 0.75},       {-1.0, -1, 0.0},   {0.0, 0, 0.0}};
  for (const Split& split : splits) {
    EXPECT_EQ(DatePart(split.serial), split.day) << split.serial;
    EXPECT_EQ(TimePart(split.serial), split.time) << split.serial;
  }
  // The day of a time before the epoch is the floor's.
  EXPECT_EQ(DecodeDate(-0.75, y, m, d), 0);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  EXPECT_EQ(DecodeDate(Date(1, 1, 1) + 0.5, y, m, d), 0);
  EXPECT_EQ(y * 10000 + m * 100 + d, 10101);
  // Half a day before the first date has the floor -693594 and is refused. Cutting toward zero
  // would wrongly give 0001-01-01.
  EXPECT_EQ(DecodeDate(Date(1, 1, 1) - 0.5, y, m, d), -1);
}

// Every day of years 1 to 9999 against a calendar walked day by day.
TEST(CalendarTest, EveryDayOfTheProlepticGregorianCalendar) {
  // The month lengths and the leap rule are written out again here, so that the walk does not lean
  // on the functions it tests.
  const uint8_t lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  double serial = -693593.0;
  for (int year = 1; year <= 9999; ++year) {
    const bool leap = year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
    for (int month = 1; month <= 12; ++month) {
      const int length = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
      for (int day = 1; day <= length; ++day, serial += 1) {
        uint16_t y, m, d;
        double encoded = -5;
        // The order of the conditions matters: the first DecodeDate fills y, m and d before they
        // are compared, and the second overwrites them. The second call, just before midnight,
        // must still give the same day.
        if (TryEncodeDate(static_cast<uint16_t>(year), static_cast<uint16_t>(month),
                          static_cast<uint16_t>(day), encoded) != 0 ||
            encoded != serial || DecodeDate(serial, y, m, d) != 0 || y != year || m != month ||
            d != day || DecodeDate(serial + 0.999, y, m, d) != 0 ||
            d != day) {
          // FAIL leaves the test at the first wrong day. Without that, one error in the arithmetic
          // could print millions of lines.
          FAIL() << year << "-" << month << "-" << day << " serial " << serial << " encoded "
                 << encoded << " decoded " << y << "-" << m << "-" << d;
        }
      }
      // The day after the last of February must be refused: 29 in a common year, 30 in a leap
      // year.
      if (month == 2) {
        double unused;
        ASSERT_EQ(TryEncodeDate(static_cast<uint16_t>(year), 2, static_cast<uint16_t>(length + 1),
                                unused),
                  -1);
      }
    }
    // The compact round trip on two days of every year.
    for (double probe : {serial - 1, serial - 306}) {
      // The serial now stands on 1 January of the next year. One day back is 31 December, and 306
      // days back is 1 March in leap and common years alike, the first day after a possible 29
      // February.
      char text[kCompactDateSize];
      double back = 0;
      if (FormatCompactDate(probe, text, sizeof text) != 0 || ParseCompactDate(text, back) != 0 ||
          back != probe) {
        FAIL() << "compact round trip of " << probe << " gave " << text;
      }
    }
  }
  // The walk ends one step past 9999-12-31, so this also confirms the total number of days
  // counted.
  EXPECT_EQ(serial, Date(10000, 1, 1));
}

TEST(CalendarTest, AgreesWithPythonOrdinals) {
  const std::string python = FindPython3();
  if (python.empty()) GTEST_SKIP() << "python3 is not installed: the comparison with datetime is skipped";
  const ChildResult result = RunPython(python,
                                       "import datetime\n"
                                       "for y in range(1, 10000):\n"
                                       "  for m in (1, 2, 3, 12):\n"
                                       "    print(y, m, datetime.date(y, m, 1).toordinal())\n");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::istringstream lines(result.out);
  int y, m;
  long ordinal;
  // Counts the lines compared, because a loop over empty or broken output would otherwise pass
  // without checking anything.
  int compared = 0;
  while (lines >> y >> m >> ordinal) {
    // Python's ordinal 1 is 0001-01-01, like our day numbers.
    ASSERT_EQ(Date(static_cast<uint16_t>(y), static_cast<uint16_t>(m), 1),
              static_cast<double>(ordinal - kDayNumberOfSerialZero))
        << y << "-" << m;
    ++compared;
  }
  // Python prints four months for each of the years 1 to 9999, which makes 39,996 lines. January
  // and February come before the leap day, March and December after it.
  EXPECT_EQ(compared, 9999 * 4);
}

TEST(TimeTest, EncodeAndDecode) {
  EXPECT_EQ(Time(12, 0, 0), 0.5);
  double result = 7;
  EXPECT_EQ(TryEncodeTime(result, 23, 59, 59, 999), 0);
  EXPECT_NEAR(result, 1 - 1.0 / kMillisecondsPerDay, kTolerance);
  // Milliseconds are not checked.
  EXPECT_EQ(TryEncodeTime(result, 23, 59, 59, 5000), 0);
  // 23:59:59 plus 5000 milliseconds is four seconds past midnight, so the fraction exceeds a whole
  // day.
  EXPECT_GT(result, 1.0);
  result = 7;
  EXPECT_EQ(TryEncodeTime(result, 24, 0, 0, 0), -1);
  EXPECT_EQ(TryEncodeTime(result, 0, 60, 0, 0), -1);
  EXPECT_EQ(TryEncodeTime(result, 0, 0, 60, 0), -1);
  // One check after three refusals is enough: if any of them had written to the result, the marker
  // 7 would be gone.
  EXPECT_EQ(result, 7);

  struct Case {
    double fraction;
    uint16_t h, m, s, ms;
  };
  // Times are rounded to the millisecond, so 0.999999999 becomes 24:00:00 and is not wrapped to 0.
  // Negative serials use the fraction above their floor: -1.75 is day -2 plus 0.25, or 6:00. From
  // one day on the hours keep counting, so 1.5 is 36 hours, and a huge value stops at the largest
  // hour that fits in 16 bits.
  const Case cases[] = {
      {Time(13, 5, 9, 250), 13, 5, 9, 250},
      {0.999999999, 24, 0, 0, 0},
      {0.5 - 0.4 / kMillisecondsPerDay, 12, 0, 0, 0},
      // A time of the day before.
      {-0.25, 18, 0, 0, 0},
      {-1.75, 6, 0, 0, 0},
      {1.5, 36, 0, 0, 0},
      {1e300, 65535, 59, 59, 999},
      {std::nan(""), 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    uint16_t h, m, s, ms;
    DecodeTime(c.fraction, h, m, s, ms);
    EXPECT_EQ(h, c.h) << c.fraction;
    EXPECT_EQ(m, c.m) << c.fraction;
    EXPECT_EQ(s, c.s) << c.fraction;
    EXPECT_EQ(ms, c.ms) << c.fraction;
  }
}

TEST(ParseDateTest, NumericDates) {
  struct Case {
    const char* text;
    int16_t order;
    double expected;
  };
  // Order 0 reads month, day, year; order 1 day, month, year; order 2 year, month, day; order 3 is
  // refused. A year is expanded by its value, not its width, so "0029" gives 2029 just as "29"
  // does, while "100" stays year 100.
  const Case cases[] = {
      {"2/29/2016", 0, Date(2016, 2, 29)},
      {"2/29/2017", 0, kInvalidDateTime},
      {"1/2/29", 0, Date(2029, 1, 2)},
      {"1/2/30", 0, Date(1930, 1, 2)},
      {"1/2/99", 0, Date(1999, 1, 2)},
      {"1/2/0", 0, Date(2000, 1, 2)},
      {"1/2/0029", 0, Date(2029, 1, 2)},
      {"1/2/100", 0, Date(100, 1, 2)},
      {"1-2/2017", 0, Date(2017, 1, 2)},
      {"01/02/02017", 0, kInvalidDateTime},
      {"29/2/2016", 1, Date(2016, 2, 29)},
      {"2/29/2016", 1, kInvalidDateTime},
      {"2016-02-29", 2, Date(2016, 2, 29)},
      {"2016/2/29", 2, Date(2016, 2, 29)},
      {"1/2", 0, kInvalidDateTime},
      {"1/2/3/4", 0, kInvalidDateTime},
      {"1//2017", 0, kInvalidDateTime},
      {"1/2/", 0, kInvalidDateTime},
      {"/1/2", 0, kInvalidDateTime},
      {" 1/2/2017", 0, kInvalidDateTime},
      {"1/2/2017 ", 0, kInvalidDateTime},
      {"1.2.2017", 0, kInvalidDateTime},
      {"", 0, kInvalidDateTime},
      {"1/2/2017", 3, kInvalidDateTime},
      {"0/2/2017", 0, kInvalidDateTime},
  };
  // The comparison is exact also for refused texts, which works only while kInvalidDateTime is a
  // value equal to itself, so it must not become NaN.
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDate(c.text, c.order), c.expected) << c.text << " order " << c.order;
  }
  EXPECT_EQ(ParseYmdDate("2017-3-4"), Date(2017, 3, 4));
  EXPECT_EQ(ParseDate(nullptr, 0), kInvalidDateTime);
  EXPECT_EQ(ExpandTwoDigitYear(29), 2029);
  // The pivot lies between 29 and 30: up to 29 the year falls in the 2000s, from 30 on in the
  // 1900s. Years of 100 and above pass unchanged.
  EXPECT_EQ(ExpandTwoDigitYear(30), 1930);
  EXPECT_EQ(ExpandTwoDigitYear(100), 100);
}

TEST(ParseTimeTest, GroupsDigitsAndForms) {
  struct Case {
    const char* text;
    int16_t form;
    bool twoDigits;
    bool fraction;
    double expected;
  };
  const double bad = kInvalidDateTime;
  // Form 1 requires seconds, form 2 forbids them and form 0 takes either. A fraction needs the
  // flag, must follow the seconds and has one to five digits: ".5" is 500 milliseconds and
  // ".12345" counts as 123, but a sixth digit is refused. Without twoDigits a group may have one
  // digit, though not three.
  const Case cases[] = {
      {"12:30:15", 1, true, false, Time(12, 30, 15)},
      {"12:30", 1, true, true, bad},
      {"12:30:15.5", 1, true, true, Time(12, 30, 15, 500)},
      {"12:30:15.25", 1, true, true, Time(12, 30, 15, 250)},
      {"12:30:15.125", 1, true, true, Time(12, 30, 15, 125)},
      {"12:30:15.12345", 1, true, true, Time(12, 30, 15, 123)},
      {"12:30:15.123456", 1, true, true, bad},
      {"12:30:15.5", 1, true, false, bad},
      {"12:30:15.", 1, true, true, bad},
      {"1:30:15", 1, true, false, bad},
      {"1:3:5", 1, false, false, Time(1, 3, 5)},
      {"123:30:15", 1, false, false, bad},
      {"12:30", 2, true, false, Time(12, 30, 0)},
      {"12:30:00", 2, true, false, bad},
      {"12", 0, true, false, bad},
      {"12:30", 0, true, false, Time(12, 30, 0)},
      {"12:30:15", 0, true, false, Time(12, 30, 15)},
      {"12:30:15.5", 0, true, false, bad},
      {"12:30:15.5", 0, true, true, Time(12, 30, 15, 500)},
      {"12:30.5", 0, true, true, bad},
      {"12.30", 0, true, true, bad},
      {"24:00:00", 1, true, false, bad},
      {"23:60:00", 1, true, false, bad},
      {"23:59:60", 1, true, false, bad},
      {"12:30:1a", 1, true, false, bad},
      {"", 0, false, true, bad},
      {":30", 0, false, true, bad},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseTime(c.text, c.form, c.twoDigits, c.fraction), c.expected)
        << c.text << " form " << c.form;
  }
  // The text is 69 characters long, to see that a fraction far beyond the limit is refused and not
  // cut to a shorter one that would pass.
  const std::string longText = "12:30:15." + std::string(60, '0');
  EXPECT_EQ(ParseTime(longText.c_str(), 0, false, true), bad);
}

TEST(ZoneTest, ParseFindAndConvert) {
  struct Case {
    const char* text;
    int16_t answer;
    double zone;
  };
  // Apart from "Z", a zone needs a sign, two-digit hours, a colon and minutes. The limit is 14:00
  // exactly, so "+14:01" is refused.
  const Case cases[] = {
      {"Z", 0, 0.0},           {"+05:00", 0, 5 * kHour}, {"-05:30", 0, -5.5 * kHour},
      {"+14:00", 0, 14 * kHour}, {"-14:00", 0, -14 * kHour}, {"+14:01", -1, 0.0},
      {"-15:00", -1, 0.0},     {"+5:00", -1, 0.0},       {"+0500", -1, 0.0},
      {"Zulu", -1, 0.0},       {"05:00", -1, 0.0},       {"", -1, 0.0},
  };
  for (const Case& c : cases) {
    double zone = 99;
    EXPECT_EQ(ParseZone(c.text, zone), c.answer) << c.text;
    // The zone starts at 99, so this shows that a refused text sets it to 0 and does not leave it
    // alone.
    EXPECT_NEAR(zone, c.zone, kTolerance) << c.text;
  }
  const char* text = "12:00:00-05:00";
  // The time takes the first eight characters, and the result points at the sign that follows,
  // inside the caller's own text.
  EXPECT_EQ(FindZoneDesignator(text), text + 8);
  EXPECT_EQ(FindZoneDesignator("12:00:00"), nullptr);
  // If either zone is unknown, there is nothing to convert between, and the time comes back
  // unchanged.
  EXPECT_EQ(ConvertZone(0.5, kNoZone, 0.0), 0.5);
  EXPECT_EQ(ConvertZone(0.5, 0.0, kNoZone), 0.5);
  // The source zone is subtracted and the target zone added: 12:00 at +02:00 is 10:00 at zone 0.
  EXPECT_NEAR(ConvertZone(0.5, 2 * kHour, 0.0), 10 * kHour, kTolerance);
}

TEST(IsoTest, DatesWithZones) {
  struct Case {
    const char* text;
    double expected;
    double zone;
  };
  // The zone is reported beside the date and not applied to it: "2017-03-04-05:00" stays 4 March.
  // A bad zone makes the whole text invalid, even if the date in front of it is good.
  const Case cases[] = {
      {"2017-03-04", Date(2017, 3, 4), kNoZone},
      {"2017-03-04Z", Date(2017, 3, 4), 0.0},
      {"2017-03-04-05:00", Date(2017, 3, 4), -5 * kHour},
      {"2017-03-04+14:00", Date(2017, 3, 4), 14 * kHour},
      {"2017/03/04", Date(2017, 3, 4), kNoZone},
      {"2017-03-04+14:30", kInvalidDateTime, kNoZone},
      {"2017-03-04Zx", kInvalidDateTime, kNoZone},
      {"2017-02-30", kInvalidDateTime, kNoZone},
      {"2017-3-4", Date(2017, 3, 4), kNoZone},
  };
  for (const Case& c : cases) {
    double zone = 99;
    EXPECT_EQ(ParseIsoDate(c.text, &zone), c.expected) << c.text;
    // The zone is compared only for accepted texts, so these cases say nothing about its value
    // after a refusal.
    if (c.expected != kInvalidDateTime) {
      EXPECT_NEAR(zone, c.zone, kTolerance) << c.text;
    }
  }
  EXPECT_EQ(ParseIsoDateOnly("2017-03-04-05:00"), Date(2017, 3, 4));
  // Only the first 64 characters count.
  const std::string padded = "2017-03-04" + std::string(60, ' ');
  EXPECT_EQ(ParseIsoDateOnly(padded.c_str()), kInvalidDateTime);
}

TEST(IsoTest, TimesWithZones) {
  struct Case {
    const char* text;
    double expected;
    double zone;
  };
  // Unlike the date, the ISO time is strict: seconds are required and a trailing blank is refused.
  // The 0 in the zone column of the invalid cases is a filler that is not compared.
  const Case cases[] = {
      {"12:30", kInvalidDateTime, 0},
      {"12:30:15.5", Time(12, 30, 15, 500), kNoZone},
      {"12:30:15.123456", kInvalidDateTime, 0},
      {"12:30:15+15:00", kInvalidDateTime, 0},
      {"12:30:15+14:00", Time(12, 30, 15), 14 * kHour},
      {"12:30:15-14:00", Time(12, 30, 15), -14 * kHour},
      {"12:30:15Z", Time(12, 30, 15), 0},
      {"12:30:15 ", kInvalidDateTime, 0},
  };
  for (const Case& c : cases) {
    double zone = 99;
    EXPECT_EQ(ParseIsoTime(c.text, &zone), c.expected) << c.text;
    if (c.expected != kInvalidDateTime) {
      EXPECT_NEAR(zone, c.zone, kTolerance) << c.text;
    }
  }
  // 01:00 at +02:00 is 23:00 of the day before at zone 0. The result stays negative, at minus one
  // hour, so that the caller can still see the change of day.
  EXPECT_NEAR(ParseIsoTimeInZone("01:00:00+02:00", 0.0), -kHour, kTolerance);
  EXPECT_NEAR(ParseIsoTimeInZone("01:00:00+02:00", kNoZone), kHour, kTolerance);
  // 23 hours plus 14 to reach zone 0 plus 14 to reach the target makes 51 hours, more than two
  // days, and is not wrapped.
  EXPECT_NEAR(ParseIsoTimeInZone("23:00:00-14:00", 14 * kHour), 51 * kHour, kTolerance);
  // Failure here has its own constant, as a converted time may properly be negative or longer than
  // a day.
  EXPECT_EQ(ParseIsoTimeInZone("25:00:00", 0.0), kInvalidConvertedTime);
}

TEST(IsoTest, DateTimesMoveTheDayWithTheZone) {
  struct Case {
    const char* text;
    double target;
    double expected;
  };
  const double bad = kInvalidDateTime;
  // In the fifth case, 12:00 at -14:00 is 02:00 on 5 March at zone 0, and 16:00 on 5 March at
  // +14:00. White space around the time is tolerated, but a zone between the date and the T is
  // refused, and so is a time without seconds.
  const Case cases[] = {
      {"2017-03-04T01:00:00+02:00", 0.0, Date(2017, 3, 3) + Time(23, 0, 0)},
      {"2017-03-04T01:00:00+02:00", kNoZone, Date(2017, 3, 4) + Time(1, 0, 0)},
      {"2017-03-04T00:00:00+14:00", 0.0, Date(2017, 3, 3) + Time(10, 0, 0)},
      {"2017-03-04T23:00:00-14:00", 0.0, Date(2017, 3, 5) + Time(13, 0, 0)},
      {"2017-03-04T12:00:00-14:00", 14 * kHour, Date(2017, 3, 5) + Time(16, 0, 0)},
      {"2017-03-04T12:00:00+14:00", -14 * kHour, Date(2017, 3, 3) + Time(8, 0, 0)},
      {"2017-03-04T  10:20:30.5  \n", kNoZone, Date(2017, 3, 4) + Time(10, 20, 30, 500)},
      {"2017-03-04", kNoZone, bad},
      {"2017-03-04ZT10:00:00", kNoZone, bad},
      {"2017-03-04T10:00", kNoZone, bad},
      {"2017-02-29T10:00:00", kNoZone, bad},
      {"T10:00:00", kNoZone, bad},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ParseIsoDateTime(c.text, c.target), c.expected, kTolerance) << c.text;
  }
}

TEST(CompactTest, FormatsAndParses) {
  const double moment = Date(2017, 3, 4) + Time(13, 5, 9);
  EXPECT_EQ(Compact(FormatCompactDateTime, moment), "20170304130509");
  EXPECT_EQ(Compact(FormatCompactDate, moment), "20170304");
  EXPECT_EQ(Compact(FormatCompactTime, moment), "130509");
  double result = 0;
  EXPECT_EQ(ParseCompactDateTime("20170304130509", result), 0);
  EXPECT_EQ(result, moment);
  // Twelve digits leave out the seconds, which then count as 0.
  EXPECT_EQ(ParseCompactDateTime("201703041305", result), 0);
  EXPECT_EQ(result, Date(2017, 3, 4) + Time(13, 5, 0));
  EXPECT_EQ(ParseCompactTime("1305", result), 0);
  EXPECT_EQ(result, Time(13, 5, 0));

  // The length must be exactly eight digits. Year 0 and 30 February have the right length but are
  // no dates.
  const char* refused[] = {"2017030", "201703041", "2017-3-4", "20170230", "00000101", "2017030a"};
  for (const char* text : refused) {
    result = 5;
    EXPECT_EQ(ParseCompactDate(text, result), -1) << text;
    EXPECT_EQ(result, 5);
  }
  // Only four or six digits are accepted, and then each part must be in range: 2400, 1360 and
  // 125960 fail on the hour, the minute and the second.
  for (const char* text : {"130", "13050", "2400", "1360", "125960", "12:30", "1305099"}) {
    EXPECT_EQ(ParseCompactTime(text, result), -1) << text;
  }
  // The fourth text has a good time but 30 February as its date, and the third has the letter O in
  // place of a zero.
  for (const char* text : {"2017030413050", "20170304240000", "2017030413O5", "201702301305",
                           "201703041305099"}) {
    EXPECT_EQ(ParseCompactDateTime(text, result), -1) << text;
  }
}

TEST(CompactTest, TimeRoundingUpCarriesIntoTheNextDay) {
  // The decoder gives 24:00:00 for this value, but the compact form has no hour 24, so the time
  // alone wraps to 000000.
  EXPECT_EQ(Compact(FormatCompactTime, 0.999999999), "000000");
  EXPECT_EQ(Compact(FormatCompactDateTime, Date(2017, 12, 31) + 0.999999999), "20180101000000");
  EXPECT_EQ(Compact(FormatCompactDateTime, Date(2017, 12, 31) + Time(23, 59, 59, 499)),
            "20171231235959");
  // Rounding happens at the millisecond and the rest is cut off, so half a second does not move
  // 23:59:59 up to the next day.
  EXPECT_EQ(Compact(FormatCompactDateTime, Date(2017, 12, 31) + Time(23, 59, 59, 500)),
            "20171231235959");
  // The formatted text is always one the compact parser accepts.
  double back;
  EXPECT_EQ(ParseCompactDateTime(Compact(FormatCompactDateTime, 42000.9999999999).c_str(), back), 0);
}

TEST(CompactTest, FormattersNeverWritePastTheirBuffer) {
  char buffer[16];
  std::memset(buffer, 'x', sizeof buffer);
  // Eight digits and the terminating zero need nine bytes. With eight the call fails and leaves an
  // empty string, touching only the first byte.
  EXPECT_EQ(FormatCompactDate(Date(2017, 3, 4), buffer, 8), -1);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(buffer[1], 'x');
  std::memset(buffer, 'x', sizeof buffer);
  // With a size of 0 there is no room even for the terminating zero, so nothing may be written.
  EXPECT_EQ(FormatCompactTime(0.5, buffer, 0), -1);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(FormatCompactDateTime(42000.5, buffer, kCompactDateTimeSize - 1), -1);
  EXPECT_EQ(FormatCompactTime(0.5, buffer, kCompactTimeSize), 0);
  EXPECT_STREQ(buffer, "120000");
  // A five-digit year does not fit the usual buffer and is refused rather than cut.
  EXPECT_EQ(FormatCompactDate(Date(10000, 1, 1), buffer, kCompactDateSize), -1);
  // Nine digits fit here with their terminating zero. The refusal above was about room, not about
  // the year.
  EXPECT_EQ(FormatCompactDate(Date(10000, 1, 1), buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "100000101");
  // Serials without a date.
  for (double bad : {-693594.0, std::nan(""), kInfinity, 1e300}) {
    EXPECT_EQ(FormatCompactDate(bad, buffer, sizeof buffer), -1) << bad;
    EXPECT_EQ(FormatCompactDateTime(bad, buffer, sizeof buffer), -1) << bad;
  }
  EXPECT_EQ(FormatCompactTime(std::nan(""), buffer, sizeof buffer), -1);
}

// Before 1899-12-30 a serial is still day + time, so that moments compare and subtract as they do
// after it; every parser builds and every formatter reads them so.
TEST(CompactTest, DatesBeforeTheEpochAreLinear) {
  struct Case {
    const char* compact;
    const char* iso;
    double serial;
  };
  // 6:00 on 1899-12-29 is day -1 plus 0.25, so -0.75, and 18:00 is -0.25. Later times have larger
  // serials on this side of the epoch too.
  const Case cases[] = {
      {"18991229060000", "1899-12-29T06:00:00", -0.75},
      {"18991229180000", "1899-12-29T18:00:00", -0.25},
      {"18991229235959", "1899-12-29T23:59:59", -1 + Time(23, 59, 59)},
      {"18991228000000", "1899-12-28T00:00:00", -2.0},
      {"18991230060000", "1899-12-30T06:00:00", 0.25},
      {"18000506120000", "1800-05-06T12:00:00", Date(1800, 5, 6) + 0.5},
      // (The ISO forms read years below 100 as two-digit years.)
      {"00010101235959", nullptr, Date(1, 1, 1) + Time(23, 59, 59)},
  };
  for (const Case& c : cases) {
    double serial = 0;
    ASSERT_EQ(ParseCompactDateTime(c.compact, serial), 0) << c.compact;
    // The comparison is exact: the parser must add day and fraction just as the expected value
    // does.
    EXPECT_EQ(serial, c.serial) << c.compact;
    EXPECT_EQ(Compact(FormatCompactDateTime, serial), c.compact);
    // The date formatter must give the first eight characters of the full text, and the time
    // formatter the remaining six.
    EXPECT_EQ(Compact(FormatCompactDate, serial), std::string(c.compact, 8));
    EXPECT_EQ(Compact(FormatCompactTime, serial), c.compact + 8);
    if (c.iso != nullptr) {
      EXPECT_NEAR(ParseIsoDateTime(c.iso, kNoZone), c.serial, kTolerance) << c.iso;
    }
  }
  // The order and stay rules subtract and compare serials.
  const double morning = ParseIsoDateTime("1899-12-29T06:00:00", kNoZone);
  const double evening = ParseIsoDateTime("1899-12-29T18:00:00", kNoZone);
  const double nextMorning = ParseIsoDateTime("1899-12-30T06:00:00", kNoZone);
  EXPECT_EQ(nextMorning - morning, 1.0);
  EXPECT_EQ(evening - morning, 0.5);
  EXPECT_LT(morning, evening);
  EXPECT_LT(evening, Date(1899, 12, 30));
  double compactMorning = 0, compactEvening = 0;
  ASSERT_EQ(ParseCompactDateTime("18000505060000", compactMorning), 0);
  ASSERT_EQ(ParseCompactDateTime("18000506180000", compactEvening), 0);
  // From 6:00 on 5 May to 18:00 on 6 May is one and a half days.
  EXPECT_EQ(compactEvening - compactMorning, 1.5);

  // A zone that moves 1899-12-30 01:00 back across the epoch.
  const double moved = ParseIsoDateTime("1899-12-30T01:00:00+02:00", 0.0);
  // 01:00 less two hours is one hour before the epoch. That reads as day -1 at 23:00, as the next
  // check shows.
  EXPECT_NEAR(moved, -kHour, kTolerance);
  EXPECT_EQ(Compact(FormatCompactDateTime, moved), "18991229230000");
  EXPECT_EQ(Compact(FormatCompactDateTime, Date(1, 1, 1) + 0), "00010101000000");
  // A time that rounds up to the next day carries into it before the epoch too.
  EXPECT_EQ(Compact(FormatCompactDateTime, Date(1800, 5, 6) - 1e-9), "18000506000000");
  // This lies a tiny step before the epoch. Its floor is day -1, but the time rounds up to a full
  // day and carries the date to 1899-12-30.
  EXPECT_EQ(Compact(FormatCompactDateTime, -1e-12), "18991230000000");
  // Here the floor is 5 May and the time is only about 86 microseconds, which rounds down to
  // midnight, so nothing is carried.
  EXPECT_EQ(Compact(FormatCompactDateTime, Date(1800, 5, 6) - 0.999999999), "18000505000000");
}

TEST(CompactTest, RoundTripsThroughEveryFormAndParser) {
  // The dates include the first day, both sides of the epoch, a leap day and the last day with a
  // four-digit year.
  const double dates[] = {Date(1, 1, 1),     Date(100, 1, 3),   Date(1752, 9, 14), Date(1899, 12, 29),
                          Date(1899, 12, 30), Date(1900, 2, 28), Date(2000, 2, 29),
                          Date(2017, 3, 4),   Date(2038, 1, 19), Date(9999, 12, 31)};
  // The times are whole seconds, because the compact form has no place for a fraction and would
  // lose it on the way.
  const double times[] = {Time(0, 0, 0), Time(0, 0, 1), Time(6, 30, 0), Time(12, 0, 0),
                          Time(23, 59, 59)};
  for (double date : dates) {
    for (double time : times) {
      const double serial = date + time;
      char compact[kCompactDateTimeSize];
      ASSERT_EQ(FormatCompactDateTime(serial, compact, sizeof compact), 0);
      double back;
      ASSERT_EQ(ParseCompactDateTime(compact, back), 0) << compact;
      EXPECT_EQ(back, serial) << compact;
      char again[kCompactDateTimeSize];
      ASSERT_EQ(FormatCompactDateTime(back, again, sizeof again), 0);
      EXPECT_STREQ(again, compact);

      // The same moment through the ISO form, then 28 hours back through zones of 14 hours
      // either way, through the compact form, and forward again.
      // (The ISO forms read years below 100 as two-digit years.)
      if (date < Date(100, 1, 3)) continue;
      EXPECT_NEAR(ParseIsoDateTime(IsoOf(compact).c_str(), kNoZone), back, kTolerance) << compact;
      // Reading the text as +14:00 and asking for -14:00 takes off 28 hours: midnight of 4 March
      // 2017 becomes 20:00 on 2 March. The year 100 case starts on 3 January so that this shift
      // still ends in year 100, and not in a two-digit year.
      const double east = ParseIsoDateTime((IsoOf(compact) + "+14:00").c_str(), -14 * kHour);
      char shifted[kCompactDateTimeSize];
      ASSERT_EQ(FormatCompactDateTime(east, shifted, sizeof shifted), 0) << compact;
      // The reverse pair of zones adds the 28 hours again and must lead back to the starting
      // moment.
      EXPECT_NEAR(ParseIsoDateTime((IsoOf(shifted) + "-14:00").c_str(), 14 * kHour), back,
                  kTolerance)
          << compact << " via " << shifted;
    }
  }
}

}  // namespace
