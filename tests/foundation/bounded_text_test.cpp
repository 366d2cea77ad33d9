/*
 * Tests three helpers that edit or copy C strings within limits. The two copies count differently:
 * a limit of 3 gives "abc" from CopyBounded, which needs one more byte for the zero, but "ab" from
 * CopyToOutput, whose size includes it.
 */
#include "foundation/bounded_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Mode 1 removes one newline, 2 also the trailing spaces and 3 the leading ones too; tabs and
// carriage returns stay.
TEST(TrimLineTest, Modes) {
  struct Case {
    const char* line;
    int16_t mode;
    const char* expected;
  } cases[] = {
      {"  ab  \n", 0, "  ab  \n"}, {"  ab  \n", 1, "  ab  "}, {"  ab  \n", 2, "  ab"},
      {"  ab  \n", 3, "ab"},       {"  ab  \n", 7, "  ab  "}, {"\n\n", 1, "\n"},
      {"\tab\r \n", 3, "\tab\r"},  {"", 3, ""},               {"   ", 3, ""},
  };
  for (const Case& c : cases) {
    // TrimLine takes a writable buffer, and a string literal must not be changed.
    std::string line = c.line;
    EXPECT_STREQ(TrimLine(line.data(), c.mode), c.expected) << '"' << c.line << "\" mode " << c.mode;
  }
}

TEST(CopyBoundedTest, WritesAtMostNCharactersAndAZeroAtN) {
  char buffer[8];
  // The filler shows which bytes a call left alone.
  std::memset(buffer, 'z', sizeof buffer);
  CopyBounded(buffer, "abcdef", 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], 'z');
  CopyBounded(buffer, "abcdef", 3);
  EXPECT_STREQ(buffer, "abc");
  CopyBounded(buffer, "ab", 6);
  EXPECT_STREQ(buffer, "ab");
}

TEST(CopyToOutputTest, AtMostSizeMinusOneCharactersAndNothingForSizeZero) {
  char buffer[8] = "zzzzzzz";
  CopyToOutput(buffer, 0, "abc");
  EXPECT_STREQ(buffer, "zzzzzzz");
  CopyToOutput(buffer, 3, "abcdef");
  EXPECT_STREQ(buffer, "ab");
  CopyToOutput(buffer, sizeof buffer, "abc");
  EXPECT_STREQ(buffer, "abc");
  // A null buffer is accepted even with a size other than 0.
  CopyToOutput(nullptr, 4, "abc");
}

}  // namespace
