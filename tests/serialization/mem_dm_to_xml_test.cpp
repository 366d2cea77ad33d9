#include "serialization/mem_dm_to_xml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/blob_fields.h"
#include "datamodel/list_fields.h"
#include "foundation/pool.h"
#include "foundation/xml_writer.h"
#include "tests/serialization/record_xml_files.h"
#include "tests/serialization/serial_record.h"
#include "tests/support/scratch_directory.h"

namespace {

using namespace std::string_literals;

constexpr const char* kDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// Every line end of the expected text reaches the file as CR LF.
std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void SetBytes(SERIAL_RECORD& record, const char* path, const std::string& bytes) {
  auto* field = record.As<SCHEMA_BASE_BLOB_FIELD>(path);
  ASSERT_EQ(field->SetData(bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
}

void AppendRows(SERIAL_RECORD& record, const char* list, const char* rowPath,
                const std::vector<const char*>& values) {
  auto* rows = record.As<SCHEMA_BASE_LIST_FIELD>(list);
  for (const char* value : values) {
    ASSERT_EQ(rows->AppendRow(), 0);
    if (*value != 0) record.Set(rowPath, value);
    ASSERT_EQ(rows->SaveRow(), 0);
  }
}

class MemDmToXmlTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
};

// A small record byte for byte, with blanks ignored and line breaks on, and with neither: element
// names, the biu attribute, escapes, memo line ends, hexadecimal, array renumbering, list rows
// and the line ends that are written whatever the line-break setting says.
TEST_F(MemDmToXmlTest, ByteExactOutput) {
  SERIAL_RECORD record(R"(
table Rec
  string Name max=20
  long Age biu=1
  memo Note size=1000
  blob Raw size=100
  array Pair count=2
    long ""
  aggregate Home
    alpha State max=2
  list Visits
    aggregate item
      date Day
  listarray Beds count=2
    string Bed max=5
)");
  record.Set("Name", "A&B <x> 'y'");
  ASSERT_EQ(record.Field("Age")->SetUnknown(), 0);
  SetBytes(record, "Note", "line1\r\nline2 \xE9\x01");
  SetBytes(record, "Raw", "\x0A\x0B\xFC");
  record.Set("Pair[1]", "7");
  AppendRows(record, "Visits", "Visits[].Day", {"20240101", "20240102"});
  AppendRows(record, "Beds", "Beds[]", {"b1"});

  const std::string compact = SaveRecordXml(record.Root(), 1, 1);
  EXPECT_EQ(compact, Crlf(std::string(kDeclaration) + R"(
<Rec>
<Name>A&amp;B &lt;x&gt; &apos;y&apos;</Name>
<Age biu='2'></Age>
<Note>line1
line2 &#233;</Note>
<Raw>0A0BFC</Raw>
<Pair>
<elem0>7</elem0>
</Pair>
<Visits>
<item>
<Day>20240101</Day>
</item>
<item>
<Day>20240102</Day>
</item>
</Visits>
<Beds>
<item>b1</item>
</Beds>
</Rec>
)"));
  ExpectExpatParses(compact);

  const std::string full = SaveRecordXml(record.Root(), 0, 0);
  EXPECT_EQ(full, Crlf(std::string(kDeclaration) +
                       "<Rec>\n<Name>A&amp;B &lt;x&gt; &apos;y&apos;</Name><Age biu='2'></Age>"
                       "<Note>line1\nline2 &#233;</Note><Raw>0A0BFC</Raw>"
                       "<Pair>\n<elem0>7</elem0><elem1></elem1></Pair>"
                       "<Home>\n<State></State></Home>"
                       "<Visits>\n<item>\n<Day>20240101</Day></item><item>\n<Day>20240102</Day>"
                       "</item></Visits><Beds>\n<item>b1</item></Beds></Rec>"));
  ExpectExpatParses(full);
}

// A blank field written with blanks ignored is one empty element, but for tables and unions,
// which are written even when blank, so that a blank record keeps its root element and tables.
TEST_F(MemDmToXmlTest, BlankRootsTablesAndUnions) {
  SERIAL_RECORD record(
      "table Rec\n  long A\n  aggregate Group\n    long B\n  table Extra\n    long C\n");
  EXPECT_EQ(SaveRecordXml(record.Field("Group")),
            Crlf(std::string(kDeclaration) + "\n<Group/>\n"));
  EXPECT_EQ(SaveRecordXml(record.Root()),
            Crlf(std::string(kDeclaration) + "\n<Rec>\n<Extra>\n</Extra>\n</Rec>\n"));

  SERIAL_RECORD united("union U\n  member 1\n  member 2\ntable A\n  long X\ntable B\n  long Y\n");
  const std::string document = SaveRecordXml(united.Root());
  EXPECT_EQ(document,
            Crlf(std::string(kDeclaration) + "\n<U>\n<A>\n</A>\n<B>\n</B>\n</U>\n"));
  ExpectExpatParses(document);
}

// Arrays pack their non-blank elements from elem0 and fill the rest with blank elements when
// blanks are written; keeping positions writes every element in place.
TEST_F(MemDmToXmlTest, FixedArrays) {
  struct CASE {
    const char* keep;
    int16_t ignoreBlanks;
    const char* elements;
  };
  const CASE cases[] = {
      {"", 1, "<elem0>1</elem0>\n<elem1>3</elem1>\n"},
      {"", 0, "<elem0>1</elem0>\n<elem1>3</elem1>\n<elem2></elem2>\n<elem3></elem3>\n"},
      {" keep=1", 1, "<elem0/>\n<elem1>1</elem1>\n<elem2/>\n<elem3>3</elem3>\n"},
      {" keep=1", 0, "<elem0></elem0>\n<elem1>1</elem1>\n<elem2></elem2>\n<elem3>3</elem3>\n"},
  };
  for (const CASE& c : cases) {
    SERIAL_RECORD record(std::string("table Rec\n  array A count=4") + c.keep +
                         "\n    long \"\"\n");
    record.Set("A[1]", "1");
    record.Set("A[3]", "3");
    const std::string document = SaveRecordXml(record.Field("A"), c.ignoreBlanks);
    EXPECT_EQ(document, Crlf(std::string(kDeclaration) + "\n<A>\n" + c.elements + "</A>\n"))
        << c.keep << " " << c.ignoreBlanks;
  }
}

// A blank list row is written as an empty element; a list-array without kept positions leaves
// it out; a list written in the middle of an edit keeps its current row.
TEST_F(MemDmToXmlTest, ListRowsAndTheCurrentRow) {
  SERIAL_RECORD record("table Rec\n  list L\n    long V\n  listarray R count=3\n    long V\n");
  AppendRows(record, "L", "L[]", {"1", "", "3"});
  AppendRows(record, "R", "R[]", {"1", "", "3"});
  auto* list = record.As<SCHEMA_LIST_FIELD>("L");
  ASSERT_EQ(list->Goto(1), 0);
  EXPECT_EQ(SaveRecordXml(record.Root()),
            Crlf(std::string(kDeclaration) +
                 "\n<Rec>\n<L>\n<item>1</item>\n<item/>\n<item>3</item>\n</L>\n"
                 "<R>\n<item>1</item>\n<item>3</item>\n</R>\n</Rec>\n"));
  EXPECT_EQ(list->CurrentIndex(), 1);

  // A pending new row stays pending, so that the next edit of the current row is a new row.
  ASSERT_EQ(list->AppendRow(), 0);
  SaveRecordXml(record.Root());
  EXPECT_EQ(list->CurrentIndex(), 3);
  record.Set("L[]", "4");
  ASSERT_EQ(list->SaveRow(), 0);
  EXPECT_EQ(list->Count(), 4);
}

// Hexadecimal lines of 40 bytes with no line end after the last; memo text from memory has CR LF
// turned into LF and keeps a lone carriage return, while text streamed from the temporary file
// loses every carriage return. The temporary file is gone when Write ends.
TEST_F(MemDmToXmlTest, BlobLinesAndMemoCarriageReturns) {
  SERIAL_RECORD record("table Rec\n  blob B size=100\n  memo M size=30000\n");
  SetBytes(record, "B", std::string(45, '\xAB'));
  std::string line;
  for (int i = 0; i < 40; ++i) line += "AB";
  EXPECT_EQ(SaveRecordXml(record.Field("B")),
            std::string(kDeclaration) + "\r\n<B>" + line + "\r\nABABABABAB</B>\r\n");

  for (const uint32_t size : {20000u, 20001u}) {
    std::string memo(size, 'm');
    memo[100] = '\r';
    SetBytes(record, "M", memo);
    POOL pool(8192);
    XML_WRITER* xml = new (&pool) XML_WRITER(kRecordXmlFile, true);
    MEM_DM_TO_XML* writer = new (&pool) MEM_DM_TO_XML(xml);
    writer->Write(record.Field("M"));
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>()) << size;
    delete writer;
    delete xml;
    const std::string document = ScratchDirectory::ReadFile(kRecordXmlFile);
    if (size == 20000) {
      EXPECT_EQ(document, "<M>" + memo + "</M>");
    } else {
      EXPECT_EQ(document, "<M>" + memo.substr(0, 100) + memo.substr(101) + "</M>");
    }
  }
}

}  // namespace
