#include "serialization/json_to_mem_dm_handler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/array_fields.h"
#include "datamodel/blob_fields.h"
#include "datamodel/list_fields.h"
#include "foundation/pool.h"
#include "tests/serialization/captured_handler.h"
#include "tests/serialization/serial_record.h"
#include "tests/support/scratch_directory.h"

namespace {

// A field of each kind the reader treats apart, a list with a row limit and a list of arrays.
const char* const kReaderSource = R"(
table Rec
  string Name max=20 biu=1
  string Plain max=20
  long Big
  float Ratio
  bool Flag
  array Triple count=3
    long ""
  list Rows
    aggregate item
      text Code max=10
      byte Severity
  list Pair rows=2
    string Tag max=10
  listarray Slots count=3
    aggregate Slot
      text Label max=8
  blob Data size=100
  memo Notes size=100
  aggregate Address
    alpha State max=2
    aggregate Deep
      string Inner max=5
  list Grid
    array Cells count=2
      long ""
)";

class JsonRecordReaderTest : public ::testing::Test {
 protected:
  // The document read into the record: the reader's result.
  int16_t Load(const std::string& json, int16_t baseNameOptional = 0, int16_t trace = 0) {
    ScratchDirectory::WriteFile("in.json", json);
    POOL pool(20000);
    JSON_TO_MEM_DM_HANDLER* reader = new (&pool) JSON_TO_MEM_DM_HANDLER(&messages_, Root());
    reader->Processor()->SetBaseNameOptional(baseNameOptional);
    reader->Processor()->SetTrace(trace);
    const int16_t result = reader->ParseFile("in.json");
    delete reader;
    EXPECT_EQ(pool.Used(), 0);
    return result;
  }

  // Each message's own text after the offset and the trace, opened by its kind ("E:", "I:").
  std::vector<std::string> Complaints() {
    std::vector<std::string> texts;
    const std::string all = messages_.Take();
    size_t at = 0;
    while (at < all.size()) {
      const size_t kindEnd = at + 2;
      const size_t close = all.find("):", kindEnd);
      const size_t end = all.find('\n', close);
      texts.push_back(all.substr(at, 2) + all.substr(close + 2, end - close - 2));
      at = end + 1;
    }
    return texts;
  }

  // A fresh record in place of the one read before.
  void Renew() {
    record_.reset();
    record_ = std::make_unique<SERIAL_RECORD>(kReaderSource);
  }

  SCHEMA_FIELD* Root() { return record_->Root(); }
  SCHEMA_FIELD* Field(const char* path) { return record_->Field(path); }
  std::string Text(const char* path) { return Field(path)->GetTextBuffer().Text(); }

  ScratchDirectory scratch_;
  std::unique_ptr<SERIAL_RECORD> record_ = std::make_unique<SERIAL_RECORD>(kReaderSource);
  CAPTURED_HANDLER messages_;
};

TEST_F(JsonRecordReaderTest, ReadsEveryValueForm) {
  EXPECT_EQ(Load(R"({"Rec": {"Name": {"val": "Ann"}, "Plain": "x \u201cq\u201d \u00e9 \u20ac",)"
                 R"( "Big": -2147483648, "Ratio": 1234567.89, "Flag": true,)"
                 R"( "Address": {"State": "NY", "Deep": {"Inner": "in"}},)"
                 R"( "Data": " 0a \t1B\r\n", "Notes": "two\nlines"}})"),
            0);
  EXPECT_EQ(Text("Name"), "Ann");
  // Typographic quotes become plain ones; a character without an 8-bit form the replacement.
  EXPECT_EQ(Text("Plain"), "x \"q\" \xE9 ?");
  EXPECT_EQ(Field("Big")->GetLong(), INT32_MIN);
  // Numbers with a fraction pass through a 32-bit float.
  EXPECT_EQ(Field("Ratio")->GetDouble(), 1234567.875);
  EXPECT_EQ(Field("Flag")->GetBool(), 1);
  EXPECT_EQ(Text("Address.Deep.Inner"), "in");
  auto* data = record_->As<SCHEMA_BASE_BLOB_FIELD>("Data");
  ASSERT_EQ(data->Storage()->GetSize(), 2u);
  unsigned char bytes[2] = {};
  ASSERT_GE(data->GetData(bytes, sizeof bytes), 0);
  EXPECT_EQ(bytes[0], 10);
  EXPECT_EQ(bytes[1], 27);
  EXPECT_EQ(record_->As<SCHEMA_BASE_BLOB_FIELD>("Notes")->Storage()->GetSize(), 9u);
  // The loaded values are set quietly: the record is not marked modified by the load.
  EXPECT_EQ(Field("Plain")->IsModified(), 0);
  EXPECT_EQ(Complaints(), (std::vector<std::string>{"I:Set field Rec.Ratio to 1234567.875000"}));
}

TEST_F(JsonRecordReaderTest, SpecialStatesAndBlanks) {
  record_->Set("Name", "old");
  record_->Set("Plain", "old");
  EXPECT_EQ(Load(R"({"Rec": {"Name": {"biu": null}, "Plain": null, "Data": {"biu": 2}}})"), 0);
  EXPECT_EQ(Field("Name")->IsBlank(), 1);
  EXPECT_EQ(Field("Plain")->IsBlank(), 1);
  // A blob takes the special states whatever its descriptor says, and is written with them.
  EXPECT_EQ(Field("Data")->IsUnknown(), 1);
  EXPECT_EQ(Complaints(), std::vector<std::string>{});

  EXPECT_EQ(Load(R"({"Rec": {"Name": {"biu": 1}}})"), 0);
  EXPECT_EQ(Field("Name")->IsInappropriate(), 1);

  record_->Set("Plain", "kept");
  record_->Set("Name", "kept");
  EXPECT_EQ(Load(R"({"Rec": {"Plain": {"biu": 1}, "Name": {"biu": 3}, "Name": {"biu": "1"}}})"),
            -1);
  EXPECT_EQ(Text("Plain"), "kept");
  EXPECT_EQ(Text("Name"), "kept");
  EXPECT_EQ(Complaints(), (std::vector<std::string>{
                              "E:Rec.Plain - BIU not supported for this field",
                              "E:Invalid biu value for Rec.Name",
                              "E:Invalid biu value for Rec.Name",
                          }));
}

// Each document is read into a fresh record: what does not fit is reported and skipped.
TEST_F(JsonRecordReaderTest, RefusedValuesAreReported) {
  const struct {
    const char* document;
    std::vector<std::string> complaints;
  } kCases[] = {
      {R"({"Other": {"Big": 1}})", {"E:Expected key name of Rec found Other"}},
      {R"({"Rec": {"Big": 3000000000}})", {"E:Large ints not handled 3000000000"}},
      {R"({"Rec": {"Big": -3000000000}})", {"E:Large ints not handled -3000000000"}},
      {R"({"Rec": {"Ratio": 3.5e38}})",
       {"E:Error setting field Rec.Ratio to " + std::to_string(3.5e38)}},
      {R"({"Rec": {"Big": "abc"}})", {"E:Error setting field Rec.Big to abc"}},
      {R"({"Rec": {"Triple": 1.5}})", {"E:Error setting field Rec.Triple to 1.500000"}},
      {R"({"Rec": {"Address": 2}})", {"E:Error setting field Rec.Address 2"}},
      {R"({"Rec": {"Plain": {"value": 1}}})", {"E:Rec.Plain - Unexpected key name of value found"}},
      {R"({"Rec": {"Triple": {"x": 1}}})", {"E:Rec.Triple - Unexpected key x found"}},
      {R"({"Rec": {"Plain": [1]}})",
       {"E:Rec.Plain - Field is not a repeater type, Unexpected array start"}},
      {R"(5)", {"E:No current field - unable to process int"}},
      {R"("x")", {"E:No current field - unable to process string"}},
      {R"([1])", {"E:Unexpected array start"}},
      {R"({"Rec": {"Data": "0a1"}})", {"E:Orphaned Hex char"}},
      {R"({"Rec": {"Data": "0a 1g"}})", {"E:Invalid Hex Data 1g"}},
      {R"({"Rec": {"Data": "000102030405060708090a0b0c0d0e0f000102030405060708090a0b0c0d0e0f)"
       R"(000102030405060708090a0b0c0d0e0f000102030405060708090a0b0c0d0e0f)"
       R"(000102030405060708090a0b0c0d0e0f000102030405060708090a0b0c0d0e0f)"
       R"(000102030405060708090a0b0c0d0e0f"}})",
       {"E:Error setting blob field Rec.Data"}},
      {R"({"Rec": {"Address": {"Zip": {"a": [1, {"b": 2}]}, "State": "NY"}}})",
       {"E:Zip is not a valid child field of Rec.Address"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.document);
    Renew();
    EXPECT_EQ(Load(c.document), -1);
    EXPECT_EQ(Complaints(), c.complaints);
  }
  // The next sibling of a key that names nothing is read normally.
  EXPECT_EQ(Text("Address.State"), "NY");
}

TEST_F(JsonRecordReaderTest, BaseNameOptional) {
  // The record's own object at the top: its keys name the root's children.
  EXPECT_EQ(Load(R"({"Plain": "a", "Big": 7})", 1), 0);
  EXPECT_EQ(Text("Plain"), "a");
  EXPECT_EQ(Field("Big")->GetLong(), 7);
  // A document with the record's name is read as without the flag.
  EXPECT_EQ(Load(R"({"Rec": {"Plain": "b"}})", 1), 0);
  EXPECT_EQ(Text("Plain"), "b");
  EXPECT_EQ(Complaints(), std::vector<std::string>{});
  EXPECT_EQ(Load(R"({"Plain": "c"})", 0), -1);
  EXPECT_EQ(Text("Plain"), "b");
}

TEST_F(JsonRecordReaderTest, ArraysStopWhenFull) {
  EXPECT_EQ(Load(R"({"Rec": {"Triple": [1, 2, 3, 4], "Big": 5,)"
                 R"( "Slots": [{"Label": "a"}, {"Label": "b"}, {"Label": "c"}, {"Label": "d"}]}})"),
            -1);
  EXPECT_EQ(Text("Triple[0]") + Text("Triple[1]") + Text("Triple[2]"), "123");
  EXPECT_EQ(Field("Big")->GetLong(), 5);
  // Whatever is skipped for a reason is reported with it: the fourth object's key and value.
  EXPECT_EQ(Complaints(),
            (std::vector<std::string>{"E:Rec.Triple Array is full", "E:Rec.Slots ListArray is full",
                                      "E:Rec.Slots ListArray is full"}));
  // The list-array counts the rows set directly in its elements.
  auto* slots = record_->As<SCHEMA_LIST_ARRAY_FIELD>("Slots");
  EXPECT_EQ(slots->Count(), 3);
  EXPECT_EQ(Text("Slots[].Label"), "a");

  // A full array among the rows of a list ends with that array.
  EXPECT_EQ(Load(R"({"Rec": {"Grid": [[1, 2, 3], [4]]}})"), -1);
  auto* grid = record_->As<SCHEMA_LIST_FIELD>("Grid");
  EXPECT_EQ(grid->Count(), 2);
  ASSERT_EQ(grid->Goto(1), 0);
  EXPECT_EQ(Text("Grid[][0]"), "4");
  EXPECT_EQ(Complaints(), (std::vector<std::string>{"E:Rec.Grid[] Array is full"}));
}

TEST_F(JsonRecordReaderTest, ListRowsAreStoredAndOneIsLeftPending) {
  auto* rows = record_->As<SCHEMA_LIST_FIELD>("Rows");
  EXPECT_EQ(Load(R"({"Rec": {"Rows": [{"Code": "A"}, {"Code": "B", "Severity": 2}]}})"), 0);
  EXPECT_EQ(rows->Count(), 2);
  EXPECT_TRUE(rows->HasPendingRow());
  EXPECT_EQ(rows->CurrentIndex(), 2);
  ASSERT_EQ(rows->Goto(1), 0);
  EXPECT_EQ(Text("Rows[].Code"), "B");
  EXPECT_EQ(Text("Rows[].Severity"), "2");

  // Nothing is emptied first: the first object goes into the row under the cursor.
  ASSERT_EQ(rows->Goto(0), 0);
  EXPECT_EQ(Load(R"({"Rec": {"Rows": [{"Code": "C"}, {"Code": "D"}]}})"), 0);
  EXPECT_EQ(rows->Count(), 3);
  ASSERT_EQ(rows->First(), 0);
  EXPECT_EQ(Text("Rows[].Code"), "C");
  ASSERT_EQ(rows->Next(), 0);
  EXPECT_EQ(Text("Rows[].Code"), "B");
  ASSERT_EQ(rows->Next(), 0);
  EXPECT_EQ(Text("Rows[].Code"), "D");

  // A list at its row limit takes no more rows.
  EXPECT_EQ(Load(R"({"Rec": {"Pair": ["a", "b", "c"]}})"), -1);
  EXPECT_EQ(record_->As<SCHEMA_LIST_FIELD>("Pair")->Count(), 2);
  EXPECT_EQ(Complaints(), (std::vector<std::string>{
                              "E:Rec.Pair[] Unable to add item to list, most likely out of room"}));
}

TEST_F(JsonRecordReaderTest, TraceAndMessageForm) {
  EXPECT_EQ(Load(R"({"Rec": {"Triple": [{"val": 1}], "Flag": null, "Bogus": 1}})", 0, 1), -1);
  const std::string text = messages_.Take();
  EXPECT_NE(text.find("I:Info (Offset "), std::string::npos) << text;
  EXPECT_NE(text.find("trace: {Rec:{Triple:[0]{val:):Set field Rec.Triple[0] to 1\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(":Starting array (field type = 15, depth 4) for field Rec.Triple\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(":Done array element (field type = 7, depth 5) for field Rec.Triple[0]\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(":Clearing field Rec.Flag\n"), std::string::npos) << text;
  EXPECT_NE(text.find("E:Error (Offset "), std::string::npos) << text;
  EXPECT_NE(text.find(":Bogus is not a valid child field of Rec\nI:"), std::string::npos) << text;
  EXPECT_NE(text.find(":Ignoring\n"), std::string::npos) << text;
}

TEST_F(JsonRecordReaderTest, BrokenDocumentsFail) {
  for (const std::string& document :
       {std::string(""), std::string(R"({"Rec": {"Big": 1)"), std::string(200, '[')}) {
    Renew();
    EXPECT_EQ(Load(document), -1);
    EXPECT_NE(messages_.Take(), "");
  }
}

}  // namespace
