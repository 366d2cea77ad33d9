#include "datamodel/date_time_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/date_time.h"
#include "foundation/pool.h"
#include "tests/datamodel/schema_fixture.h"

namespace {

TEST(DateTimeFieldsTest, AcceptedAndRefusedTexts) {
  struct Case {
    const char* line;
    const char* text;
    int16_t result;
    const char* readBack;
  };
  const Case cases[] = {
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
  for (const Case& c : cases) {
    TEST_SCALAR field(c.line);
    EXPECT_EQ(field->SetText(c.text), c.result) << c.line << " " << c.text;
    if (c.result == 0) {
      EXPECT_EQ(field.Text(), c.readBack) << c.line << " " << c.text;
      EXPECT_EQ(std::string(field->GetTextBuffer().Text()), c.readBack) << c.line;
      EXPECT_EQ(field->GetStateByte(), 0x80) << c.line << " " << c.text;
    } else {
      EXPECT_EQ(field->GetStateByte(), 0x01) << c.line << " " << c.text;
    }
  }
}

TEST(DateTimeFieldsTest, ValuesAndTheirNumbers) {
  TEST_SCALAR time("time T");
  ASSERT_EQ(time->SetText("13:05:09.750"), 0);
  // The milliseconds stay in the value though the text shows whole seconds.
  EXPECT_NEAR(time->GetDouble(), EncodeTime(13, 5, 9, 750), 1e-9);

  TEST_SCALAR stamp("datetime S");
  const double noon = EncodeDate(2017, 3, 4) + 0.5;
  EXPECT_EQ(stamp->SetDateTime(noon), 0);
  EXPECT_EQ(stamp->GetLong(), static_cast<int32_t>(EncodeDate(2017, 3, 4)));
  EXPECT_EQ(stamp.Text(), "20170304120000");
  EXPECT_EQ(stamp->GetBool(), 1);
  EXPECT_EQ(stamp->SetBool(1), -1);

  TEST_SCALAR date("date D");
  EXPECT_EQ(date->SetDouble(noon), 0);
  EXPECT_EQ(date->GetDateTime(), noon);
  EXPECT_EQ(date.Text(), "20170304");
  EXPECT_EQ(date->SetLong(2), 0);
  EXPECT_EQ(date.Text(), "19000101");
  // A value beyond every 32-bit day number still answers a number.
  EXPECT_EQ(date->SetDouble(1e300), 0);
  EXPECT_EQ(date->GetLong(), 2147483647);
  EXPECT_EQ(date.Text(), "");
  date->Reset();
  EXPECT_EQ(date->GetDouble(), 0.0);
  EXPECT_EQ(date->GetBool(), 0);
}

TEST(DateTimeFieldsTest, EmptyTextsAndQuietSetters) {
  TEST_SCALAR date("date D");
  ASSERT_EQ(date->SetText("20170304"), 0);
  EXPECT_EQ(date->SetText(""), 0);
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
  date->SetModified(0);
  EXPECT_EQ(date->SetTextQuiet("2017-03-05"), 0);
  EXPECT_EQ(date->GetStateByte(), 0x00);

  TEST_SCALAR copy("datetime C");
  EXPECT_EQ(copy->CopyFrom(date.Get()), 0);
  EXPECT_EQ(copy->GetDateTime(), EncodeDate(2017, 3, 5));
  TEST_SCALAR text("string S max=8");
  EXPECT_EQ(copy->CopyFrom(text.Get()), -1);
}

TEST(DateTimeFieldsTest, RangeCountsOnlyWithItsFlag) {
  POOL pool(4096);
  SCHEMA_DATE_FIELD_INFO* info = new (&pool) SCHEMA_DATE_FIELD_INFO();
  info->minimum = EncodeDate(2000, 1, 1);
  info->maximum = EncodeDate(2000, 12, 31);
  SCHEMA_DATE_FIELD* date = new (&pool) SCHEMA_DATE_FIELD(info, nullptr);
  EXPECT_EQ(date->SetText("19990101"), 0);
  info->rangeFlags = kRangeHasMinimum;
  EXPECT_EQ(date->SetText("19991231"), -1);
  EXPECT_EQ(date->SetText("20500101"), 0);
  info->rangeFlags = kRangeHasMinimum | kRangeHasMaximum;
  EXPECT_EQ(date->SetText("20010101"), -1);
  EXPECT_EQ(date->SetTextQuiet("20010101"), -1);
  EXPECT_EQ(date->CheckRange(EncodeDate(2000, 6, 1)), 0);
  // SetTextNoNotify stores without the range check.
  EXPECT_EQ(date->SetTextNoNotify("20010101"), 0);
  EXPECT_EQ(date->GetDateTime(), EncodeDate(2001, 1, 1));

  SCHEMA_TIME_FIELD_INFO* timeInfo = new (&pool) SCHEMA_TIME_FIELD_INFO();
  SCHEMA_TIME_FIELD* time = new (&pool) SCHEMA_TIME_FIELD(timeInfo, nullptr);
  EXPECT_EQ(time->CheckRange(-5.0), 0);
}

}  // namespace
