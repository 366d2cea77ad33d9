#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "datamodel/array_fields.h"
#include "datamodel/blob_fields.h"
#include "datamodel/list_fields.h"
#include "foundation/pool.h"
#include "serialization/standard_mem_dm_to_json_writer.h"
#include "tests/serialization/record_xml_files.h"
#include "tests/serialization/serial_record.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr const char* kJsonFile = "REC.JSON";

struct JSON_SETTINGS {
  int16_t ignoreBlanks = 1;
  bool outerContainer = true;
  uint32_t layout = kJsonLayoutNone;
  int16_t valueStyle = kJsonValueAlwaysWrapped;
};

// The field written as the save command writes it; the file's bytes.
std::string SaveJson(SCHEMA_FIELD* field, const JSON_SETTINGS& settings = {}) {
  POOL pool(8192);
  STANDARD_MEM_DM_TO_JSON_WRITER* writer = new (&pool) STANDARD_MEM_DM_TO_JSON_WRITER(kJsonFile);
  writer->IgnorePolicy()->SetIgnoreBlanks(settings.ignoreBlanks);
  writer->JsonWriter()->SetLayout(settings.layout);
  writer->FieldWriter()->SetValueStyle(settings.valueStyle);
  if (settings.outerContainer) {
    writer->WriteWithOuterContainer(field);
  } else {
    writer->WriteValue(field);
  }
  delete writer;
  EXPECT_EQ(pool.Used(), 0);
  return ScratchDirectory::ReadFile(kJsonFile);
}

JSON_SETTINGS Style(int16_t valueStyle) {
  JSON_SETTINGS settings;
  settings.valueStyle = valueStyle;
  return settings;
}

class JsonRecordWriterTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch_;
};

TEST_F(JsonRecordWriterTest, ValueStyles) {
  SERIAL_RECORD record("table Patient\n  long Age\n  long Weight biu=1\n  string Note max=9\n");
  record.Set("Age", "42");
  EXPECT_EQ(SaveJson(record.Root()), R"({"Patient": {"Age": {"val": 42}}})");
  EXPECT_EQ(SaveJson(record.Root(), Style(kJsonValueNeverWrapped)), R"({"Patient": {"Age": 42}})");
  record.Set("Weight", "70");
  EXPECT_EQ(SaveJson(record.Root(), Style(kJsonValueWrappedWhenBiu)),
            R"({"Patient": {"Age": 42, "Weight": {"val": 70}}})");
  // Any other style counts as 0.
  EXPECT_EQ(SaveJson(record.Root(), Style(7)),
            R"({"Patient": {"Age": {"val": 42}, "Weight": {"val": 70}}})");
  // The special states whatever the style; blanks as null when they are not left out.
  ASSERT_EQ(record.Field("Weight")->SetInappropriate(), 0);
  for (int16_t style = 0; style <= 2; ++style) {
    EXPECT_NE(SaveJson(record.Root(), Style(style)).find(R"("Weight": {"biu": 1})"),
              std::string::npos);
  }
  JSON_SETTINGS blanks;
  blanks.ignoreBlanks = 0;
  EXPECT_EQ(SaveJson(record.Root(), blanks),
            R"({"Patient": {"Age": {"val": 42}, "Weight": {"biu": 1}, "Note": {"val": null}}})");
  // Without the outer container, the record's value alone.
  JSON_SETTINGS bare;
  bare.outerContainer = false;
  bare.valueStyle = kJsonValueNeverWrapped;
  EXPECT_EQ(SaveJson(record.Root(), bare), R"({"Age": 42, "Weight": {"biu": 1}})");
}

TEST_F(JsonRecordWriterTest, BlanksGroupsAndRepeaters) {
  SERIAL_RECORD record(R"(
table Rec
  aggregate Group
    string A max=5
  table Inner
    string B max=5
  array Four count=4
    string "" max=5
  array Kept count=4 keep=1
    string "" max=5
  list Rows
    aggregate item
      string C max=5
)");
  // A blank root still names itself; a blank table is written, a blank group or list is not.
  EXPECT_EQ(SaveJson(record.Root()), R"({"Rec": {"Inner": {}}})");
  record.Set("Four[2]", "x");
  record.Set("Kept[2]", "y");
  auto* rows = record.As<SCHEMA_LIST_FIELD>("Rows");
  for (const char* text : {"r1", "", "r3"}) {
    ASSERT_EQ(rows->AppendRow(), 0);
    if (*text != 0) record.Set("Rows[].C", text);
    ASSERT_EQ(rows->SaveRow(), 0);
  }
  ASSERT_EQ(rows->Goto(1), 0);
  EXPECT_EQ(SaveJson(record.Root(), Style(kJsonValueNeverWrapped)),
            R"({"Rec": {"Inner": {}, "Four": ["x"], "Kept": [null, null, "y", null],)"
            R"( "Rows": [{"C": "r1"}, null, {"C": "r3"}]}})");
  // The walk leaves the list on the row it was on.
  EXPECT_EQ(rows->CurrentIndex(), 1);
  // A list with a row begun and not stored keeps it begun.
  ASSERT_EQ(rows->AppendRow(), 0);
  SaveJson(record.Root());
  EXPECT_TRUE(rows->HasPendingRow());
  EXPECT_EQ(rows->CurrentIndex(), 3);
}

TEST_F(JsonRecordWriterTest, MemoAndBlobValues) {
  SERIAL_RECORD record("table Rec\n  memo Notes size=100000\n  blob Data size=100000\n");
  auto* notes = record.As<SCHEMA_BASE_BLOB_FIELD>("Notes");
  auto* data = record.As<SCHEMA_BASE_BLOB_FIELD>("Data");
  const std::string blob = BlobBytes(100);
  ASSERT_EQ(data->SetData(blob.data(), 100), 0);
  std::string digits;
  for (unsigned char c : blob) {
    static const char kHex[] = "0123456789ABCDEF";
    digits += kHex[c >> 4];
    digits += kHex[c & 15];
  }
  EXPECT_EQ(SaveJson(data, {1, false, kJsonLayoutNone, kJsonValueNeverWrapped}),
            "\"" + digits + "\"");

  // Below and above the buffer, the line ends of the value in memory: CR LF as LF, a lone CR
  // and the byte 26 kept.
  for (const uint32_t size : {20000u, 30000u}) {
    std::string text;
    while (text.size() + 10 <= size) text += "ab\r\ncd\re\x1A\r\n";
    text.resize(size, 'z');
    ASSERT_EQ(notes->SetData(text.data(), static_cast<uint32_t>(text.size())), 0);
    std::string expected;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 2, "\r\n") == 0) {
        expected += "\\n";
        ++i;
      } else if (text[i] == '\r') {
        expected += "\\r";
      } else if (text[i] == '\x1A') {
        expected += "\\u001a";
      } else {
        expected += text[i];
      }
    }
    EXPECT_EQ(SaveJson(notes, {1, false, kJsonLayoutNone, kJsonValueNeverWrapped}),
              "\"" + expected + "\"")
        << size;
  }
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

TEST_F(JsonRecordWriterTest, NumbersThatJsonCannotHoldAreWrittenAsNull) {
  SERIAL_RECORD record("table Rec\n  float Ratio\n  fixed Money places=2\n");
  // Only the unchecked setter stores a value beyond the double range.
  ASSERT_EQ(record.Field("Ratio")->SetTextNoNotify("1e400"), 0);
  record.Set("Money", "-0.5");
  EXPECT_EQ(SaveJson(record.Root(), Style(kJsonValueNeverWrapped)),
            R"({"Rec": {"Ratio": null, "Money": -0.50}})");

  const struct {
    const char* text;
    bool number;
  } kTexts[] = {{"0", true},    {"-12.50", true}, {"1e+20", true}, {"2E-3", true},
                {"inf", false}, {"-nan", false},  {"01", false},   {"1.", false},
                {".5", false},  {"+1", false},    {"1e", false},   {"", false}};
  for (const auto& t : kTexts) EXPECT_EQ(IsJsonNumber(t.text), t.number) << t.text;
}

// Python's json module reads what each layout writes of a record with every kind of field.
TEST_F(JsonRecordWriterTest, EveryLayoutIsValidJson) {
  SERIAL_RECORD record(kEveryKindSource);
  FillEveryKind(record, 30000, 30000);
  for (const uint32_t layout : {kJsonLayoutNone, kJsonLayoutNewlines, kJsonLayoutIndented}) {
    JSON_SETTINGS settings;
    settings.layout = layout;
    settings.ignoreBlanks = 0;
    const std::string text = SaveJson(record.Root(), settings);
    const ChildResult python = RunProgram(
        "/usr/bin/env",
        {"python3", "-c", "import json,sys; d=json.load(open(sys.argv[1])); print(len(d['Rec']))",
         kJsonFile});
    EXPECT_EQ(python.exitCode, 0) << python.err << text.substr(0, 400);
    EXPECT_EQ(python.out, "24\n");
  }
}

}  // namespace
