#include "datamodel/mem_dm_to_xml_writer.h"

#include <dirent.h>
#include <expat.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "build_variant.h"
#include "datamodel/array_fields.h"
#include "datamodel/blob_fields.h"
#include "datamodel/list_fields.h"
#include "foundation/file_layer.h"
#include "foundation/pool.h"
#include "tests/datamodel/list_record_fixture.h"
#include "tests/datamodel/record_fixture.h"
#include "tests/support/heap_in_use.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr const char* kOutputFile = "REC.XML";

// The writer as an owner builds it: field writer, ignore and name policies, then the XML writer
// with white space escaped in attributes and its line ends on; destroyed in reverse order.
template <typename FieldWriter = MEM_DM_TO_XML_FIELD_WRITER,
          typename NamePolicy = STANDARD_MEM_DM_TO_XML_PROPERTY_NAME>
class TEST_XML_RECORD_WRITER : public MEM_DM_TO_XML_WRITER {
 public:
  TEST_XML_RECORD_WRITER(const char* fileName, uint16_t ignoreBlanks) {
    POOL* pool = PoolOf(this);
    fieldWriter_ = new (pool) FieldWriter();
    ignorePolicy_ = new (pool) MEM_DM_TO_XML_PROPERTY_IGNORE(ignoreBlanks);
    namePolicy_ = new (pool) NamePolicy();
    xmlWriter_ = new (pool) XML_WRITER(fileName, true);
    xmlWriter_->SetNewlineFlag(1);
  }
  ~TEST_XML_RECORD_WRITER() override {
    delete xmlWriter_;
    delete namePolicy_;
    delete ignorePolicy_;
    delete fieldWriter_;
  }
};

// Every line of the expected text ends with CR LF in the file.
std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The document through expat; its failure is reported with the document.
void ExpectExpatParses(const std::string& document) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  const bool ok =
      XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
  EXPECT_TRUE(ok) << XML_ErrorString(XML_GetErrorCode(parser)) << " at line "
                  << XML_GetCurrentLineNumber(parser) << " in\n"
                  << document;
  XML_ParserFree(parser);
}

// The temporary files of the writer's field writer left in the current directory.
std::vector<std::string> TemporaryFiles() {
  std::vector<std::string> names;
  DIR* directory = opendir(".");
  if (directory == nullptr) return names;
  while (const dirent* entry = readdir(directory)) {
    if (std::strncmp(entry->d_name, "TMP", 3) == 0) names.push_back(entry->d_name);
  }
  closedir(directory);
  return names;
}

// Writes the field with a writer built in a pool of its own and answers the file's bytes, which
// expat must parse; the writer leaves its pool empty and no temporary file behind.
template <typename Writer = TEST_XML_RECORD_WRITER<>>
std::string WriteXml(SCHEMA_FIELD* field, uint16_t ignoreBlanks = 1) {
  POOL pool(8192);
  Writer* writer = new (&pool) Writer(kOutputFile, ignoreBlanks);
  writer->Write(field);
  delete writer;
  EXPECT_EQ(pool.Used(), 0);
  EXPECT_TRUE(TemporaryFiles().empty());
  const std::string written = ScratchDirectory::ReadFile(kOutputFile);
  ExpectExpatParses(written);
  return written;
}

void SetBytes(SCHEMA_FIELD* field, const std::string& bytes) {
  ASSERT_EQ(static_cast<SCHEMA_BASE_BLOB_FIELD*>(field)->SetData(
                bytes.data(), static_cast<uint32_t>(bytes.size())),
            0);
}

// One field of every scalar kind and a group.
constexpr const char* kScalarSource = R"(
table Rec
  string Name max=30
  masked Phone mask="(999) 999-9999"
  filename Input max=60
  bool Flag
  byte Code biu=1
  short Count min=-5 max=50
  long Big
  float Ratio places=2
  fixed Money places=3
  date Born biu=1
  time Clock biu=1
  datetime Stamp biu=1
  memo Notes biu=1
  blob Data
  aggregate Address
    alpha State max=2 biu=1
    digits Zip max=5
)";

TEST(MemDmToXmlWriterTest, ScalarsOfEveryKindWithTheirTextsEscaped) {
  TEST_MEM_RECORD record(kScalarSource);
  ASSERT_EQ(record.Field("Name")->SetText("Smith & <Sons> 'A' \xE9"), 0);
  ASSERT_EQ(record.Field("Phone")->SetText("(555) 123-4567"), 0);
  ASSERT_EQ(record.Field("Input")->SetText("in.xml"), 0);
  ASSERT_EQ(record.Field("Flag")->SetBool(1), 0);
  ASSERT_EQ(record.Field("Code")->SetText("7"), 0);
  ASSERT_EQ(record.Field("Count")->SetText("-5"), 0);
  ASSERT_EQ(record.Field("Big")->SetText("2147483647"), 0);
  ASSERT_EQ(record.Field("Ratio")->SetText("1.25"), 0);
  ASSERT_EQ(record.Field("Money")->SetText("12"), 0);
  ASSERT_EQ(record.Field("Born")->SetText("20170305"), 0);
  ASSERT_EQ(record.Field("Clock")->SetText("073000"), 0);
  ASSERT_EQ(record.Field("Stamp")->SetText("20170305073000"), 0);
  SetBytes(record.Field("Notes"), "one");
  SetBytes(record.Field("Data"), "\x01\xAB");
  ASSERT_EQ(record.Field("Address.Zip")->SetText("12345"), 0);

  EXPECT_EQ(WriteXml(record->GetRootField()), Crlf(R"(<Rec>
<Name>Smith &amp; &lt;Sons&gt; &apos;A&apos; &#233;</Name>
<Phone>(555) 123-4567</Phone>
<Input>in.xml</Input>
<Flag>True</Flag>
<Code>7</Code>
<Count>-5</Count>
<Big>2147483647</Big>
<Ratio>1.25</Ratio>
<Money>12.000</Money>
<Born>20170305</Born>
<Clock>073000</Clock>
<Stamp>20170305073000</Stamp>
<Notes>one</Notes>
<Data>01AB</Data>
<Address>
<Zip>12345</Zip>
</Address>
</Rec>
)"));
}

// Inappropriate and Unknown fields carry their biu attribute and no text, whatever their kind;
// a blank field is left out or, with blanks kept, written with no text.
TEST(MemDmToXmlWriterTest, ValueStatesAndIgnoredBlanks) {
  TEST_MEM_RECORD record(kScalarSource);
  ASSERT_EQ(record.Field("Code")->SetInappropriate(), 0);
  ASSERT_EQ(record.Field("Born")->SetUnknown(), 0);
  ASSERT_EQ(record.Field("Notes")->SetUnknown(), 0);
  ASSERT_EQ(record.Field("Address.State")->SetInappropriate(), 0);

  EXPECT_EQ(WriteXml(record->GetRootField()), Crlf(R"(<Rec>
<Code biu='1'></Code>
<Born biu='2'></Born>
<Notes biu='2'></Notes>
<Address>
<State biu='1'></State>
</Address>
</Rec>
)"));
  EXPECT_EQ(WriteXml(record->GetRootField(), 0), Crlf(R"(<Rec>
<Name></Name>
<Phone></Phone>
<Input></Input>
<Flag></Flag>
<Code biu='1'></Code>
<Count></Count>
<Big></Big>
<Ratio></Ratio>
<Money></Money>
<Born biu='2'></Born>
<Clock></Clock>
<Stamp></Stamp>
<Notes biu='2'></Notes>
<Data></Data>
<Address>
<State biu='1'></State>
<Zip></Zip>
</Address>
</Rec>
)"));

  // A blank group is left out as a child but must appear when written itself; a blank record
  // (a table) is never left out.
  ASSERT_EQ(record.Field("Address.State")->SetBlank(), 0);
  EXPECT_EQ(WriteXml(record.Field("Address")), Crlf("<Address/>\n"));
  ASSERT_EQ(record->GetRootField()->SetBlank(), 0);
  EXPECT_EQ(WriteXml(record->GetRootField()), Crlf("<Rec>\n</Rec>\n"));
}

// The line ends of a memo held in memory, by build.
TEST(MemDmToXmlWriterTest, MemoLineEndsInMemory) {
  TEST_MEM_RECORD record(kScalarSource);
  SetBytes(record.Field("Notes"), "a\r\nb\rc\nd & e\r\n");
  const std::string expected = build_variant::kXmlMemoDropsEveryCarriageReturn
                                   ? "<Notes>a\r\nbc\r\nd &amp; e\r\n</Notes>\r\n"
                                   : "<Notes>a\r\nb\rc\r\nd &amp; e\r\n</Notes>\r\n";
  EXPECT_EQ(WriteXml(record.Field("Notes")), expected);
}

// Values above 20,000 bytes are streamed from a temporary file, which the writer reuses and
// deletes with itself: memo lines longer than a read piece arrive whole with every CR dropped,
// and blobs keep 80 digits a line, with a line end after every full piece of the stream.
TEST(MemDmToXmlWriterTest, LargeMemoAndBlobStreamedThroughATemporaryFile) {
  TEST_MEM_RECORD record(kScalarSource);
  std::string memo;
  std::string memoText;
  for (int line = 0; memo.size() <= kXmlValueBufferSize; ++line) {
    const std::string text(300 + line % 7, static_cast<char>('a' + line % 26));
    memo += text + (line % 2 == 0 ? "\r\n" : "\r\r\n");
    memoText += text + "\r\n";
  }
  SetBytes(record.Field("Notes"), memo);

  struct {
    uint32_t size;
    bool lineEndAtEnd;
  } const blobs[] = {{kXmlValueBufferSize + 40, true}, {kXmlValueBufferSize + 41, false}};
  for (const auto& blob : blobs) {
    SCOPED_TRACE(blob.size);
    std::string bytes;
    std::string digits;
    for (uint32_t i = 0; i < blob.size; ++i) {
      const unsigned char byte = static_cast<unsigned char>(i * 7 + 3);
      bytes += static_cast<char>(byte);
      if (i > 0 && i % 40 == 0) digits += "\r\n";
      digits += "0123456789ABCDEF"[byte >> 4];
      digits += "0123456789ABCDEF"[byte & 15];
    }
    if (blob.lineEndAtEnd) digits += "\r\n";
    SetBytes(record.Field("Data"), bytes);
    EXPECT_EQ(
        WriteXml(record->GetRootField()),
        "<Rec>\r\n<Notes>" + memoText + "</Notes>\r\n<Data>" + digits + "</Data>\r\n</Rec>\r\n");
  }
}

// A writer dropped with its pool (a run never stopped) leaves no heap memory: the window of its
// XML file and the pool of its field writer's temporary file go with it. The file stays on disk.
TEST(MemDmToXmlWriterTest, AWriterDroppedWithItsPoolLeavesNoHeapMemory) {
  TEST_MEM_RECORD record(kScalarSource);
  SetBytes(record.Field("Notes"), std::string(kXmlValueBufferSize + 1, 'n'));
  // The second round is the one measured: the first settles the pool table's own blocks.
  for (int round = 0; round < 2; ++round) {
    const auto before = HeapInUse();
    POOL* pool = new POOL(8192);
    (new (pool) TEST_XML_RECORD_WRITER<>(kOutputFile, 1))->Write(record->GetRootField());
    EXPECT_EQ(TemporaryFiles().size(), 1u);
    delete pool;
    if (round == 1) {
      EXPECT_EQ(HeapInUse(), before);
    }
    for (const std::string& name : TemporaryFiles()) FileDelete(name.c_str());
  }
}

TEST(MemDmToXmlWriterTest, BlobDigitsInLinesOfEighty) {
  TEST_MEM_RECORD record(kScalarSource);
  struct {
    uint32_t size;
    std::vector<uint32_t> lines;
  } const cases[] = {
      {1, {2}},
      {40, {80}},
      {41, {80, 2}},
      {80, {80, 80}},
      {100, {80, 80, 40}},
      // The largest value written from memory: no line end after its last full line.
      {kXmlValueBufferSize, std::vector<uint32_t>(kXmlValueBufferSize / 40, 80)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    SetBytes(record.Field("Data"), std::string(c.size, '\xC3'));
    std::string digits;
    for (uint32_t length : c.lines) {
      if (!digits.empty()) digits += "\r\n";
      for (uint32_t i = 0; i < length / 2; ++i) digits += "C3";
    }
    EXPECT_EQ(WriteXml(record.Field("Data")), "<Data>" + digits + "</Data>\r\n");
  }
}

// Arrays, lists and list-arrays of text elements and aggregate rows.
constexpr const char* kRepeatingSource = R"(
table Rep
  array Triple count=3
    text "" max=5
  array Kept count=3 keep=1
    text "" max=5
  list Rows
    aggregate item
      text Code max=10
      byte Severity
  listarray Slots count=5
    aggregate Slot
      text Label max=8
  listarray KeptSlots count=3 keep=1
    aggregate Slot
      text Label max=8
)";

void SetElements(SCHEMA_FIELD* array, const std::vector<const char*>& texts) {
  SCHEMA_ARRAY_FIELD* field = static_cast<SCHEMA_ARRAY_FIELD*>(array);
  for (uint32_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(field->Element(i)->SetText(texts[i]), 0) << i;
  }
}

// Appends and saves one row per text ("" a blank row) into the row field's child of that name.
void AppendRows(SCHEMA_FIELD* list, const char* child, const std::vector<const char*>& texts) {
  SCHEMA_BASE_LIST_FIELD* rows = static_cast<SCHEMA_BASE_LIST_FIELD*>(list);
  for (const char* text : texts) {
    ASSERT_EQ(rows->AppendRow(), 0);
    if (*text != 0) SetChild(rows->CurrentElement(), child, text);
    ASSERT_EQ(rows->SaveRow(), 0);
  }
}

// Non-blank elements are renumbered from 0 without gaps unless the descriptor keeps positions;
// the blank ones that follow appear (empty when blanks are ignored) only where they must.
TEST(MemDmToXmlWriterTest, ArrayElementsWithAndWithoutKeptPositions) {
  LIST_RECORD record(kRepeatingSource);
  SetElements(record.Field("Triple"), {"A", "", "B"});
  SetElements(record.Field("Kept"), {"A", "", "B"});
  struct {
    const char* path;
    uint16_t ignoreBlanks;
    const char* expected;
  } const cases[] = {
      {"Triple", 1, "<Triple>\n<elem0>A</elem0>\n<elem1>B</elem1>\n</Triple>\n"},
      {"Triple", 0, "<Triple>\n<elem0>A</elem0>\n<elem1>B</elem1>\n<elem2></elem2>\n</Triple>\n"},
      {"Kept", 1, "<Kept>\n<elem0>A</elem0>\n<elem1/>\n<elem2>B</elem2>\n</Kept>\n"},
      {"Kept", 0, "<Kept>\n<elem0>A</elem0>\n<elem1></elem1>\n<elem2>B</elem2>\n</Kept>\n"},
  };
  ScratchDirectory directory;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " ignore " + std::to_string(c.ignoreBlanks));
    EXPECT_EQ(WriteXml(record.Field(c.path), c.ignoreBlanks), Crlf(c.expected));
  }

  // Blank elements in front of the last one are all moved to the end.
  SetElements(record.Field("Triple"), {"", "", "C"});
  EXPECT_EQ(WriteXml(record.Field("Triple"), 0),
            Crlf("<Triple>\n<elem0>C</elem0>\n<elem1></elem1>\n<elem2></elem2>\n</Triple>\n"));
}

// A list writes every row, a blank one as an empty element; a list-array without kept
// positions leaves blank rows out; one that keeps positions writes every element.
TEST(MemDmToXmlWriterTest, ListRowsAndListArrayElements) {
  LIST_RECORD record(kRepeatingSource);
  AppendRows(record.Field("Rows"), "Code", {"S72.001A", "", "T07"});
  AppendRows(record.Field("Slots"), "Label", {"x", "", "z"});
  AppendRows(record.Field("KeptSlots"), "Label", {"x", "", "z"});
  ScratchDirectory directory;
  EXPECT_EQ(WriteXml(record.Root()), Crlf(R"(<Rep>
<Rows>
<item>
<Code>S72.001A</Code>
</item>
<item/>
<item>
<Code>T07</Code>
</item>
</Rows>
<Slots>
<item>
<Label>x</Label>
</item>
<item>
<Label>z</Label>
</item>
</Slots>
<KeptSlots>
<elem0>
<Label>x</Label>
</elem0>
<elem1/>
<elem2>
<Label>z</Label>
</elem2>
</KeptSlots>
</Rep>
)"));

  // With blanks kept, an empty list has no line inside its element.
  LIST_RECORD empty(kRepeatingSource);
  EXPECT_EQ(WriteXml(empty.Field("Rows"), 0), Crlf("<Rows></Rows>\n"));
  EXPECT_EQ(WriteXml(empty.Field("Slots"), 0), Crlf("<Slots></Slots>\n"));
}

// The first letter of each row's texts.
std::string FirstLetters(const std::vector<std::string>& rows) {
  std::string letters;
  for (const std::string& row : rows) letters += row.empty() ? '-' : row[0];
  return letters;
}

// Writing moves through the rows and then puts every list back on its row; an unmodified new
// row that the walk dropped is started again, so that the next edit does not land on a stored
// row. A modified new row is stored by the walk and written with the others.
TEST(MemDmToXmlWriterTest, ListsStayOnTheirRows) {
  LIST_RECORD record(kRepeatingSource);
  ScratchDirectory directory;
  for (const char* path : {"Rows", "Slots"}) {
    SCOPED_TRACE(path);
    const char* child = std::string(path) == "Rows" ? "Code" : "Label";
    SCHEMA_BASE_LIST_FIELD* list = record.As<SCHEMA_BASE_LIST_FIELD>(path);
    AppendRows(list, child, {"a", "b", "c"});

    ASSERT_EQ(list->Goto(1), 0);
    WriteXml(record.Root());
    EXPECT_EQ(list->CurrentIndex(), 1);
    EXPECT_EQ(TextOf(list->CurrentElement()).substr(0, 1), "b");

    ASSERT_EQ(list->AppendRow(), 0);
    WriteXml(record.Root());
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(list->CurrentIndex(), 3);
    SetChild(list->CurrentElement(), child, "d");
    ASSERT_EQ(list->SaveRow(), 0);
    EXPECT_EQ(FirstLetters(StoredRows(list)), "abcd");

    ASSERT_EQ(list->AppendRow(), 0);
    SetChild(list->CurrentElement(), child, "e");
    EXPECT_NE(WriteXml(record.Root()).find(std::string("<") + child + ">e</"), std::string::npos);
    EXPECT_EQ(list->CurrentIndex(), 4);
    EXPECT_EQ(FirstLetters(StoredRows(list)), "abcde");
  }
}

// The hooks of the policies: a field writer that writes its own value text and a name policy
// with its own row and element names.
class UPPER_CASE_FIELD_WRITER : public MEM_DM_TO_XML_FIELD_WRITER {
 public:
  void WriteValue(XML_WRITER* xml, SCHEMA_FIELD* field) override {
    xml->WriteText("[");
    MEM_DM_TO_XML_FIELD_WRITER::WriteValue(xml, field);
    xml->WriteText("]");
  }
};

class OWN_NAMES : public STANDARD_MEM_DM_TO_XML_PROPERTY_NAME {
 public:
  const char* RowName(SCHEMA_FIELD*, XML_ELEMENT_NAME& buffer) override {
    std::strcpy(buffer, "row");
    return buffer;
  }
  const char* ArrayElementName(SCHEMA_FIELD*, uint16_t index, XML_ELEMENT_NAME& buffer) override {
    std::snprintf(buffer, sizeof buffer, "at%u", static_cast<unsigned>(index) + 1);
    return buffer;
  }
};

TEST(MemDmToXmlWriterTest, PoliciesChosenByTheOwner) {
  LIST_RECORD record(kRepeatingSource);
  SetElements(record.Field("Triple"), {"A"});
  AppendRows(record.Field("Rows"), "Code", {"c"});
  ScratchDirectory directory;
  using WRITER = TEST_XML_RECORD_WRITER<UPPER_CASE_FIELD_WRITER, OWN_NAMES>;
  EXPECT_EQ(WriteXml<WRITER>(record.Root()), Crlf(R"(<Rep>
<Triple>
<at1>[A]</at1>
</Triple>
<Rows>
<row>
<Code>[c]</Code>
</row>
</Rows>
</Rep>
)"));
}

// A small record of the sample schema, as the engine holds it.
TEST(MemDmToXmlWriterTest, SampleNtdsRecord) {
  const std::string data = NTDS_BINARY_DIR "/data/ntds";
  const std::string schema = data + "/NTDS.KRZ";
  const std::string properties = data + "/NTDS.IDX";
  ASSERT_EQ(FileAccess(schema.c_str(), 0), 0) << schema << " is not built";
  ScratchDirectory directory;
  POOL pool(kRecordPoolSize);
  KRZ2_DEFINED_MEM_DM_SCHEMA* record =
      new (&pool) KRZ2_DEFINED_MEM_DM_SCHEMA(schema.c_str(), 0, properties.c_str());
  const auto set = [&](const char* path, const char* text) {
    SCHEMA_FIELD* field = record->FindField(path);
    ASSERT_NE(field, nullptr) << path;
    ASSERT_EQ(field->SetText(text), 0) << path;
  };
  set("FacilityId", "F&1");
  set("PatientId", "P-0001");
  ASSERT_EQ(record->FindField("DateOfBirth")->SetUnknown(), 0);
  set("Age", "12");
  set("AgeUnits", "2");
  AppendRows(record->FindField("Races"), "Race", {"1", "5"});
  set("HospitalArrivalDate", "20170305");
  set("HospitalArrivalTime", "073000");
  SCHEMA_BASE_LIST_FIELD* procedures =
      static_cast<SCHEMA_BASE_LIST_FIELD*>(record->FindField("HospitalProcedures"));
  ASSERT_EQ(procedures->AppendRow(), 0);
  set("HospitalProcedures[].HospitalProcedureIcd10", "0BH17EZ");
  ASSERT_EQ(
      record->FindField("HospitalProcedures[].HospitalProcedureStartTime")->SetInappropriate(), 0);
  ASSERT_EQ(procedures->SaveRow(), 0);

  EXPECT_EQ(WriteXml(record->GetRootField()), Crlf(R"(<NtdsRecord>
<FacilityId>F&amp;1</FacilityId>
<PatientId>P-0001</PatientId>
<DateOfBirth biu='2'></DateOfBirth>
<Age>12</Age>
<AgeUnits>2</AgeUnits>
<Races>
<item>
<Race>1</Race>
</item>
<item>
<Race>5</Race>
</item>
</Races>
<HospitalArrivalDate>20170305</HospitalArrivalDate>
<HospitalArrivalTime>073000</HospitalArrivalTime>
<HospitalProcedures>
<item>
<HospitalProcedureIcd10>0BH17EZ</HospitalProcedureIcd10>
<HospitalProcedureStartTime biu='1'></HospitalProcedureStartTime>
</item>
</HospitalProcedures>
</NtdsRecord>
)"));
  delete record;
  EXPECT_EQ(pool.Used(), 0);
}

}  // namespace
