/*
 * Tests how the JSON reader turns text into a sequence of events and how it fails. A recording
 * processor sits between the reader and the path-tracking base class: each event is appended to a
 * log as a word, may trigger a report, a stop or a cancel, and then goes on to the base class. The
 * tests compare that log, the captured messages and the parse result, which can differ from one
 * another. Triggers set on the processor stay in force from one parse to the next, so a test that
 * parses several inputs has to change or clear them between steps.
 */
#include "serialization/json_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/c_locale.h"
#include "foundation/pool.h"
#include "serialization/memory_stream.h"
#include "serialization/tracking_json_processor.h"
#include "tests/foundation/host_locale.h"
#include "tests/serialization/captured_handler.h"
#include "tests/support/scratch_directory.h"

namespace {

using namespace std::string_literals;

// Logs every event as a word, and at the event named by reportAt, stopAt or cancelAt reports,
// stops the reading or cancels, before the base class keeps the path.
class RECORDING_PROCESSOR : public BASE_TRACKING_JSON_PROCESSOR {
 public:
  RECORDING_PROCESSOR(MESSAGE_HANDLER* handler, uint16_t maximumDepth)
      : BASE_TRACKING_JSON_PROCESSOR(handler, maximumDepth) {}

  void BeginParse(JSON_PARSE_STATE* state) override {
    log += "begin ";
    BASE_TRACKING_JSON_PROCESSOR::BeginParse(state);
  }
  // The logged number is the result handed in, taken before the base class answers. The log can
  // therefore finish with end:0 while the parse itself returns -1 because an error was reported.
  int16_t EndParse(int16_t result) override {
    log += "end:" + std::to_string(result);
    return BASE_TRACKING_JSON_PROCESSOR::EndParse(result);
  }
  // As in the other value and container events, the word is logged first and a cancel returns -1
  // without reaching the base class. A report made from Event thus shows the path as it stood
  // before this event changed it.
  int16_t OnNull() override {
    return Event("null") < 0 ? -1 : BASE_TRACKING_JSON_PROCESSOR::OnNull();
  }
  int16_t OnBoolean(int16_t flag) override {
    return Event(flag != 0 ? "true" : "false") < 0 ? -1
                                                   : BASE_TRACKING_JSON_PROCESSOR::OnBoolean(flag);
  }
  int16_t OnInteger(int64_t value) override {
    return Event("int:" + std::to_string(value)) < 0
               ? -1
               : BASE_TRACKING_JSON_PROCESSOR::OnInteger(value);
  }
  // Formatted in the C locale so that the log itself does not vary with the host: under a decimal
  // comma a plain %g would give 1,5 and hide whether the reader parsed the number correctly.
  int16_t OnDouble(double value) override {
    char text[40];
    FormatInCLocale(text, sizeof text, "%g", value);
    return Event("double:"s + text) < 0 ? -1 : BASE_TRACKING_JSON_PROCESSOR::OnDouble(value);
  }
  // The string is built from pointer and length together, so the log does not depend on a
  // terminating zero after the text.
  int16_t OnString(const char* text, size_t length) override {
    return Event("str:" + std::string(text, length)) < 0
               ? -1
               : BASE_TRACKING_JSON_PROCESSOR::OnString(text, length);
  }
  int16_t OnStartMap() override {
    return Event("{") < 0 ? -1 : BASE_TRACKING_JSON_PROCESSOR::OnStartMap();
  }
  int16_t OnMapKey(const char* text, size_t length) override {
    return Event("key:" + std::string(text, length)) < 0
               ? -1
               : BASE_TRACKING_JSON_PROCESSOR::OnMapKey(text, length);
  }
  int16_t OnEndMap() override {
    return Event("}") < 0 ? -1 : BASE_TRACKING_JSON_PROCESSOR::OnEndMap();
  }
  int16_t OnStartArray() override {
    return Event("[") < 0 ? -1 : BASE_TRACKING_JSON_PROCESSOR::OnStartArray();
  }
  int16_t OnEndArray() override {
    return Event("]") < 0 ? -1 : BASE_TRACKING_JSON_PROCESSOR::OnEndArray();
  }

  std::string log;
  // The triggers are compared with the whole word, so "int:1" does not match "int:10". An empty
  // trigger matches nothing, since no event has an empty word.
  std::string reportAt;
  int16_t reportSeverity = kJsonReportError;
  std::string stopAt;
  std::string cancelAt;

 private:
  // The order matters: a word is logged even when it cancels. Stopping only sets a flag and still
  // returns 0, so the events that follow in the same chunk keep arriving; cancelling returns -1 at
  // once.
  int16_t Event(const std::string& word) {
    log += word + " ";
    if (word == reportAt) Report(reportSeverity, "bad %s\n", word.c_str());
    if (word == stopAt) state_->SetStopFlag(1);
    return word == cancelAt ? -1 : 0;
  }
};

// Reader and processor are both allocated from one pool, which lets the destructor check that
// nothing is left allocated after each test. The pool is declared first, so it is destroyed after
// the other members.
class JsonReaderTest : public ::testing::Test {
 protected:
  JsonReaderTest() {
    processor_ = new (&pool_) RECORDING_PROCESSOR(&handler_, 128);
    reader_ = new (&pool_) JSON_READER();
    EXPECT_EQ(reader_->Init(processor_), 0);
  }
  // The reader goes first because it was initialised with the processor. Anything a test itself
  // takes from the pool must be deleted before this point, or the usage check fails.
  ~JsonReaderTest() override {
    delete reader_;
    delete processor_;
    EXPECT_EQ(pool_.Used(), 0);
  }

  // Only the log is cleared here; triggers and captured messages carry over from the previous
  // parse.
  int16_t ParseText(const std::string& text) {
    ScratchDirectory::WriteFile("input.json", text);
    processor_->log.clear();
    return reader_->ParseFile("input.json");
  }

  POOL pool_{100000};
  ScratchDirectory scratch_;
  CAPTURED_HANDLER handler_;
  RECORDING_PROCESSOR* processor_;
  JSON_READER* reader_;
};

// The edge values are the largest 64-bit integer, an integer one below the 32-bit minimum, an
// empty key with an empty string, and empty containers inside an array.
const std::string kEveryKind =
    R"({"n": null, "t": true, "f": false, "i": -42, "max": 9223372036854775807,)"
    R"( "low": -2147483649, "d": 1.5, "e": -2.5e-3, "s": "h\u00e9\tllo", "": "",)"
    R"( "a": [1, [], {}], "o": {"x": "y"}})";
const std::string kEveryKindLog =
    "begin { key:n null key:t true key:f false key:i int:-42 key:max int:9223372036854775807 "
    "key:low int:-2147483649 key:d double:1.5 key:e double:-0.0025 key:s str:h\xC3\xA9\tllo "
    "key: str: key:a [ int:1 [ ] { } ] key:o { key:x str:y } } end:0";

TEST_F(JsonReaderTest, DeliversEveryValueKind) {
  EXPECT_EQ(ParseText(kEveryKind), 0);
  EXPECT_EQ(processor_->log, kEveryKindLog);
  EXPECT_EQ(handler_.Text(), "");
  // One reader reads several inputs in turn.
  EXPECT_EQ(ParseText("[true]"), 0);
  EXPECT_EQ(processor_->log, "begin [ true ] end:0");
  EXPECT_EQ(ParseText(" 7 "), 0);
  EXPECT_EQ(processor_->log, "begin int:7 end:0");
}

// The expected log is the same as without the locale: a conversion that followed a decimal comma
// would stop at the point and read 1.5 as 1.
TEST_F(JsonReaderTest, DoublesIgnoreTheHostLocale) {
  const std::string locale = CommaDecimalLocale();
  if (locale.empty()) GTEST_SKIP() << "no locale with a decimal comma";
  HostLocale host(locale.c_str());
  ASSERT_TRUE(host.Active());
  EXPECT_EQ(ParseText(kEveryKind), 0);
  EXPECT_EQ(processor_->log, kEveryKindLog);
}

// The limit of 128 is already refused when reached: 127 arrays pass and 128 fail, while 63 keyed
// maps use 126 levels and 64 would need 128.
TEST_F(JsonReaderTest, NestingUpToTheMaximumDepth) {
  struct Case {
    std::string open;
    std::string close;
    int levels;
    int16_t result;
  };
  // An array takes one path level; a map with a key two.
  const Case cases[] = {
      {"[", "]", 127, 0},
      {"[", "]", 128, -1},
      {R"({"k":)", "}", 63, 0},
      {R"({"k":)", "}", 64, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open + std::to_string(c.levels));
    std::string text;
    for (int i = 0; i < c.levels; ++i) text += c.open;
    // Nested arrays may stay empty, but the innermost map key needs a value to be valid JSON.
    text += c.open == "[" ? "" : "0";
    for (int i = 0; i < c.levels; ++i) text += c.close;
    EXPECT_EQ(ParseText(text), c.result);
    EXPECT_EQ(handler_.Take(),
              c.result == 0 ? "" : "E:Error: JSON Parsing max depth (128) exceeded\n");
  }
}

// The offset points just past the reported token, hence the added 4 for "true" and 1 for "1". In
// "[[]]" the first bracket is reported with an empty trace and the second with [0], because the
// report precedes the path update.
TEST_F(JsonReaderTest, ReportsCarryTheOffsetAndThePath) {
  // The reported value lies in the second chunk of input.
  const std::string text =
      R"({"pad": ")" + std::string(5000, 'p') + R"(", "k": [1, "two", {"a": 0, "target": true}]})";
  processor_->reportAt = "true";
  EXPECT_EQ(ParseText(text), -1);
  const size_t offset = text.find("true") + 4;
  EXPECT_EQ(handler_.Take(),
            "E:Error (Offset " + std::to_string(offset) + ", trace: {k:[2]{target:):bad true\n");
  EXPECT_EQ(processor_->ErrorCount(), 1);

  // Warnings and information are not counted and do not fail the parse.
  processor_->reportAt = "int:1";
  processor_->reportSeverity = kJsonReportWarning;
  // Success here also shows that the error counted in the previous parse does not carry over.
  EXPECT_EQ(ParseText(text), 0);
  EXPECT_EQ(handler_.Take(), "W:Warning (Offset " + std::to_string(text.find("1,") + 1) +
                                 ", trace: {k:[0]):bad int:1\n");
  processor_->reportAt = "[";
  processor_->reportSeverity = kJsonReportInformation;
  EXPECT_EQ(ParseText("[[]]"), 0);
  EXPECT_EQ(handler_.Take(),
            "I:Info (Offset 1, trace: ):bad [\nI:Info (Offset 2, trace: [0]):bad [\n");
}

// The prefix tells where the error surfaced: while input was being fed, or at completion, when
// text that is merely cut short is found incomplete. 9223372036854775808 is one more than a 64-bit
// integer holds.
TEST_F(JsonReaderTest, SyntaxErrors) {
  struct Case {
    std::string text;
    std::string prefix;
    std::string yajlText;
  };
  const Case cases[] = {
      {"[1, 2, x]", "E:Error parsing JSON: ", "invalid char in json text"},
      {R"({"pad": ")" + std::string(5000, 'p') + R"(", 1})",
       "E:Error parsing JSON: ", "invalid object key"},
      {"[9223372036854775808]", "E:Error parsing JSON: ", "integer overflow"},
      {"", "E:Error finishing parsing JSON: ", "premature EOF"},
      {"[1, 2", "E:Error finishing parsing JSON: ", "premature EOF"},
      {"[] []", "E:Error parsing JSON: ", "trailing garbage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    EXPECT_EQ(ParseText(c.text), -1);
    const std::string messages = handler_.Take();
    EXPECT_EQ(messages.substr(0, c.prefix.size()), c.prefix);
    EXPECT_NE(messages.find(c.yajlText), std::string::npos) << messages;
    EXPECT_EQ(messages.back(), '\n');
    EXPECT_EQ(handler_.Errors(), 1);
    // The error count has to start from zero for the next case, which again expects exactly one.
    handler_.Reset();
  }
}

TEST_F(JsonReaderTest, StopCancelAndMissingInput) {
  std::string text = "[";
  for (int i = 0; i < 3000; ++i) text += std::to_string(i) + ",";
  text += "0]";
  // Stopping ends the reading after the chunk under way; the completion finds the rest missing.
  processor_->stopAt = "int:0";
  EXPECT_EQ(ParseText(text), -1);
  // The 33 characters are the completion prefix plus the first letter of "premature EOF". Finding
  // 100 but not 2000 in the log shows that the chunk was finished and later ones were not read.
  EXPECT_EQ(handler_.Take().substr(0, 33), "E:Error finishing parsing JSON: p");
  EXPECT_NE(processor_->log.find("int:100 "), std::string::npos);
  EXPECT_EQ(processor_->log.find("int:2000 "), std::string::npos);
  processor_->stopAt.clear();

  // A cancelling event ends the parse without a message of the reader.
  processor_->cancelAt = "int:2";
  EXPECT_EQ(ParseText("[1, 2, 3]"), -1);
  EXPECT_EQ(processor_->log, "begin [ int:1 int:2 end:-1");
  // A number at the very end of the input is delivered by the completion.
  processor_->cancelAt = "int:5";
  // A bare number could still continue with another digit, so it is only known to be complete when
  // the input ends. A cancel at that moment must fail the parse just as quietly.
  EXPECT_EQ(ParseText("5"), -1);
  EXPECT_EQ(processor_->log, "begin int:5 end:-1");
  EXPECT_EQ(handler_.Take(), "");
  processor_->cancelAt.clear();

  processor_->log.clear();
  // Even without a file, begin and end arrive as a pair, the end carrying -1.
  EXPECT_EQ(reader_->ParseFile("missing.json"), -1);
  EXPECT_EQ(processor_->log, "begin end:-1");
  EXPECT_EQ(handler_.Take(), "");
}

TEST_F(JsonReaderTest, ParsesAStreamFromItsPosition) {
  DYNAMIC_STRING_STREAM* stream = new (&pool_) DYNAMIC_STRING_STREAM(16, 16);
  EXPECT_EQ(stream->WriteString(R"(xx{"a": [null]})"), 0);
  // Skips the two leading characters, which are not JSON, so the parse succeeds only if it starts
  // at the current position.
  EXPECT_EQ(stream->SetPos(2), 0);
  processor_->reportAt = "null";
  EXPECT_EQ(reader_->Parse(stream), -1);
  // The reader accepted the text; the reported error fails the end of the parse.
  EXPECT_EQ(processor_->log, "begin { key:a [ null ] } end:0");
  // Offsets are those of the stream.
  EXPECT_EQ(handler_.Take(), "E:Error (Offset 13, trace: {a:[0]):bad null\n");
  // Must happen before the fixture's destructor checks that the pool is empty.
  delete stream;
}

}  // namespace
