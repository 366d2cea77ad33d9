/*
 * Checks a JSON writer by three things: the bytes it leaves, the code a call returns and the text
 * it prints to standard output. Tests of well-formed documents write a file through the fixture,
 * compare it byte for byte and then let Python's parser read the same file, so a wrong expectation
 * shared with the writer would still be caught. Tests of misuse and failure turn short call
 * strings into writer calls and run them against a stream in memory. Writers and streams live in
 * the fixture's pool and must be deleted before the test ends.
 */
#include "serialization/json_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "foundation/pool.h"
#include "serialization/memory_stream.h"
#include "tests/foundation/host_locale.h"
#include "tests/foundation/python_runner.h"
#include "tests/support/scratch_directory.h"

namespace {

using namespace std::string_literals;

// What the body writes to standard output.
std::string CaptureStandardOutput(const std::function<void()>& body) {
  // Text still buffered from before must go to the real standard output; without this flush it
  // would end up in the captured file.
  std::fflush(stdout);
  const int saved = dup(1);
  const int file = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // Descriptor 1 now refers to the file and keeps it open, so the extra descriptor can be closed
  // at once.
  dup2(file, 1);
  close(file);
  body();
  // The body's text may still sit in the stdio buffer. It has to be flushed while descriptor 1 is
  // the file, before the saved descriptor is put back.
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  return ScratchDirectory::ReadFile("stdout.txt");
}

class JsonWriterTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the pool can still be asked. A test that leaves a
  // writer or stream undeleted fails here.
  ~JsonWriterTest() override { EXPECT_EQ(pool_.Used(), 0); }

  // The bytes of the file that the body writes with the layout.
  std::string WriteFile(uint32_t layout, const std::function<void(JSON_WRITER&)>& body) {
    JSON_WRITER* writer = new (&pool_) JSON_WRITER("out.json");
    writer->SetLayout(layout);
    body(*writer);
    // The writer's output is buffered, so the file is read only after the writer is gone.
    delete writer;
    return ScratchDirectory::ReadFile("out.json");
  }

  // Python's json module must read the file as the value of the Python expression.
  void ExpectPythonReads(const std::string& file, const std::string& expected) {
    const std::string python = FindPython3();
    // A missing interpreter counts as a failure, not a skip, so the cross-check cannot drop out
    // unnoticed.
    if (python.empty()) {
      ADD_FAILURE() << "python3 is needed to check the JSON";
      return;
    }
    // The expected text is pasted into the script as Python source, so escapes in it are resolved
    // by Python. Comparing repr as well as value separates what Python holds equal, such as -0.0
    // and 0.0, or 1 and True. Latin-1 decodes any byte, so a stray high byte shows up as a wrong
    // value and not as a decoding error. On a mismatch sys.exit prints the value read to standard
    // error and exits with 1.
    const ChildResult result =
        RunPython(python,
                  "import json, sys\n"
                  "value = json.load(open(sys.argv[1], encoding='latin-1'))\n"
                  "expected = " +
                      expected +
                      "\n"
                      "if value != expected or repr(value) != repr(expected):\n"
                      "    sys.exit('read %r' % (value,))\n",
                  {file});
    EXPECT_EQ(result.exitCode, 0) << result.err;
  }

  POOL pool_{50000};
  ScratchDirectory scratch_;
};

// Covers the places where separators matter: first and later members, empty containers, and a
// container inside another. The final depth of 0 shows that the closings balance the openings.
void WriteSampleDocument(JSON_WRITER& w) {
  EXPECT_EQ(w.BeginObject(), 0);
  EXPECT_EQ(w.WriteName("a"), 0);
  EXPECT_EQ(w.WriteInt64(1), 0);
  EXPECT_EQ(w.WriteName("list"), 0);
  EXPECT_EQ(w.BeginArray(), 0);
  EXPECT_EQ(w.WriteBool(1), 0);
  EXPECT_EQ(w.WriteBool(0), 0);
  EXPECT_EQ(w.WriteNull(), 0);
  EXPECT_EQ(w.WriteString("x"), 0);
  EXPECT_EQ(w.EndArray(), 0);
  EXPECT_EQ(w.WriteName("empty"), 0);
  EXPECT_EQ(w.BeginObject(), 0);
  EXPECT_EQ(w.EndObject(), 0);
  EXPECT_EQ(w.WriteName("none"), 0);
  EXPECT_EQ(w.BeginArray(), 0);
  EXPECT_EQ(w.EndArray(), 0);
  EXPECT_EQ(w.WriteName("inner"), 0);
  EXPECT_EQ(w.BeginObject(), 0);
  EXPECT_EQ(w.WriteName("f"), 0);
  EXPECT_EQ(w.WriteRawValue("-2.5"), 0);
  EXPECT_EQ(w.WriteName("g"), 0);
  // The smallest 64-bit value has no positive counterpart in the type, so a writer that negated it
  // before printing digits would overflow.
  EXPECT_EQ(w.WriteInt64(INT64_MIN), 0);
  EXPECT_EQ(w.EndObject(), 0);
  EXPECT_EQ(w.EndObject(), 0);
  EXPECT_EQ(w.Depth(), 0);
}

// The layout changes only what follows a comma: a space for 0, CR LF for 1, and CR LF plus four
// spaces per open level for 2. So "list", one level deep, gets 4 spaces, and false inside it gets
// 8. A first element directly follows its opening bracket, and closing brackets get no line of
// their own.
TEST_F(JsonWriterTest, Layouts) {
  struct Case {
    uint32_t layout;
    std::string expected;
  };
  const Case cases[] = {
      {0, R"({"a": 1, "list": [true, false, null, "x"], "empty": {}, "none": [], )"
          R"("inner": {"f": -2.5, "g": -9223372036854775808}})"},
      {1,
       "{\"a\": 1,\r\n\"list\": [true,\r\nfalse,\r\nnull,\r\n\"x\"],\r\n\"empty\": {},\r\n"
       "\"none\": [],\r\n\"inner\": {\"f\": -2.5,\r\n\"g\": -9223372036854775808}}"},
      {2,
       "{\"a\": 1,\r\n    \"list\": [true,\r\n        false,\r\n        null,\r\n        \"x\"],"
       "\r\n    \"empty\": {},\r\n    \"none\": [],\r\n    \"inner\": {\"f\": -2.5,\r\n"
       "        \"g\": -9223372036854775808}}"},
      // Any other layout separates as layout 0 does.
      {7, R"({"a": 1, "list": [true, false, null, "x"], "empty": {}, "none": [], )"
          R"("inner": {"f": -2.5, "g": -9223372036854775808}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    EXPECT_EQ(WriteFile(c.layout, WriteSampleDocument), c.expected);
    ExpectPythonReads("out.json",
                      "{'a': 1, 'list': [True, False, None, 'x'], 'empty': {}, 'none': [], "
                      "'inner': {'f': -2.5, 'g': -9223372036854775808}}");
  }
}

TEST_F(JsonWriterTest, EscapesTextsByteForByte) {
  const std::string file = WriteFile(0, [](JSON_WRITER& w) {
    EXPECT_EQ(w.BeginObject(), 0);
    EXPECT_EQ(w.WriteName("k\"\x01"), 0);
    EXPECT_EQ(w.WriteString("tab\there \"q\" back\\slash\nnew\rret\x01\x1f\x7f\xe9\xff"), 0);
    EXPECT_EQ(w.WriteName("pieces"), 0);
    // The pieces join into one string without separators, and the empty piece adds nothing.
    EXPECT_EQ(w.BeginString(), 0);
    EXPECT_EQ(w.AppendString("ab"), 0);
    EXPECT_EQ(w.AppendString(""), 0);
    EXPECT_EQ(w.AppendString("\xe9"), 0);
    EXPECT_EQ(w.EndString(), 0);
    EXPECT_EQ(w.EndObject(), 0);
  });
  EXPECT_EQ(file,
            "{\"k\\\"\\u0001\": \"tab\\there \\\"q\\\" back\\\\slash\\nnew\\rret\\u0001\\u001f"
            "\x7f\\u00e9\\u00ff\", \"pieces\": \"ab\\u00e9\"}");
  ExpectPythonReads("out.json",
                    "{'k\"\\x01': 'tab\\there \"q\" back\\\\slash\\nnew\\rret\\x01\\x1f\\x7f\\xe9"
                    "\\xff', 'pieces': 'ab\\xe9'}");
}

// JSON has no literal for infinity or NaN, so these become null and the call still returns 0. The
// smallest denormal prints as 4.94065645841247e-324, which reads back as the same double as
// Python's 5e-324.
TEST_F(JsonWriterTest, DoublesRoundTripAndNonFiniteOnesAreNull) {
  const double values[] = {0.1,
                           1e300,
                           -0.0,
                           123456789.125,
                           1.0 / 3,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::nan("")};
  const auto writeAll = [&](JSON_WRITER& w) {
    EXPECT_EQ(w.BeginArray(), 0);
    for (const double value : values) EXPECT_EQ(w.WriteDouble(value), 0);
    EXPECT_EQ(w.EndArray(), 0);
  };
  const std::string expected =
      "[0.1, 1e+300, -0.0, 123456789.125, 0.3333333333333333, 4.94065645841247e-324, null, null, "
      "null]";
  EXPECT_EQ(WriteFile(0, writeAll), expected);
  ExpectPythonReads("out.json",
                    "[0.1, 1e300, -0.0, 123456789.125, 1.0 / 3, 5e-324, None, None, None]");

  // Under a decimal comma 0.1 could come out as 0,1, which an array reads as two elements. The
  // bytes must match the first run; on a host without such a locale the test ends here.
  const std::string locale = CommaDecimalLocale();
  if (locale.empty()) return;
  HostLocale host(locale.c_str());
  ASSERT_TRUE(host.Active());
  EXPECT_EQ(WriteFile(0, writeAll), expected);
}

// One call of the writer, named in a few characters: { } [ ] for the containers, n:NAME,
// s:TEXT, bs, as:TEXT, es for the string pieces, null, and a number for WriteInt64.
int16_t Call(JSON_WRITER& w, const std::string& call) {
  if (call == "{") return w.BeginObject();
  if (call == "}") return w.EndObject();
  if (call == "[") return w.BeginArray();
  if (call == "]") return w.EndArray();
  if (call == "null") return w.WriteNull();
  if (call == "bs") return w.BeginString();
  if (call == "es") return w.EndString();
  // Searching backwards from position 0 matches only a prefix, so "as:x" is not taken for "s:".
  // Whatever matches nothing reaches std::stoll, which throws if the text does not start with a
  // number.
  if (call.rfind("n:", 0) == 0) return w.WriteName(call.c_str() + 2);
  if (call.rfind("s:", 0) == 0) return w.WriteString(call.c_str() + 2);
  if (call.rfind("as:", 0) == 0) return w.AppendString(call.c_str() + 3);
  return w.WriteInt64(std::stoll(call));
}

// A misplaced name or closing bracket returns -9 and writes nothing, but -9 does not mean that for
// values: the calls 1, 2, s:x return 0, -9, -9 and still leave 12"x" in the output.
TEST_F(JsonWriterTest, CallsOutOfOrder) {
  struct Case {
    std::vector<std::string> calls;
    std::vector<int16_t> results;
    std::string printed;
    std::string written;
  };
  const Case cases[] = {
      {{"n:a"}, {-9}, "Error: At root, name not allowed\n", ""},
      {{"[", "n:a"}, {0, -9}, "Error: Not in object, name not allowed\n", "["},
      {{"{", "n:a", "n:b"}, {0, 0, -9}, "Error: Object state not expecting name\n", "{\"a\": "},
      {{"}"}, {-9}, "Error: At root, not in object\n", ""},
      {{"]"}, {-9}, "Error: At root, not in array\n", ""},
      {{"{", "n:a", "}"}, {0, 0, -9}, "Error: Object not complete\n", "{\"a\": "},
      {{"[", "bs", "]"}, {0, 0, -9}, "Error: Array not complete\n", "[\""},
      // Closing the other kind leaves the level open and failed; a later value is still
      // written and makes it complete again.
      {{"[", "}", "]", "1", "]"},
       {0, -9, -9, -9, 0},
       "Error: Not in object\nError: Object not complete\nError: Array not complete\n",
       "[1]"},
      {{"{", "]", "}"},
       {0, -9, -9},
       "Error: Not in array\nError: Array not complete\n"
       "Error: Object not complete\n",
       "{"},
      {{"es"}, {-9}, "Error: Not in string\n", ""},
      {{"as:x"}, {-9}, "", ""},
      // A second root value follows the first without a separator.
      {{"1", "2", "s:x"}, {0, -9, -9}, "", "12\"x\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.calls));
    DYNAMIC_STRING_STREAM* output = new (&pool_) DYNAMIC_STRING_STREAM(64, 64);
    JSON_WRITER* writer = new (&pool_) JSON_WRITER(output);
    std::vector<int16_t> results;
    const std::string printed = CaptureStandardOutput([&] {
      for (const std::string& call : c.calls) results.push_back(Call(*writer, call));
    });
    // Checked after the capture has ended, because googletest reports failures on standard output
    // and they would mix with the printed text.
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(output->GetString(), c.written);
    // The writer goes first because it was built on the stream, which it does not own; the test
    // deletes that itself.
    delete writer;
    delete output;
  }
}

TEST_F(JsonWriterTest, NestingStopsBelow128Levels) {
  DYNAMIC_STRING_STREAM* output = new (&pool_) DYNAMIC_STRING_STREAM(64, 64);
  JSON_WRITER* writer = new (&pool_) JSON_WRITER(output);
  const std::string printed = CaptureStandardOutput([&] {
    // A failed ASSERT returns only from this lambda, so the deletes below still run and the pool
    // is given back.
    for (int level = 1; level <= 127; ++level) ASSERT_EQ(writer->BeginArray(), 0) << level;
    EXPECT_EQ(writer->BeginArray(), -1);
    EXPECT_EQ(writer->BeginObject(), -1);
  });
  EXPECT_EQ(printed, "Error: Max nesting exceeded\nError: Max nesting exceeded\n");
  // The two refused openings must not count as levels.
  EXPECT_EQ(writer->Depth(), 127);
  delete writer;
  delete output;
}

// The stream's capacity decides which call runs out of room, and that call returns -1, not the -9
// of a misplaced call. With 4 bytes, "[" and "1" use two; a separator of at least two characters
// plus "2" no longer fits. Failed brackets and names also print a message, while failed values
// stay silent.
TEST_F(JsonWriterTest, OutputFailures) {
  char block[8];
  struct Case {
    int32_t capacity;
    std::vector<std::string> calls;
    std::vector<int16_t> results;
    std::string printed;
  };
  const Case cases[] = {
      {0, {"["}, {-1}, "Error: Output string\n"},
      {0, {"null"}, {-1}, ""},
      {0, {"s:x"}, {-1}, ""},
      {3, {"{", "n:abc"}, {0, -1}, "Error: Error writing name\n"},
      {4, {"[", "1", "2"}, {0, 0, -1}, ""},
      {3, {"[", "1", "["}, {0, 0, -1}, "Error: Output string\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.calls));
    BASE_MEMORY_STREAM* output = new (&pool_) BASE_MEMORY_STREAM(block, 0, c.capacity, 1);
    JSON_WRITER* writer = new (&pool_) JSON_WRITER(output);
    std::vector<int16_t> results;
    const std::string printed = CaptureStandardOutput([&] {
      for (const std::string& call : c.calls) results.push_back(Call(*writer, call));
    });
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(output->HasError(), 1);
    delete writer;
    delete output;
  }
}

TEST_F(JsonWriterTest, FileThatCannotBeCreated) {
  JSON_WRITER* writer = new (&pool_) JSON_WRITER("no-such-directory/out.json");
  // The constructor reports nothing itself; the failure is visible only through the stream's error
  // state.
  EXPECT_EQ(writer->Output()->HasError(), 1);
  // The buffered stream takes the text; it is lost when the buffer goes out.
  EXPECT_EQ(writer->WriteNull(), 0);
  // Flushing is the first step here that returns the failure, so a result of 0 from a write does
  // not prove that the text reached the file.
  EXPECT_EQ(writer->Output()->Flush(), -1);
  delete writer;
}

}  // namespace
