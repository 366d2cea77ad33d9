/*
 * Checks a set of helpers for C strings. FIELD_PARSER copies a text into pool memory and splits
 * the copy at a delimiter; ReplaceText and the UTF-8 to Latin-1 conversion work in place in the
 * caller's buffer; the rest classify characters and texts, look names up in tables, read boolean
 * words and complete paths. Most tests run a table of cases through one function, with the odd
 * inputs (empty, null, malformed, or one byte too long) as rows of their own.
 */
#include "foundation/text_utilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/pool.h"
#include "tests/support/expect_fatal.h"

namespace {

// Returns the fields as strings of their own, because the pointers from Field() must not be used
// once the parser is deleted. On the way it checks that an index of Count() or -1 gives nullptr
// instead of reading outside the table.
std::vector<std::string> Split(POOL& pool, const char* text, char delimiter) {
  FIELD_PARSER* parser = new (&pool) FIELD_PARSER(text, delimiter);
  std::vector<std::string> fields;
  for (int32_t i = 0; i < parser->Count(); ++i) fields.emplace_back(parser->Field(i));
  EXPECT_EQ(parser->Field(parser->Count()), nullptr);
  EXPECT_EQ(parser->Field(-1), nullptr);
  delete parser;
  return fields;
}

TEST(FieldParserTest, SplitsAtEveryDelimiterKeepingEmptyFields) {
  POOL pool(4096);
  using Fields = std::vector<std::string>;
  EXPECT_EQ(Split(pool, "a|b|", '|'), (Fields{"a", "b", ""}));
  EXPECT_EQ(Split(pool, "a||b", '|'), (Fields{"a", "", "b"}));
  EXPECT_EQ(Split(pool, "|", '|'), (Fields{"", ""}));
  EXPECT_EQ(Split(pool, "1,2,3", ','), (Fields{"1", "2", "3"}));
  EXPECT_EQ(Split(pool, "plain", '|'), (Fields{"plain"}));
  // An empty or null text has no fields, although a lone delimiter has two empty ones. Otherwise
  // the count is the number of delimiters plus one.
  EXPECT_EQ(Split(pool, "", '|'), Fields{});
  EXPECT_EQ(Split(pool, nullptr, '|'), Fields{});
  // The parser, its copy and its table all went back to the pool.
  EXPECT_EQ(pool.Used(), 0);
}

TEST(FieldParserTest, KeepsItsOwnCopy) {
  POOL pool(4096);
  char text[] = "x|y";
  FIELD_PARSER* parser = new (&pool) FIELD_PARSER(text, '|');
  text[0] = 'q';
  EXPECT_STREQ(parser->Field(0), "x");
  EXPECT_STREQ((*parser)[1], "y");
  delete parser;
}

TEST(FieldParserTest, ManyFieldsAndOverLongTexts) {
  POOL pool(1 << 20);
  // A text of 20,000 delimiters: the table is wider than a 16-bit block on this platform.
  const std::string many(20000, ',');
  FIELD_PARSER* parser = new (&pool) FIELD_PARSER(many.c_str(), ',');
  // 20,000 delimiters separate 20,001 fields, the last of them empty.
  EXPECT_EQ(parser->Count(), 20001);
  EXPECT_STREQ(parser->Field(20000), "");
  delete parser;
  // The longest text a pool block holds is copied whole; one more character, or a text beyond
  // the 16-bit count, is refused rather than cut short.
  const std::string longest = std::string(kMax16BitBlock - 4, 'a') + "|bc";
  // kMax16BitBlock - 4 letters and the three characters "|bc" make kMax16BitBlock - 1, which
  // leaves exactly one byte for the terminator.
  parser = new (&pool) FIELD_PARSER(longest.c_str(), '|');
  EXPECT_EQ(parser->Count(), 2);
  EXPECT_EQ(std::strlen(parser->Field(0)), kMax16BitBlock - 4);
  EXPECT_STREQ(parser->Field(1), "bc");
  delete parser;
  EXPECT_EQ(pool.Used(), 0);
  // The second length would wrap to 5 in a 16-bit count and seem to fit, so it shows that the
  // check is made on the full length.
  for (const size_t length : {size_t{kMax16BitBlock}, size_t{65536 + 5}}) {
    ExpectFatal(
        [length] {
          POOL big(1 << 20);
          const std::string text(length, 'a');
          new (&big) FIELD_PARSER(text.c_str(), '|');
        },
        "64K violation");
  }
}

TEST(ReplaceTextTest, ReplacesWithinTheMaximumSize) {
  struct Case {
    const char* text;
    const char* find;
    const char* replacement;
    uint32_t maximumSize;
    bool firstOnly;
    const char* expected;
    int32_t count;
  };
  // The maximum size includes the terminator. Replacing "aa" by "aaa" twice in "aaaa" gives 6
  // characters and needs 7 bytes, which 8 allows. With 6, the first replacement gives 5 characters
  // and just fits, and the second is left out. With 5, not even the first fits. An empty search
  // text matches nothing.
  const Case cases[] = {
      {"aaaa", "aa", "aaa", 8, false, "aaaaaa", 2},
      {"aaaa", "aa", "aaa", 6, false, "aaaaa", 1},
      {"aaaa", "aa", "aaa", 5, false, "aaaa", 0},
      {"a\r\nb\r\n", "\r\n", "\n", 64, false, "a\nb\n", 2},
      {"abab", "ab", "x", 64, true, "xab", 1},
      {"abc", "b", "", 64, false, "ac", 1},
      {"abc", "z", "y", 64, false, "abc", 0},
      // The replacement is never searched again.
      {"ab", "a", "aa", 64, false, "aab", 1},
      {"abc", "", "x", 64, false, "abc", 0},
  };
  for (const Case& c : cases) {
    char buffer[64];
    std::strcpy(buffer, c.text);
    EXPECT_EQ(ReplaceText(buffer, c.find, c.replacement, c.maximumSize, c.firstOnly), c.count)
        << c.text << " " << c.find << " " << c.maximumSize;
    EXPECT_STREQ(buffer, c.expected) << c.text << " " << c.find << " " << c.maximumSize;
  }
}

// The expected text is a std::string, not a C string, because one result is a single null byte.
struct Utf8Case {
  std::string input;
  char replacement;
  std::string expected;
  int16_t result;
};

TEST(Utf8ToLatin1Test, ConvertsMapsReplacesAndDrops) {
  // Two-byte forms combine 5 and 6 bits: C3 A9 is 3 * 64 + 0x29 = 0xE9, and the overlong C1 81 is
  // 64 + 1 = 0x41, 'A'. Typographic quotes and dashes become their ASCII forms. Other values above
  // 0xFF, such as E2 82 AC, turn into the replacement character, or vanish if it is 0. Malformed
  // bytes are dropped without a replacement, and that result outranks kUtf8Replaced.
  const Utf8Case cases[] = {
      {"plain", '?', "plain", kUtf8Converted},
      {"\xC3\xA9", '?', "\xE9", kUtf8Converted},
      {"caf\xC3\xA9!", '?', "caf\xE9!", kUtf8Converted},
      {"\xE2\x80\x99", '?', "'", kUtf8Converted},
      {"\xE2\x80\x9C" "x" "\xE2\x80\x9F", '?', "\"x\"", kUtf8Converted},
      {"\xE2\x80\x93\xE2\x80\x94", '?', "--", kUtf8Converted},
      {"\xE2\x82\xAC", '?', "?", kUtf8Replaced},
      {"a\xE2\x82\xAC" "b", 0, "ab", kUtf8Replaced},
      {"\xF0\x9F\x98\x80", '?', "?", kUtf8Replaced},
      // Overlong forms count as their value.
      {"\xC1\x81", '?', "A", kUtf8Converted},
      // A byte outside a sequence is dropped together with the partial sequence before it.
      {"\xC3\x41", '?', "", kUtf8Malformed},
      {"\xE2\x82" "x" "y", '?', "y", kUtf8Malformed},
      {"\x80" "a", '?', "a", kUtf8Malformed},
      {"a\xFF" "b", '?', "ab", kUtf8Malformed},
      {"a\xC3", '?', "a", kUtf8Malformed},
      // A malformed sequence after a replacement turns the result to -1.
      {"\xE2\x82\xAC\xC3", '?', "?", kUtf8Malformed},
      {"\xFC\x80\x80\x80\x80\x80", '?', std::string(1, '\0'), kUtf8Converted},
  };
  for (const Utf8Case& c : cases) {
    std::string buffer = c.input;
    int32_t length = static_cast<int32_t>(buffer.size());
    // The length goes in as the size of the input and comes out as the size of the converted text,
    // which stays at the front of the same buffer.
    EXPECT_EQ(Utf8ToLatin1(buffer.data(), length, c.replacement), c.result) << c.input;
    EXPECT_EQ(buffer.substr(0, static_cast<size_t>(length)), c.expected) << c.input;
  }
}

TEST(Utf8ToLatin1Test, StringFormIsTerminatedAgain) {
  char text[] = "d\xC3\xA9j\xC3\xA0 \xE2\x82\xAC";
  // Ten bytes shrink to six characters, so the terminator has to move up; without that the old
  // tail would still show.
  EXPECT_EQ(Utf8ToLatin1String(text, '?'), kUtf8Replaced);
  EXPECT_STREQ(text, "d\xE9j\xE0 ?");
}

TEST(CharacterTestsTest, TextClasses) {
  struct Case {
    const char* text;
    bool digits, signedDigits, number, signedNumber, alpha, alnum, alnumDash, printable, identifier;
  };
  // The rows mark the borders between the classes. A lone point passes as a number, but a lone
  // sign does not. A tab is printable, a line feed and 0xE9 are not. An identifier may begin with
  // an underscore but not with a digit. The empty text fails each test except IsPrintable.
  const Case cases[] = {
      {"123", true, true, true, true, false, true, true, true, false},
      {"-12", false, true, false, true, false, false, true, true, false},
      {"+", false, false, false, false, false, false, false, true, false},
      {"1.5", false, false, true, true, false, false, false, true, false},
      {".", false, false, true, true, false, false, false, true, false},
      {"-.5", false, false, false, true, false, false, false, true, false},
      {"1.2.3", false, false, false, false, false, false, false, true, false},
      {"abc", false, false, false, false, true, true, true, true, true},
      {"a-b1", false, false, false, false, false, false, true, true, false},
      {"_x9", false, false, false, false, false, false, false, true, true},
      {"9x", false, false, false, false, false, true, true, true, false},
      {"a\tb", false, false, false, false, false, false, false, true, false},
      {"a\nb", false, false, false, false, false, false, false, false, false},
      {"caf\xE9", false, false, false, false, false, false, false, false, false},
      {"~ ", false, false, false, false, false, false, false, true, false},
      {"", false, false, false, false, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDigits(c.text, false), c.digits) << c.text;
    EXPECT_EQ(IsDigits(c.text, true), c.signedDigits) << c.text;
    EXPECT_EQ(IsNumber(c.text, false), c.number) << c.text;
    EXPECT_EQ(IsNumber(c.text, true), c.signedNumber) << c.text;
    EXPECT_EQ(IsAlpha(c.text), c.alpha) << c.text;
    EXPECT_EQ(IsAlphaNumeric(c.text), c.alnum) << c.text;
    EXPECT_EQ(IsAlphaNumericDash(c.text), c.alnumDash) << c.text;
    EXPECT_EQ(IsPrintable(c.text), c.printable) << c.text;
    EXPECT_EQ(IsIdentifier(c.text), c.identifier) << c.text;
  }
  EXPECT_TRUE(IsSignChar('+'));
  EXPECT_TRUE(IsSignChar('-'));
  EXPECT_FALSE(IsSignChar('.'));
}

TEST(NameTableTest, FindsNamesAndPrefixesIgnoringCase) {
  // The null pointer ends the table; the empty string before it is an ordinary entry, found at
  // index 3.
  const char* const table[] = {"Alpha", "beta", "Be", "", nullptr};
  EXPECT_EQ(FindName("ALPHA", table), 0);
  // FindName needs the whole name, so "be" passes over "beta" and matches "Be" at 2.
  EXPECT_EQ(FindName("be", table), 2);
  EXPECT_EQ(FindName("", table), 3);
  EXPECT_EQ(FindName("alph", table), -1);
  // Here the table entry is the prefix of the text. "BETAMAX" begins with both "beta" and "Be",
  // and "beta" is the answer; "bet" is too short for "beta", so "Be" is found.
  EXPECT_EQ(FindNamePrefix("BETAMAX", table), 1);
  EXPECT_EQ(FindNamePrefix("bet", table), 2);
  EXPECT_EQ(FindNamePrefix("alphabet", table), 0);
  const char* const none[] = {nullptr};
  EXPECT_EQ(FindName("x", none), -1);
  EXPECT_EQ(FindNamePrefix("x", none), -1);
}

TEST(ParseBooleanTest, ReadsTheBooleanWords) {
  struct Case {
    const char* text;
    int16_t answer;
    int16_t result;
  };
  // The return value says whether the word was recognised, and the result receives its value. The
  // 7 set before each call survives when the text is not a boolean word, as with the trailing
  // blank in "yes " or a null text.
  const Case cases[] = {
      {"T", 1, 1},   {"true", 1, 1},  {"Y", 1, 1},  {"yEs", 1, 1}, {"1", 1, 1},
      {"f", 1, 0},   {"FALSE", 1, 0}, {"n", 1, 0},  {"No", 1, 0},  {"0", 1, 0},
      {"", 0, 7},    {"2", 0, 7},     {"yes ", 0, 7}, {"on", 0, 7}, {nullptr, 0, 7},
  };
  for (const Case& c : cases) {
    int16_t result = 7;
    EXPECT_EQ(ParseBoolean(c.text, &result), c.answer) << (c.text ? c.text : "(null)");
    EXPECT_EQ(result, c.result) << (c.text ? c.text : "(null)");
  }
  // A null result pointer is allowed when just the recognition matters.
  EXPECT_EQ(ParseBoolean("yes", nullptr), 1);
}

TEST(PathSeparatorTest, TestsAndAppends) {
  EXPECT_TRUE(IsPathSeparator('\\', false));
  EXPECT_TRUE(IsPathSeparator('/', false));
  EXPECT_FALSE(IsPathSeparator(':', false));
  // The colon counts as a separator only when the second argument asks for it, as after a drive
  // letter.
  EXPECT_TRUE(IsPathSeparator(':', true));
  EXPECT_FALSE(EndsWithPathSeparator("", true));
  EXPECT_TRUE(EndsWithPathSeparator("a/", false));
  EXPECT_FALSE(EndsWithPathSeparator("c:", false));

  struct Case {
    const char* path;
    bool colonCounts;
    const char* expected;
  };
  // An empty path stays empty instead of becoming a lone backslash, and a path that already ends
  // in either separator is left as it is. "c:" gets a backslash only when the colon does not
  // count.
  const Case cases[] = {
      {"", false, ""},          {"dir", false, "dir\\"},  {"dir/", false, "dir/"},
      {"dir\\", false, "dir\\"}, {"c:", true, "c:"},      {"c:", false, "c:\\"},
  };
  for (const Case& c : cases) {
    char path[16];
    std::strcpy(path, c.path);
    EXPECT_EQ(AppendPathSeparator(path, sizeof path, c.colonCounts), path) << c.path;
    EXPECT_STREQ(path, c.expected) << c.path;
  }
  // No room for the backslash: the path stays as it was.
  char full[4] = "abc";
  EXPECT_EQ(AppendPathSeparator(full, sizeof full, false), nullptr);
  EXPECT_STREQ(full, "abc");
  // Five bytes are exactly enough for three letters, the backslash and the terminator.
  char fits[5] = "abc";
  EXPECT_STREQ(AppendPathSeparator(fits, sizeof fits, false), "abc\\");
}

}  // namespace
