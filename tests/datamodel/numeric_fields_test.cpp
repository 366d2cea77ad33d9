/*
 * Checks how numeric fields take, refuse, saturate and format values that arrive as texts, as
 * numbers, through unchecked storing or from another field. Each TEST_SCALAR is made from one
 * schema line such as "byte B max=5", and the tests call its field directly. Setters and copies
 * answer 0 when they store and -1 when they refuse. The checks of one test share their field and
 * run in order, so an expected value often rests on the last call that was accepted.
 */
#include "datamodel/numeric_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/datamodel/schema_fixture.h"

namespace {

TEST(NumericFieldsTest, AcceptedAndRefusedTexts) {
  // A row holds the schema line, the text to set, the expected result and the text read back,
  // which is nullptr for a refusal. The whole text must be a number, so "12abc", " 12" and a lone
  // "+" are refused, and the text read back is normalised: "+99" gives "99". Surplus decimals
  // separate the two decimal kinds: with places=2 a float takes "3.14159" and shows "3.14", while
  // a fixed field refuses "3.141".
  const TEXT_CASE cases[] = {
      {"byte B", "255", 0, "255"},
      {"byte B", "0", 0, "0"},
      {"byte B", "256", -1, nullptr},
      {"byte B", "-1", -1, nullptr},
      {"short S min=0 max=99", "+99", 0, "99"},
      {"short S min=0 max=99", "100", -1, nullptr},
      {"short S", "40000", -1, nullptr},
      {"short S", "-32768", 0, "-32768"},
      {"long L", "2147483647", 0, "2147483647"},
      {"long L", "2147483648", -1, nullptr},
      {"long L", "-2147483648", 0, "-2147483648"},
      {"long L", "-2147483649", -1, nullptr},
      {"long L", "99999999999999999999999", -1, nullptr},
      {"long L", "12abc", -1, nullptr},
      {"long L", " 12", -1, nullptr},
      {"long L", "", -1, nullptr},
      {"long L", "+", -1, nullptr},
      {"long L max=99", "-2147483648", 0, "-2147483648"},
      {"long L max=99", "100", -1, nullptr},
      {"float F places=2", "3.14159", 0, "3.14"},
      {"float F places=2", "-1.5", 0, "-1.50"},
      {"float F places=2", "1e5", -1, nullptr},
      {"float F places=2", "1.2.3", -1, nullptr},
      {"float F places=2", "nan", -1, nullptr},
      {"float F max=10", "10.5", -1, nullptr},
      {"fixed X places=2", "3.14", 0, "3.14"},
      {"fixed X places=2", "3.", 0, "3.00"},
      {"fixed X places=2", "3", 0, "3.00"},
      {"fixed X places=2", "3.141", -1, nullptr},
      {"fixed X places=0", "7", 0, "7"},
  };
  // A refused text leaves the field without a value.
  ExpectTextCases(cases, [](const TEST_SCALAR& field, const TEXT_CASE& c) {
    EXPECT_EQ(field.Text(), "") << c.line;
    // Zero shows that no parsed part stays behind, such as the 12 of "12abc".
    EXPECT_EQ(field->GetLong(), 0) << c.line;
  });
}

// The bounds must be tested on the wide value: 256 narrowed to a byte first would become 0 and
// pass.
TEST(NumericFieldsTest, NumberSettersCheckTheBoundsBeforeNarrowing) {
  TEST_SCALAR byte("byte B");
  EXPECT_EQ(byte->SetLong(256), -1);
  EXPECT_EQ(byte->SetLong(255), 0);
  // The fraction is dropped before the bound counts, so 255.9 is stored as 255 while 256.0 is
  // refused.
  EXPECT_EQ(byte->SetDouble(255.9), 0);
  EXPECT_EQ(byte->GetLong(), 255);
  EXPECT_EQ(byte->SetDouble(256.0), -1);
  // Truncation goes towards zero, so -0.5 becomes 0 and lies inside the byte's range.
  EXPECT_EQ(byte->SetDouble(-0.5), 0);
  EXPECT_EQ(byte->GetLong(), 0);
  // Neither NaN nor 1e300 has an integer value to convert to, so both must be refused before any
  // cast.
  EXPECT_EQ(byte->SetDouble(std::nan("")), -1);
  EXPECT_EQ(byte->SetDouble(1e300), -1);
  // SetBool reads its argument as a signed 16-bit number.
  EXPECT_EQ(byte->SetBool(65535), -1);
  // The number itself is stored, not 0 or 1; GetBool then reports the nonzero 7 as 1.
  EXPECT_EQ(byte->SetBool(7), 0);
  EXPECT_EQ(byte->GetLong(), 7);
  EXPECT_EQ(byte->GetBool(), 1);

  TEST_SCALAR shortField("short S");
  // As a signed 16-bit number 65535 is -1, which a short can hold and the byte above could not.
  EXPECT_EQ(shortField->SetBool(65535), 0);
  EXPECT_EQ(shortField->GetLong(), -1);
  EXPECT_EQ(shortField->SetDouble(-2.7), 0);
  EXPECT_EQ(shortField->GetLong(), -2);
  EXPECT_EQ(shortField->GetDateTime(), 0.0);
  EXPECT_EQ(shortField->SetDateTime(2.0), -1);

  TEST_SCALAR longField("long L min=-10 max=10");
  // With max=10 the value 10.99 passes because it is truncated to 10 first.
  EXPECT_EQ(longField->SetDouble(10.99), 0);
  EXPECT_EQ(longField->GetLong(), 10);
  EXPECT_EQ(longField->SetLong(11), -1);
  EXPECT_EQ(longField->SetLong(-11), -1);
  // The refused 11 and -11 have left the earlier 10 in place.
  EXPECT_EQ(longField->GetLong(), 10);
}

TEST(NumericFieldsTest, FloatingValuesTruncateAndFormatSafely) {
  TEST_SCALAR real("float F places=2");
  EXPECT_EQ(real->SetDouble(3.14159), 0);
  EXPECT_EQ(real.Text(), "3.14");
  EXPECT_EQ(real->GetLong(), 3);
  EXPECT_EQ(real->SetDouble(-2.7), 0);
  EXPECT_EQ(real->GetLong(), -2);
  EXPECT_EQ(real->SetDouble(std::numeric_limits<double>::max()), 0);
  // The integer part alone has 309 digits; the whole text arrives uncut.
  EXPECT_EQ(std::string(real->GetTextBuffer().Text()).size(), 309u + 3u);
  // A value beyond the 32-bit range saturates at its end instead of overflowing.
  EXPECT_EQ(real->GetLong(), 2147483647);
  EXPECT_EQ(real->SetDouble(std::numeric_limits<double>::infinity()), -1);
  EXPECT_EQ(real->SetDouble(std::nan("")), -1);
  EXPECT_EQ(real->SetLong(-7), 0);
  EXPECT_EQ(real.Text(), "-7.00");
  // Unlike the integer fields, a float takes the argument as unsigned, so 65535 stays 65535.
  EXPECT_EQ(real->SetBool(65535), 0);
  EXPECT_EQ(real->GetDouble(), 65535.0);

  TEST_SCALAR upper("float F max=10");
  // Only max is given, so nothing limits the value downwards, and GetLong saturates at the lowest
  // 32-bit number.
  EXPECT_EQ(upper->SetDouble(-1e300), 0);
  EXPECT_EQ(upper->GetLong(), -2147483647 - 1);
  EXPECT_EQ(upper->SetDouble(10.0001), -1);

  TEST_SCALAR wide("float W places=200");
  EXPECT_EQ(wide->SetDouble(-1e308), 0);
  // The text has a sign, 309 integer digits, the point and 200 decimals, 511 characters in all.
  EXPECT_EQ(std::string(wide->GetTextBuffer().Text()).size(), 1u + 309u + 1u + 200u);
}

TEST(NumericFieldsTest, NoNotifyStoresWithoutChecksAndEmptyIsNotBlank) {
  TEST_SCALAR byte("byte B max=5");
  // The unchecked setter passes over max=5 and keeps 7, but it still saturates to the type: 300
  // becomes 255.
  EXPECT_EQ(byte->SetTextNoNotify("7"), 0);
  EXPECT_EQ(byte->GetLong(), 7);
  EXPECT_EQ(byte->GetStateByte(), 0x80);
  EXPECT_EQ(byte->SetTextNoNotify("300"), 0);
  EXPECT_EQ(byte->GetLong(), 255);
  // Here an empty text is stored as the value 0 and the field counts as valued, whereas SetText
  // refuses the same text.
  EXPECT_EQ(byte->SetTextNoNotify(""), 0);
  EXPECT_EQ(byte.Text(), "0");
  EXPECT_EQ(byte->IsValued(), 1);
  EXPECT_EQ(byte->SetText(""), -1);
  // The quiet setter does check the bounds, but it leaves the modified mark 0x80 as it finds it,
  // set or cleared.
  EXPECT_EQ(byte->SetTextQuiet("6"), -1);
  EXPECT_EQ(byte->SetTextQuiet("4"), 0);
  EXPECT_EQ(byte->GetStateByte(), 0x80);
  byte->SetModified(0);
  EXPECT_EQ(byte->SetTextQuiet("3"), 0);
  EXPECT_EQ(byte->GetStateByte(), 0x00);

  TEST_SCALAR real("fixed X places=1");
  // The unchecked setter keeps both decimals in spite of places=1; the checked one refuses the
  // same text.
  EXPECT_EQ(real->SetTextNoNotify("2.55"), 0);
  EXPECT_EQ(real->GetDouble(), 2.55);
  EXPECT_EQ(real->SetTextQuiet("2.55"), -1);
  EXPECT_EQ(real->SetBlank(), 0);
  EXPECT_EQ(real->GetDouble(), 0.0);
  EXPECT_EQ(real.Text(), "");
}

TEST(NumericFieldsTest, CopyFromTakesStateAndValueOfTheSameType) {
  TEST_SCALAR source("short S biu=1");
  TEST_SCALAR target("short T");
  TEST_SCALAR other("long L");
  ASSERT_EQ(source->SetText("42"), 0);
  EXPECT_EQ(target->CopyFrom(source.Get()), 0);
  EXPECT_EQ(target->GetLong(), 42);
  EXPECT_EQ(target->GetStateByte(), 0x80);
  // CopyFrom refuses a field of another type; Assign converts the value instead.
  EXPECT_EQ(other->CopyFrom(source.Get()), -1);
  EXPECT_EQ(other->Assign(source.Get()), 0);
  EXPECT_EQ(other->GetLong(), 42);
  ASSERT_EQ(source->SetUnknown(), 0);
  // The unknown state is copied too, even though the target's own line has no biu=1.
  EXPECT_EQ(target->CopyFrom(source.Get()), 0);
  EXPECT_EQ(target->IsUnknown(), 1);
}

// Assign between integer fields of one type takes the value without its text; it must give what
// the copy through the text gives, the target's bounds and refusals included.
TEST(NumericFieldsTest, IntegerAssignGivesTheValueOfTheCopyThroughTheText) {
  struct KIND {
    const char* source;
    const char* target;
  };
  const KIND kinds[] = {{"byte B", "byte B"},         {"byte B", "byte B min=3 max=200"},
                        {"short S", "short S"},       {"short S", "short S min=0 max=99"},
                        {"long L", "long L"},         {"long L", "long L min=-5 max=99"}};
  // The values lie on and around the limits of the three types and of the bounds above, so both
  // accepted and refused assignments occur.
  const char* const values[] = {"0",     "1",          "-1",          "3",      "99",
                                "100",   "200",        "201",         "255",    "256",
                                "-5",    "-6",         "32767",       "-32768", "40000",
                                "2147483647", "-2147483648", "99999999999"};
  for (const KIND& kind : kinds) {
    TEST_SCALAR source(kind.source);
    TEST_SCALAR fast(kind.target);
    TEST_SCALAR text(kind.target);
    for (const char* value : values) {
      // Stored unchecked, saturated to the type as a raw copy may leave it.
      ASSERT_EQ(source->SetTextNoNotify(value), 0);
      // Both targets start from the same unmodified 7, so nothing left by the previous value can
      // cause or hide a difference.
      for (SCHEMA_FIELD* target : {fast.Get(), text.Get()}) {
        target->SetTextNoNotify("7");
        target->SetModified(0);
      }
      const int16_t fastResult = fast->Assign(source.Get());
      // The qualified name bypasses virtual dispatch and runs the base class's copy through the
      // text, the reference for the fast result.
      const int16_t textResult = text->SCHEMA_FIELD::Assign(source.Get());
      EXPECT_EQ(fastResult, textResult) << kind.target << " " << value;
      EXPECT_EQ(fast->GetStateByte(), text->GetStateByte()) << kind.target << " " << value;
      EXPECT_EQ(fast->GetLong(), text->GetLong()) << kind.target << " " << value;
    }
  }
  // Another type goes through the text.
  TEST_SCALAR shortField("short S");
  TEST_SCALAR longField("long L");
  // 40000 fits a long but not a short, so the target's range must refuse it; -12 fits both.
  ASSERT_EQ(longField->SetText("40000"), 0);
  EXPECT_EQ(shortField->Assign(longField.Get()), -1);
  ASSERT_EQ(longField->SetText("-12"), 0);
  EXPECT_EQ(shortField->Assign(longField.Get()), 0);
  EXPECT_EQ(shortField->GetLong(), -12);
}

}  // namespace
