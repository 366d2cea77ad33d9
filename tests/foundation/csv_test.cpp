#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "foundation/csv_reader.h"
#include "foundation/csv_writer.h"
#include "foundation/pool.h"
#include "tests/foundation/python_runner.h"
#include "tests/support/expect_fatal.h"
#include "tests/support/scratch_directory.h"

namespace {

using namespace std::string_literals;
using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

class CsvTest : public ::testing::Test {
 protected:
  // Every line of the file, split with fields read through a buffer of fieldSize bytes (1 or
  // more). A field may hold zero bytes: it ends at the terminating zero that the reader wrote
  // last, found as the one in front of the first untouched byte of the buffer. The filler is 255,
  // which never reaches a field (it reads as the end of the file).
  Rows ReadAll(const std::string& name, uint16_t fieldSize = 512) {
    CSV_READER* reader = new (&pool_) CSV_READER(name.c_str(), 7);
    EXPECT_EQ(reader->Value(), 7);
    Rows rows;
    std::vector<char> buffer(fieldSize + 1u);
    const auto readField = [&](std::string& field) {
      std::fill(buffer.begin(), buffer.end(), '\xFF');
      if (reader->ReadField(buffer.data(), fieldSize) != 0) return false;
      const auto untouched = std::find(buffer.begin(), buffer.end(), '\xFF');
      if (untouched == buffer.begin() || untouched[-1] != 0) {
        ADD_FAILURE() << "the field has no terminating zero";
        return false;
      }
      field.assign(buffer.begin(), untouched - 1);
      return true;
    };
    while (reader->NextRecord() == 0) {
      Row row;
      std::string field;
      while (readField(field)) row.push_back(field);
      // The line stays at its end.
      EXPECT_EQ(reader->ReadField(buffer.data(), fieldSize), -1);
      rows.push_back(row);
    }
    EXPECT_EQ(reader->NextRecord(), -1);
    delete reader;
    EXPECT_EQ(pool_.Used(), 0);
    return rows;
  }

  Rows ReadText(const std::string& bytes, uint16_t fieldSize = 512) {
    ScratchDirectory::WriteFile("t.csv", bytes);
    return ReadAll("t.csv", fieldSize);
  }

  ScratchDirectory directory_;
  POOL pool_{65536};
};

TEST_F(CsvTest, ReaderSplitsLinesIntoFields) {
  struct Case {
    std::string bytes;
    Rows rows;
  };
  const Case cases[] = {
      {"a,\"b,c\",d\n", {{"a", "b,c", "d"}}},
      // A zero byte is a character of its field like any other.
      {"a,\0b,c\n"s, {{"a", "\0b"s, "c"}}},
      {"\0x,y\n"s, {{"\0x"s, "y"}}},
      {"\0\n"s, {{"\0"s}}},
      {"a,\0\n"s, {{"a", "\0"s}}},
      {"\"q\0\",\0\0,\n"s, {{"q\0"s, "\0\0"s, ""}}},
      {"\"x\"\"y\"\n", {{"x\"y"}}},
      {"\"ab\"cd,e\n", {{"ab\"cd,e"}}},
      {"a,\n", {{"a", ""}}},
      {",\n", {{"", ""}}},
      {",,\n", {{"", "", ""}}},
      {"\n", {{}}},
      {"a\n\nb\n", {{"a"}, {}, {"b"}}},
      {"\"open,x\nnext,1\n", {{"open,x"}, {"next", "1"}}},
      {"last,line", {{"last", "line"}}},
      {"last,", {{"last", ""}}},
      {" spaced , kept \n", {{" spaced ", " kept "}}},
      {"\"\",\"\"\n", {{"", ""}}},
      {"\"q\",\n", {{"q", ""}}},
      {"\"\"\"\"\n", {{"\""}}},
      {"crlf,line\r\nsecond\r\n", {{"crlf", "line"}, {"second"}}},
      {"a\x1a,b\n", {{"a", "b"}}},
      {"", {}},
      // A byte 255 reads as the end of the file.
      {"a,b\xFF" "c,d\nx\n", {{"a", "b"}}},
      {"\"a\xFF" "b\"\nx\n", {{"a"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadText(c.bytes), c.rows) << testing::PrintToString(c.bytes);
}

TEST_F(CsvTest, ReaderCutsLongFieldsAndSkipsTheirRest) {
  EXPECT_EQ(ReadText("abcdef,g\n\"quoted\",h\n", 3), (Rows{{"ab", "g"}, {"qu", "h"}}));
  EXPECT_EQ(ReadText("abc,d\n", 1), (Rows{{"", ""}}));
  ScratchDirectory::WriteFile("t.csv", "abc,d\n");
  CSV_READER* reader = new (&pool_) CSV_READER("t.csv", 0);
  char untouched = 'z';
  ASSERT_EQ(reader->NextRecord(), 0);
  EXPECT_EQ(reader->ReadField(&untouched, 0), 0);
  EXPECT_EQ(untouched, 'z');
  char field[8];
  EXPECT_EQ(reader->ReadField(field, sizeof field), 0);
  EXPECT_STREQ(field, "d");
  delete reader;
}

TEST_F(CsvTest, ReaderSkipsUnreadFieldsAndRewinds) {
  ScratchDirectory::WriteFile("t.csv", "a,b,c\nd,e\n");
  CSV_READER* reader = new (&pool_) CSV_READER("t.csv", 0);
  char field[8];
  ASSERT_EQ(reader->NextRecord(), 0);
  ASSERT_EQ(reader->ReadField(field, sizeof field), 0);
  EXPECT_STREQ(field, "a");
  ASSERT_EQ(reader->NextRecord(), 0);
  ASSERT_EQ(reader->ReadField(field, sizeof field), 0);
  EXPECT_STREQ(field, "d");
  reader->Rewind();
  ASSERT_EQ(reader->NextRecord(), 0);
  ASSERT_EQ(reader->ReadField(field, sizeof field), 0);
  EXPECT_STREQ(field, "a");
  delete reader;
}

TEST_F(CsvTest, ReaderOnAMissingFileIsFatal) {
  ExpectFatal(
      [] {
        POOL pool(4096);
        new (&pool) CSV_READER("missing.csv", 0);
      },
      "Can not access \"missing.csv\"");
}

TEST_F(CsvTest, WriterOnAnUncreatableFileIsFatal) {
  ExpectFatal(
      [] {
        POOL pool(4096);
        new (&pool) CSV_WRITER("no/such/dir/log.csv", false);
      },
      "Can not create \"no/such/dir/log.csv\"");
  // Appending opens an existing log, so its failure is told as one of access.
  ExpectFatal(
      [] {
        POOL pool(4096);
        new (&pool) CSV_WRITER("no/such/dir/log.csv", true);
      },
      "Can not access \"no/such/dir/log.csv\"");
}

TEST_F(CsvTest, WriterQuotesOnlyWhereNeeded) {
  CSV_WRITER* writer = new (&pool_) CSV_WRITER("log.csv", false);
  writer->WriteString("plain", false);
  writer->WriteString("a,b", false);
  writer->WriteString("say \"hi\"", false);
  writer->WriteString("forced", true);
  writer->WriteString("forced \"q\"", true);
  writer->WriteString(nullptr, false);
  writer->WriteString("two\nlines", false);
  writer->WriteString("cr\rhere", false);
  writer->EndRow();
  writer->WriteInt(0, true);
  writer->WriteInt(0, false);
  writer->WriteInt(-5, true);
  writer->WriteInt(INT32_MIN, false);
  writer->WriteInt(INT32_MAX, false);
  writer->EndRow();
  writer->WriteInt(0, true);
  writer->EndRow();
  delete writer;
  EXPECT_EQ(ScratchDirectory::ReadFile("log.csv"),
            "plain,\"a,b\",\"say \"\"hi\"\"\",\"forced\",\"forced \"\"q\"\"\",,\"two\r\nlines\","
            "\"cr\rhere\"\r\n"
            ",0,-5,-2147483648,2147483647\r\n"
            "\r\n");
  EXPECT_EQ(pool_.Used(), 0);
}

TEST_F(CsvTest, WriterAppendsOrEmpties) {
  ScratchDirectory::WriteFile("log.csv", "old,row\r\n");
  CSV_WRITER* writer = new (&pool_) CSV_WRITER("log.csv", true);
  writer->WriteString("new", false);
  writer->EndRow();
  delete writer;
  EXPECT_EQ(ScratchDirectory::ReadFile("log.csv"), "old,row\r\nnew\r\n");
  writer = new (&pool_) CSV_WRITER("log.csv", false);
  writer->WriteInt(1, false);
  writer->EndRow();
  delete writer;
  EXPECT_EQ(ScratchDirectory::ReadFile("log.csv"), "1\r\n");
  // Appending creates a missing log.
  writer = new (&pool_) CSV_WRITER("fresh.csv", true);
  writer->WriteInt(2, false);
  writer->EndRow();
  delete writer;
  EXPECT_EQ(ScratchDirectory::ReadFile("fresh.csv"), "2\r\n");
  // What the writer wrote, the reader reads back.
  EXPECT_EQ(ReadAll("fresh.csv"), (Rows{{"2"}}));
}

// Rows inside the subset both implementations agree on: no line break inside a field, no byte
// that our reader takes for the end of the file or skips (255, 26, carriage return).
Rows RandomRows(uint32_t seed) {
  std::mt19937 random(seed);
  const std::string alphabet = std::string(" ,\"'abcXYZ019;|\t") + "\xE9\xA0\xFE";
  Rows rows;
  for (int r = 0; r < 200; ++r) {
    Row row;
    const int fields = static_cast<int>(random() % 7) + 1;
    for (int f = 0; f < fields; ++f) {
      std::string field;
      const int length = static_cast<int>(random() % 9);
      for (int k = 0; k < length; ++k) field += alphabet[random() % alphabet.size()];
      row.push_back(field);
    }
    // A line with nothing on it holds no field at all, in either reader.
    if (fields == 1 && row[0].empty()) row[0].push_back('x');
    rows.push_back(row);
  }
  return rows;
}

std::string Hex(const std::string& text) {
  std::string hex;
  char pair[3];
  for (unsigned char c : text) {
    std::snprintf(pair, sizeof pair, "%02x", c);
    hex += pair;
  }
  return hex;
}

// Python reads what our writer wrote and compares it with the rows (given in hexadecimal, one
// row a line, fields separated by blanks and "-" for an empty field); then it writes the rows
// itself for our reader.
constexpr const char* kPythonCsvScript = R"(
import csv, sys
expected = []
with open(sys.argv[1], encoding='latin-1') as f:
    for line in f:
        expected.append([bytes.fromhex(h if h != '-' else '').decode('latin-1')
                         for h in line.split()])
with open(sys.argv[2], newline='', encoding='latin-1') as f:
    ours = list(csv.reader(f))
if ours != expected:
    for i, (a, b) in enumerate(zip(ours, expected)):
        if a != b:
            print('row', i, 'python read', a, 'expected', b)
            break
    print('rows', len(ours), len(expected))
    sys.exit(1)
with open(sys.argv[3], 'w', newline='', encoding='latin-1') as f:
    w = csv.writer(f)
    for row in expected:
        w.writerow(row)
)";

TEST_F(CsvTest, AgreesWithPythonsCsvModule) {
  const std::string python = FindPython3();
  if (python.empty()) GTEST_SKIP() << "python3 is not installed: the comparison with csv is skipped";
  const Rows rows = RandomRows(20240601);
  std::string expected;
  CSV_WRITER* writer = new (&pool_) CSV_WRITER("ours.csv", false);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t f = 0; f < rows[r].size(); ++f) {
      if (f != 0) expected += ' ';
      expected += rows[r][f].empty() ? std::string("-") : Hex(rows[r][f]);
      writer->WriteString(rows[r][f].c_str(), r % 5 == 0);
    }
    expected += "\n";
    writer->EndRow();
  }
  delete writer;
  ScratchDirectory::WriteFile("expected.txt", expected);
  const ChildResult result = RunPython(
      python, kPythonCsvScript,
      {directory_.File("expected.txt"), directory_.File("ours.csv"), directory_.File("theirs.csv")});
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(ReadAll("theirs.csv"), rows);
}

}  // namespace
