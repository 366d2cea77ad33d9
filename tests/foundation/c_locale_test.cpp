/*
 * Checks that numbers are read and printed the C way whatever locale the host has set. The first
 * test runs a table of texts through the integer readers and compares the answers around the
 * limits of the types. The second sets a host locale, with a decimal comma if one is found, and
 * runs the double reader and the formatter under it.
 */
#include "foundation/c_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "tests/foundation/host_locale.h"

namespace {

TEST(CLocaleTest, IntegerReadersReadTheFullValueAndCheckTheRange) {
  struct Case {
    const char* text;
    bool int16, uint16, int32, uint32, int64;
  };
  // Rows sit on both sides of the type limits: 32767 fits every reader, while 32768 is one too
  // many for int16 and still fine for uint16.
  const Case cases[] = {
      {"0", true, true, true, true, true},
      {"-1", true, false, true, false, true},
      {"32767", true, true, true, true, true},
      {"32768", false, true, true, true, true},
      {"-32769", false, false, true, false, true},
      {"65535", false, true, true, true, true},
      {"65536", false, false, true, true, true},
      {"2147483647", false, false, true, true, true},
      {"2147483648", false, false, false, true, true},
      {"4294967295", false, false, false, true, true},
      {"4294967296", false, false, false, false, true},
      {"9223372036854775807", false, false, false, false, true},
      {"9223372036854775808", false, false, false, false, false},
      {"", false, false, false, false, false},
      {"-", false, false, false, false, false},
      {"12x", false, false, false, false, false},
      {"1.5", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    int16_t i16 = 7;
    uint16_t u16 = 7;
    int32_t i32 = 7;
    uint32_t u32 = 7;
    int64_t i64 = 7;
    EXPECT_EQ(ParseInt16(c.text, i16), c.int16) << c.text;
    EXPECT_EQ(ParseUInt16(c.text, u16), c.uint16) << c.text;
    EXPECT_EQ(ParseInt32(c.text, i32), c.int32) << c.text;
    EXPECT_EQ(ParseUInt32(c.text, u32), c.uint32) << c.text;
    EXPECT_EQ(ParseInt64(c.text, i64), c.int64) << c.text;
    // A refused text must leave the output alone; no row holds 7, so a stray write shows.
    if (!c.int32) {
      EXPECT_EQ(i32, 7) << c.text;
    }
  }
  int32_t value = 0;
  const char* end = nullptr;
  // Passing an end pointer allows text after the number, which is refused without one, as "12x" is
  // above.
  EXPECT_TRUE(ParseInt32("-42,rest", value, &end));
  EXPECT_EQ(value, -42);
  EXPECT_STREQ(end, ",rest");
  EXPECT_FALSE(ParseInt32(nullptr, value));
}

TEST(CLocaleTest, NumbersIgnoreTheHostLocale) {
  const std::string comma = CommaDecimalLocale();
  HostLocale host(comma.empty() ? "C.UTF-8" : comma.c_str());
  if (comma.empty()) std::printf("no locale with a decimal comma here; checked under C.UTF-8\n");
  char hostText[16];
  // Plain snprintf proves that the comma locale is in force; otherwise the checks below could pass
  // without testing anything.
  std::snprintf(hostText, sizeof hostText, "%.2f", 3.25);
  if (!comma.empty()) {
    EXPECT_STREQ(hostText, "3,25") << "the host locale did not take";
  }
  struct Case {
    const char* text;
    bool accepted;
    double value;
  };
  const Case cases[] = {
      {"2.5", true, 2.5},
      {" -2.5e1", true, -25},
      {"2,5", false, 0},
      {"1e999", false, 0},
      {"inf", false, 0},
      {"nan", false, 0},
      {"", false, 0},
      // Number texts are decimal: no hexadecimal form, whatever comes before it.
      {"0x10", false, 0},
      {"0X1p4", false, 0},
      {"-0x10", false, 0},
      {"+0X1", false, 0},
      {"  0x10", false, 0},
      {"\t-0x.8", false, 0},
      {"0x", false, 0},
  };
  for (const Case& c : cases) {
    double value = 7;
    EXPECT_EQ(ParseDouble(c.text, value), c.accepted) << c.text;
    EXPECT_EQ(value, c.accepted ? c.value : 7) << c.text;
  }
  double value = 0;
  const char* end = nullptr;
  // The 1 after 0x makes this hexadecimal, so it is refused even with an end pointer; y is no
  // hexadecimal digit, so the next text stops after the 0.
  EXPECT_FALSE(ParseDouble("0x1,rest", value, &end));
  // Read as the decimal 0 with the rest behind it.
  EXPECT_TRUE(ParseDouble("0xyz", value, &end));
  EXPECT_EQ(value, 0);
  EXPECT_STREQ(end, "xyz");
  // An underflow reads as the tiny value.
  EXPECT_TRUE(ParseDouble("1e-400", value));
  EXPECT_LT(value, 1e-300);
  char text[32];
  EXPECT_EQ(FormatInCLocale(text, sizeof text, "%.2f|%d", 3.25, 7), 6);
  EXPECT_STREQ(text, "3.25|7");
  // The return value is the full length, 6, though a buffer of 4 holds only "abc" and the
  // terminator.
  EXPECT_EQ(FormatInCLocale(text, 4, "%s", "abcdef"), 6);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(FormatInCLocale(nullptr, 0, "%d", 12345), 5);
  // The thread's locale is the host's again after the call.
  EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), LC_GLOBAL_LOCALE);
}

}  // namespace
