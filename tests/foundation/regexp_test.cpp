/*
 * Checks that an expression matches a text only as a whole, and that the answer does not depend on
 * the host's locale. Tables of cases pass through one helper, which compiles each pattern afresh,
 * so the same table can be run again under another locale. A separate test walks one object
 * through its uncompiled, failed and compiled states.
 */
#include "foundation/regexp.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/pool.h"
#include "tests/foundation/host_locale.h"

namespace {

struct MatchCase {
  const char* pattern;
  bool ignoreCase;
  const char* text;
  bool matches;
};

// A pattern that fails to compile ends this helper at once, leaving the remaining cases unchecked;
// a wrong match is reported and the loop goes on.
void ExpectMatches(const MatchCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const MatchCase& c = cases[i];
    REGEXP expression(c.pattern, c.ignoreCase);
    ASSERT_EQ(expression.State(), REGEXP::kCompiled) << c.pattern;
    EXPECT_EQ(expression.Match(c.text), c.matches) << c.pattern << " on " << c.text;
  }
}

const MatchCase kCases[] = {
    {"[0-9]{3}", false, "123", true},
    {"[0-9]{3}", false, "1234", false},
    {"[0-9]{3}", false, "a123", false},
    {"[0-9]{3}", false, "12", false},
    {"s[0-9]", true, "S5", true},
    {"s[0-9]", false, "S5", false},
    {"[[:digit:]]{2}:[[:digit:]]{2}", false, "12:30", true},
    {"[[:digit:]]{2}:[[:digit:]]{2}", false, "12:30:00", false},
    {"[[:alpha:]]+", false, "abcXYZ", true},
    {"[[:alpha:]]+", false, "abc1", false},
    // Leftmost-longest: an alternative that covers only a prefix does not hide a whole match.
    {"a|ab", false, "ab", true},
    {"(a|ab)(c|bcd)", false, "abcd", true},
    {"x*", false, "", true},
    {"x+", false, "", false},
    {"S[0-9]{2}\\.[0-9]{3}[A-Z]", false, "S06.0X0A", false},
    {"S[0-9]{2}\\.[0-9][A-Z0-9]{2}[A-Z]", false, "S06.0X0A", true},
};

TEST(RegexpTest, MatchesOnlyTheWholeText) { ExpectMatches(kCases, std::size(kCases)); }

TEST(RegexpTest, StatesOfCompileAndRelease) {
  POOL pool(4096);
  REGEXP* expression = new (&pool) REGEXP();
  EXPECT_EQ(expression->State(), REGEXP::kNotCompiled);
  EXPECT_FALSE(expression->Match(""));
  // A failed Compile answers the complement of the regex library's error code, cut to 16 bits. The
  // inner cast matters because ~ promotes to int, and the outer one brings the result back to the
  // width being compared.
  EXPECT_EQ(expression->Compile("(ab", false), static_cast<uint16_t>(~static_cast<uint16_t>(REG_EPAREN)));
  EXPECT_NE(expression->State(), REGEXP::kCompiled);
  EXPECT_NE(expression->State(), REGEXP::kNotCompiled);
  // A failed expression matches nothing, not even the empty text or its own pattern.
  for (const char* text : {"", "ab", "(ab", "abc"}) EXPECT_FALSE(expression->Match(text)) << text;
  // A failed expression can be compiled again.
  EXPECT_EQ(expression->Compile("ab", false), REGEXP::kCompiled);
  EXPECT_TRUE(expression->Match("ab"));
  EXPECT_NE(expression->Compile("[", false), REGEXP::kCompiled);
  EXPECT_FALSE(expression->Match("["));
  EXPECT_FALSE(expression->Match(nullptr));
  delete expression;
  EXPECT_EQ(pool.Used(), 0);
}

// Compiled and matched byte by byte in the C locale: an 8-bit letter is one character, not part
// of a multibyte sequence, and it is no letter.
TEST(RegexpTest, HostLocaleDoesNotChangeTheMatch) {
  // In UTF-8 the bytes C3 A9 form one character, so ".{2}" would fail if the locale took part;
  // byte by byte they are two.
  const MatchCase cases[] = {
      {"caf.", false, "caf\xE9", true},
      {"[^a-z]", false, "\xE9", true},
      {"[[:alpha:]]+", false, "caf\xE9", false},
      {"[[:alpha:]]+", true, "CAF\xC3\xA9", false},
      {".{2}", false, "\xC3\xA9", true},
      {"[a-z]+", true, "ABC", true},
  };
  ExpectMatches(cases, std::size(cases));
  for (const char* name : {"C.UTF-8", "de_DE.UTF-8"}) {
    // The German locale may not be installed, in which case its round is skipped; C.UTF-8 is
    // required.
    if (std::string(name) == "de_DE.UTF-8" && CommaDecimalLocale().empty()) continue;
    HostLocale host(name);
    ASSERT_TRUE(host.Active()) << name;
    ExpectMatches(cases, std::size(cases));
  }
}

}  // namespace
