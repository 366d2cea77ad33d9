/*
 * Drives date, time and date-time fields through their text, number and field-to-field setters,
 * and checks four things against each other: the return code (0 taken, -1 refused), the compact
 * text read back, the stored double and the state byte. Values are day numbers whose fraction is
 * the time of day, so one double serves all three kinds. Most tests build a field from one schema
 * line; the range tests build fields in a pool over an info object they change as they go. State
 * carries over from step to step within a test, so the order of the calls is part of what is
 * checked.
 */
#include "datamodel/date_time_fields.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "foundation/date_time.h"
#include "foundation/pool.h"
#include "tests/datamodel/schema_fixture.h"

namespace {

// Each row holds a schema line, the text to set, the expected result and the compact text read
// back. A zone suffix is checked and then dropped without shifting the value: "13:05:09+02:00"
// stays 130509, while an offset of 15 hours is refused. Delimited texts must be complete, so
// "1305" passes as a time and "13:05" does not.
TEST(DateTimeFieldsTest, AcceptedAndRefusedTexts) {
  const TEXT_CASE cases[] = {
      {"date D", "20170304", 0, "20170304"},
      {"date D", "2017-03-04", 0, "20170304"},
      {"date D", "2017/03/04", 0, "20170304"},
      {"date D", "2017-03-04Z", 0, "20170304"},
      {"date D", "2017-03-04-05:00", 0, "20170304"},
      {"date D", "20160229", 0, "20160229"},
      {"date D", "2016-02-29", 0, "20160229"},
      {"date D", "20170229", -1, nullptr},
      {"date D", "2017-02-29", -1, nullptr},
      {"date D", "20160230", -1, nullptr},
      {"date D", "2016-02-30", -1, nullptr},
      {"date D", "2017030", -1, nullptr},
      {"date D", "yesterday", -1, nullptr},
      {"time T", "1305", 0, "130500"},
      {"time T", "130509", 0, "130509"},
      {"time T", "13:05:09", 0, "130509"},
      {"time T", "13:05:09.750", 0, "130509"},
      {"time T", "13:05:09+02:00", 0, "130509"},
      {"time T", "13:05:09+15:00", -1, nullptr},
      {"time T", "13:05", -1, nullptr},
      {"time T", "2460", -1, nullptr},
      {"datetime S", "201703041305", 0, "20170304130500"},
      {"datetime S", "20170304130509", 0, "20170304130509"},
      {"datetime S", "2017-03-04T13:05:09", 0, "20170304130509"},
      {"datetime S", "2017-03-04 13:05:09", -1, nullptr},
      {"datetime S", "20170230130509", -1, nullptr},
  };
  ExpectTextCases(cases);
}

TEST(DateTimeFieldsTest, ValuesAndTheirNumbers) {
  TEST_SCALAR time("time T");
  ASSERT_EQ(time->SetText("13:05:09.750"), 0);
  // The milliseconds stay in the value though the text shows whole seconds.
  EXPECT_NEAR(time->GetDouble(), EncodeTime(13, 5, 9, 750), 1e-9);

  TEST_SCALAR stamp("datetime S");
  // Half a day added to a date is noon, which the stamp below must show as 120000. GetLong drops
  // that half and gives the bare day number.
  const double noon = EncodeDate(2017, 3, 4) + 0.5;
  EXPECT_EQ(stamp->SetDateTime(noon), 0);
  EXPECT_EQ(stamp->GetLong(), static_cast<int32_t>(EncodeDate(2017, 3, 4)));
  EXPECT_EQ(stamp.Text(), "20170304120000");
  EXPECT_EQ(stamp->GetBool(), 1);
  // The bool view is read-only here: a stored stamp reads as 1, yet setting one is refused.
  EXPECT_EQ(stamp->SetBool(1), -1);

  TEST_SCALAR date("date D");
  // A date field keeps the fraction it is given; only its text leaves the time of day out.
  EXPECT_EQ(date->SetDouble(noon), 0);
  EXPECT_EQ(date->GetDateTime(), noon);
  EXPECT_EQ(date.Text(), "20170304");
  // Day 2 is 1 January 1900, which puts day 0 at 30 December 1899. Earlier dates are therefore
  // negative numbers, not errors.
  EXPECT_EQ(date->SetLong(2), 0);
  EXPECT_EQ(date.Text(), "19000101");
  date->Reset();
  EXPECT_EQ(date->GetDouble(), 0.0);
  EXPECT_EQ(date->GetBool(), 0);
}

TEST(DateTimeFieldsTest, ValuesWithoutACompactFormAreRefused) {
  // The compact text has four digits for the year, so these two days are the first and last that a
  // date or date-time can hold.
  const double first = EncodeDate(1, 1, 1);
  const double last = EncodeDate(9999, 12, 31);
  struct Case {
    const char* line;
    double value;
    int16_t result;
    const char* readBack;
  };
  // The upper limit applies to the day and not to the number: last + 0.75 is still 31 December
  // 9999 and passes, while last + 1 would need a fifth digit for the year.
  const Case cases[] = {
      {"date D", first, 0, "00010101"},
      {"date D", last, 0, "99991231"},
      {"date D", last + 0.75, 0, "99991231"},
      {"date D", first - 1, -1, nullptr},
      {"date D", last + 1, -1, nullptr},
      {"date D", 1e300, -1, nullptr},
      {"date D", -1e300, -1, nullptr},
      {"date D", NAN, -1, nullptr},
      {"date D", INFINITY, -1, nullptr},
      {"date D", -INFINITY, -1, nullptr},
      {"datetime S", last + 0.5, 0, "99991231120000"},
      // Rounded to the millisecond it is midnight of a day that has no four-digit year.
      {"datetime S", last + 0.9999999999, -1, nullptr},
      {"datetime S", first - 1, -1, nullptr},
      {"datetime S", NAN, -1, nullptr},
      {"datetime S", INFINITY, -1, nullptr},
      // Only the time of day is written, so any finite day will do.
      {"time T", 1e300, 0, "000000"},
      {"time T", NAN, -1, nullptr},
      {"time T", -INFINITY, -1, nullptr},
  };
  using Setter = int16_t (SCHEMA_FIELD::*)(double);
  // Both number setters must accept and refuse the same values, so every case runs through each of
  // them.
  const Setter setters[] = {&SCHEMA_FIELD::SetDouble, &SCHEMA_FIELD::SetDateTime};
  for (const Case& c : cases) {
    for (const Setter setter : setters) {
      TEST_SCALAR field(c.line);
      // A known value with the modified mark cleared is the starting point. A refusal must leave
      // exactly 0.25 and 0x00, and a success must set the mark itself to reach 0x80.
      ASSERT_EQ(field->SetDouble(0.25), 0);
      field->SetModified(0);
      EXPECT_EQ((field.Get()->*setter)(c.value), c.result) << c.line << " " << c.value;
      if (c.result == 0) {
        EXPECT_EQ(field.Text(), c.readBack) << c.line << " " << c.value;
        EXPECT_EQ(field->GetStateByte(), 0x80) << c.line << " " << c.value;
      } else {
        // Value, state and modified mark as they were.
        EXPECT_EQ(field->GetDouble(), 0.25) << c.line << " " << c.value;
        EXPECT_EQ(field->GetStateByte(), 0x00) << c.line << " " << c.value;
      }
    }
  }

  TEST_SCALAR date("date D");
  EXPECT_EQ(date->SetLong(INT32_MIN), -1);
  EXPECT_EQ(date->SetLong(INT32_MAX), -1);
  // The field was never given a value, so it is still blank (0x01), and the two refusals have not
  // marked it modified either.
  EXPECT_EQ(date->GetStateByte(), 0x01);
  EXPECT_EQ(date->SetLong(static_cast<int32_t>(EncodeDate(9999, 12, 31))), 0);
  EXPECT_EQ(date.Text(), "99991231");
}

TEST(DateTimeFieldsTest, EmptyTextsAndQuietSetters) {
  TEST_SCALAR date("date D");
  ASSERT_EQ(date->SetText("20170304"), 0);
  EXPECT_EQ(date->SetText(""), 0);
  // The low bit means blank and the high bit modified. SetText with an empty text sets both, while
  // SetTextQuiet below blanks the field and leaves the modified mark off.
  EXPECT_EQ(date->GetStateByte(), 0x81);
  ASSERT_EQ(date->SetText("20170304"), 0);
  EXPECT_EQ(date->SetTextQuiet(""), 0);
  EXPECT_EQ(date->GetStateByte(), 0x01);
  // Unlike a text field, a date given no text by SetTextNoNotify is blank and modified.
  EXPECT_EQ(date->SetTextNoNotify(""), 0);
  EXPECT_EQ(date->GetStateByte(), 0x81);
  EXPECT_EQ(date->SetTextNoNotify("nonsense"), -1);
  EXPECT_EQ(date->SetTextNoNotify("20170304"), 0);
  EXPECT_EQ(date->GetStateByte(), 0x80);
  // With the mark cleared first, the 0x00 that follows shows that SetTextQuiet stores a real value
  // without setting it.
  date->SetModified(0);
  EXPECT_EQ(date->SetTextQuiet("2017-03-05"), 0);
  EXPECT_EQ(date->GetStateByte(), 0x00);

  TEST_SCALAR copy("datetime C");
  // A date can be copied into a date-time and arrives as midnight of that day. A string source is
  // refused.
  EXPECT_EQ(copy->CopyFrom(date.Get()), 0);
  EXPECT_EQ(copy->GetDateTime(), EncodeDate(2017, 3, 5));
  TEST_SCALAR text("string S max=8");
  EXPECT_EQ(copy->CopyFrom(text.Get()), -1);
}

TEST(DateTimeFieldsTest, RangeCountsOnlyWithItsFlag) {
  POOL pool(4096);
  // The field reads its limits through this info object at each check, so the flags changed below
  // take effect on a field that already exists.
  SCHEMA_DATE_FIELD_INFO* info = new (&pool) SCHEMA_DATE_FIELD_INFO();
  info->minimum = EncodeDate(2000, 1, 1);
  info->maximum = EncodeDate(2000, 12, 31);
  SCHEMA_DATE_FIELD* date = new (&pool) SCHEMA_DATE_FIELD(info, nullptr);
  EXPECT_EQ(date->SetText("19990101"), 0);
  info->rangeFlags = kRangeHasMinimum;
  EXPECT_EQ(date->SetText("19991231"), -1);
  // Only the minimum is flagged at this point, so 2050 passes although a maximum in 2000 is filled
  // in.
  EXPECT_EQ(date->SetText("20500101"), 0);
  info->rangeFlags = kRangeHasMinimum | kRangeHasMaximum;
  EXPECT_EQ(date->SetText("20010101"), -1);
  EXPECT_EQ(date->SetTextQuiet("20010101"), -1);
  EXPECT_EQ(date->CheckRange(EncodeDate(2000, 6, 1)), 0);
  // Not a number compares false with both bounds, and is still refused.
  EXPECT_EQ(date->CheckRange(NAN), -1);
  EXPECT_EQ(date->SetDouble(NAN), -1);
  // SetTextNoNotify stores without the range check.
  EXPECT_EQ(date->SetTextNoNotify("20010101"), 0);
  EXPECT_EQ(date->GetDateTime(), EncodeDate(2001, 1, 1));

  SCHEMA_TIME_FIELD_INFO* timeInfo = new (&pool) SCHEMA_TIME_FIELD_INFO();
  SCHEMA_TIME_FIELD* time = new (&pool) SCHEMA_TIME_FIELD(timeInfo, nullptr);
  // With no range flags set, a negative number passes, but an infinite one is refused even without
  // bounds to compare with.
  EXPECT_EQ(time->CheckRange(-5.0), 0);
  EXPECT_EQ(time->CheckRange(INFINITY), -1);
}

// Assign between fields of one kind takes the value without its text; it must give what the copy
// through the compact text gives, milliseconds dropped, carries and refusals included.
TEST(DateTimeFieldsTest, AssignGivesTheValueOfTheCopyThroughTheText) {
  const double first = EncodeDate(1, 1, 1);
  const double last = EncodeDate(9999, 12, 31);
  // Subtracted from 1 January 2000 below, this gives a value just under the range minimum, where
  // rounding to the millisecond decides whether it counts as inside.
  const double halfMillisecond = 0.5 / kMillisecondsPerDay;
  std::vector<double> values = {first, last, first - 1, last + 1, last + 0.5,
                                last + 0.9999999999, -0.0, 0.0, -0.25, -1e-20, 1e300, -1e300,
                                NAN, INFINITY, -INFINITY, EncodeDate(2017, 3, 4) + 0.9999999,
                                EncodeDate(2017, 3, 4) + EncodeTime(13, 5, 9, 750),
                                EncodeDate(2000, 1, 1) - halfMillisecond,
                                EncodeDate(2000, 12, 31) + 0.5};
  // The fixed seed repeats the same values on every run, so a failure can be reproduced.
  std::mt19937_64 random(20170304);
  // Three days beyond either end, so that some of the drawn days are ones the fields must refuse.
  std::uniform_real_distribution<double> anyDay(first - 3, last + 3);
  std::uniform_int_distribution<int64_t> anyMillisecond(0, kMillisecondsPerDay);
  for (int i = 0; i < 4000; ++i) {
    const double day = std::floor(anyDay(random));
    const double millisecond = static_cast<double>(anyMillisecond(random));
    // The quotient runs from about -0.19 to 0.81, since the day numbers run from about -693,596 to
    // 2,958,468. Some sums therefore fall on the day before.
    values.push_back(day + anyDay(random) / (last - first + 6));
    values.push_back(day + millisecond / kMillisecondsPerDay);
    // Either side of the rounding to the millisecond.
    values.push_back(day + (millisecond + 0.5) / kMillisecondsPerDay - 1e-12);
    values.push_back(day + (millisecond + 0.5) / kMillisecondsPerDay + 1e-12);
  }

  POOL pool(4096);
  SCHEMA_DATE_FIELD_INFO* rangeInfo = new (&pool) SCHEMA_DATE_FIELD_INFO();
  rangeInfo->minimum = EncodeDate(2000, 1, 1);
  rangeInfo->maximum = EncodeDate(2000, 12, 31);
  rangeInfo->rangeFlags = kRangeHasMinimum | kRangeHasMaximum;
  // Both ranged targets share one info object, so a difference between them can only come from the
  // way the value was assigned.
  SCHEMA_DATE_FIELD* rangedFast = new (&pool) SCHEMA_DATE_FIELD(rangeInfo, nullptr);
  SCHEMA_DATE_FIELD* rangedText = new (&pool) SCHEMA_DATE_FIELD(rangeInfo, nullptr);

  const char* const lines[] = {"date D", "time T", "datetime S"};
  for (const char* line : lines) {
    TEST_SCALAR source(line);
    TEST_SCALAR fast(line);
    TEST_SCALAR text(line);
    struct KIND {
      SCHEMA_FIELD* source;
      SCHEMA_FIELD* fast;
      SCHEMA_FIELD* text;
    };
    // The date line also gets a ranged pair. It is recognised by comparing pointers, which works
    // because line is copied from the array itself.
    std::vector<KIND> kinds = {{source.Get(), fast.Get(), text.Get()}};
    // A value the source holds may lie outside the target's range.
    if (line == lines[0]) kinds.push_back({source.Get(), rangedFast, rangedText});
    for (const KIND& kind : kinds) {
      for (const double value : values) {
        // A value that cannot be stored leaves the one before.
        kind.source->SetTextNoNotify("20000101");
        kind.source->SetDouble(value);
        for (SCHEMA_FIELD* target : {kind.fast, kind.text}) {
          // This start value lies inside the range, so the ranged targets take it too, and both
          // targets begin each round alike.
          target->SetDouble(EncodeDate(2000, 6, 1) + 0.25);
          target->SetModified(0);
        }
        const double held = kind.source->GetDouble();
        const int16_t fastResult = kind.fast->Assign(kind.source);
        // The qualified name bypasses any override and runs the base class's copy through the
        // text, which is the reference for the result above.
        const int16_t textResult = kind.text->SCHEMA_FIELD::Assign(kind.source);
        EXPECT_EQ(fastResult, textResult) << line << " " << held;
        EXPECT_EQ(kind.fast->GetStateByte(), kind.text->GetStateByte()) << line << " " << held;
        // Comparing bits tells -0.0 from 0.0, which == would treat as equal, and shows a
        // difference in the last digit.
        EXPECT_EQ(std::bit_cast<uint64_t>(kind.fast->GetDouble()),
                  std::bit_cast<uint64_t>(kind.text->GetDouble()))
            << line << " " << held;
      }
    }
  }

  // Other kinds and a blank source go the common way: a date-time's text is no date.
  TEST_SCALAR date("date D");
  TEST_SCALAR time("time T");
  TEST_SCALAR stamp("datetime S");
  ASSERT_EQ(stamp->SetText("20170304130509"), 0);
  EXPECT_EQ(date->Assign(stamp.Get()), -1);
  EXPECT_EQ(date->GetStateByte(), kStateBlank);
  // The time holds a value first, so that the blank state after the next assignment must have come
  // from the blank date.
  ASSERT_EQ(time->SetText("130509"), 0);
  ASSERT_EQ(time->Assign(date.Get()), 0);
  EXPECT_EQ(time->GetStateByte(), kModifiedMark | kStateBlank);
}

}  // namespace
