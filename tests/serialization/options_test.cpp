/*
 * Drives OPTIONS_PROCESSOR with short option strings and checks three things together: the parse
 * result, the values left in the option objects and the exact text sent to a captured handler. The
 * options are plain locals, listed in a null-terminated pointer table that the processor searches
 * and writes through. In the handler's text, errors start with "E:" and usage lines with "I:", so
 * one string comparison fixes wording, order and severity. Two further tests cover lookup by
 * letter and the layout of the usage text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "serialization/option.h"
#include "serialization/options_processor.h"
#include "tests/serialization/captured_handler.h"

namespace {

// These carry no "I:" prefix, because the same line appears unindented after an error in one
// option and indented inside the full usage.
const std::string kUsageOfB = "b Flag: ignore blanks; default True\n";
const std::string kUsageOfF = "f Int [0, 2]: format version\n";
const std::string kUsageOfV = "v Flag: verbose\n";
// Must stay below the three strings it joins: namespace-scope objects in one file are initialized
// in order of definition.
const std::string kUsage =
    "I:options:\nI:    " + kUsageOfB + "I:    " + kUsageOfF + "I:    " + kUsageOfV;

TEST(OptionsTest, ParsesTheGrammar) {
  // b, f and v are the values expected after parsing, also when it fails; messages is the
  // handler's whole text.
  struct Case {
    const char* text;
    int16_t result;
    int16_t b;
    int32_t f;
    int16_t v;
    std::string messages;
  };
  // An empty text shows the defaults 1, 0, 0. In "b-b:y" the first b clears the flag, so the final
  // 1 can only come from ":y".
  const Case cases[] = {
      {"", 0, 1, 0, 0, ""},
      {"b-f1", 0, 0, 1, 0, ""},
      {"B-", 0, 0, 0, 0, ""},
      {"v", 0, 1, 0, 1, ""},
      {"vb", 0, 1, 0, 1, ""},
      {"b=n", 0, 0, 0, 0, ""},
      {"b:F", 0, 0, 0, 0, ""},
      {"b-b:y", 0, 1, 0, 0, ""},
      {"b-b=T", 0, 1, 0, 0, ""},
      {"b+", 0, 1, 0, 0, ""},
      {"f+2", 0, 1, 2, 0, ""},
      {"F0", 0, 1, 0, 0, ""},
      {"f0002", 0, 1, 2, 0, ""},
      // Separators are skipped, and the last setting wins.
      {"b, f2; b+", 0, 1, 2, 0, ""},
      {" \t\r\n,;-/", 0, 1, 0, 0, ""},
      // Only the one character after ":" is a flag's value; what follows is more options.
      {"b:no", -1, 0, 0, 0, "E:Unknown option o\n" + kUsage},
      {"b:x", -1, 1, 0, 0, "E:Invalid valueI:" + kUsageOfB},
      {"b=", -1, 1, 0, 0, "E:Invalid valueI:" + kUsageOfB},
      {"f3", -1, 1, 0, 0, "E:Error: Out of range\nI:" + kUsageOfF},
      {"f-1", -1, 1, 0, 0, "E:Error: Out of range\nI:" + kUsageOfF},
      // A number beyond 32 bits is out of range, not cut into the range.
      {"f4294967297", -1, 1, 0, 0, "E:Error: Out of range\nI:" + kUsageOfF},
      {"f99999999999999999999", -1, 1, 0, 0, "E:Error: Out of range\nI:" + kUsageOfF},
      {"f", -1, 1, 0, 0, "E:Error: No value provided\nI:" + kUsageOfF},
      {"f=1", -1, 1, 0, 0, "E:Error: No value provided\nI:" + kUsageOfF},
      {"f+", -1, 1, 0, 0, "E:Error: No value provided\nI:" + kUsageOfF},
      {"f 1", -1, 1, 0, 0, "E:Error: No value provided\nI:" + kUsageOfF},
      // Values parsed before an error keep their new values.
      {"b-f1x", -1, 0, 1, 0, "E:Unknown option x\n" + kUsage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Built anew for each case, since Parse changes the options and a value would otherwise carry
    // over into the next case.
    FLAG_OPTION b('b', "ignore blanks; default True", 1);
    INT_OPTION f('f', "format version", 0, 0, 2);
    FLAG_OPTION v('v', "verbose", 0);
    BASE_OPTION* table[] = {&b, &f, &v, nullptr};
    CAPTURED_HANDLER handler;
    // The last argument makes letters match in either case, which "B-" and "F0" rely on.
    OPTIONS_PROCESSOR processor(table, &handler, 1);
    EXPECT_EQ(processor.Parse(c.text), c.result);
    EXPECT_EQ(b.Value(), c.b);
    EXPECT_EQ(f.Value(), c.f);
    EXPECT_EQ(v.Value(), c.v);
    EXPECT_EQ(handler.Text(), c.messages);
    // A failed parse counts as one error however many usage lines follow it.
    EXPECT_EQ(handler.Errors(), c.result < 0 ? 1 : 0);
  }
}

TEST(OptionsTest, CaseAndSeparatorLetters) {
  FLAG_OPTION lower('x', "lower", 0);
  FLAG_OPTION upper('X', "upper", 0);
  FLAG_OPTION comma(',', "comma", 0);
  BASE_OPTION* table[] = {&lower, &upper, &comma, nullptr};
  CAPTURED_HANDLER handler;
  // Without ignoring case each letter finds its own option.
  OPTIONS_PROCESSOR exact(table, &handler, 0);
  EXPECT_EQ(exact.FindOption('X'), &upper);
  EXPECT_EQ(exact.FindOption('y'), nullptr);
  // Ignoring case, the first in table order wins.
  OPTIONS_PROCESSOR folded(table, &handler, 1);
  // upper would match exactly, but lower stands earlier in the table.
  EXPECT_EQ(folded.FindOption('X'), &lower);
  // A separator that is an option's letter is that option.
  EXPECT_EQ(folded.Parse(";,"), 0);
  // The ";" was skipped and the "," raised the flag from 0 to 1.
  EXPECT_EQ(comma.Value(), 1);
  EXPECT_EQ(handler.Text(), "");
}

TEST(OptionsTest, UsageLines) {
  FLAG_OPTION named('b', "ignore blanks", 1, "blanks");
  // The full 32-bit range is printed without brackets, unlike -5 to 70000 below.
  INT_OPTION anyNumber('n', "any number", 0, INT32_MIN, INT32_MAX);
  INT_OPTION ranged('r', "ranged", 0, -5, 70000);
  // With letter 0 the usage line shows the name alone, with no slash.
  FLAG_OPTION longOnly(0, "long only", 0, "quiet");
  BASE_OPTION* table[] = {&named, &anyNumber, &ranged, &longOnly, nullptr};
  CAPTURED_HANDLER handler;
  // One level is four spaces, so the heading starts at four and the options at eight.
  handler.SetIndent(1);
  OPTIONS_PROCESSOR processor(table, &handler, 1);
  processor.PrintUsage();
  EXPECT_EQ(handler.Text(),
            "I:    options:\n"
            "I:        b/blanks Flag: ignore blanks\n"
            "I:        n Int: any number\n"
            "I:        r Int [-5, 70000]: ranged\n"
            "I:        quiet Flag: long only\n");
  EXPECT_EQ(handler.GetIndent(), 1);
}

}  // namespace
