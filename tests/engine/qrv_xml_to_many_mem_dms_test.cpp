/*
 * Feeds small XML documents to a record reader and checks what its NextRecord calls leave behind.
 * ReadAll writes a document to a file, opens a reader on it and collects one STEP per call, and
 * the tests compare those steps with expected ones. The fixture owns two message handlers, one for
 * the reader's own lines and one for the populater's complaints. They outlive the cases of a test,
 * so where messages are checked they are taken before the next case starts. A reader works on the
 * processor of its SAMPLE_RUN, so it is made after the run and released before it.
 */
#include "engine/qrv_xml_to_many_mem_dms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_frame.h"
#include "tests/engine/sample_run_fixture.h"
#include "tests/support/scratch_directory.h"

namespace {

using TEXTS = std::vector<std::string>;

constexpr const char* kInput = "INPUT.XML";
constexpr int32_t kHandlerPoolSize = 2048;

// A record of the sample schema: its patient, an invalid Sex (one menu message) unless valid,
// two Races rows and an Unknown Ethnicity.
std::string Record(const std::string& patient, const std::string& sex = "9") {
  return "<NtdsRecord>\n"
         "  <PatientId>" +
         patient +
         "</PatientId>\n"
         "  <Sex>" +
         sex +
         "</Sex>\n"
         "  <HospitalArrivalDate>20170305</HospitalArrivalDate>\n"
         "  <Races><item><Race>1</Race></item><item><Race>5</Race></item></Races>\n"
         "  <Ethnicity biu=\"2\"/>\n"
         "</NtdsRecord>\n";
}

// A record of more than two chunks: 120 procedure rows.
std::string BigRecord(const std::string& patient) {
  // One item is 69 characters, so 120 of them add 8280, all on one line. The block takes three
  // lines in the document, which makes this record 10 lines long against the 7 of Record; the
  // expected line numbers count on that.
  std::string procedures = "  <HospitalProcedures>\n";
  for (int row = 0; row < 120; ++row) {
    procedures += "<item><HospitalProcedureIcd10>0BH17EZ</HospitalProcedureIcd10></item>";
  }
  procedures += "\n  </HospitalProcedures>\n";
  std::string record = Record(patient);
  // The search text includes the two spaces of indentation, so the block goes in at the start of
  // the Ethnicity line and leaves that line whole. With no match, insert would throw.
  return record.insert(record.find("  <Ethnicity"), procedures);
}

std::string Records(const std::string& body, const std::string& attributes = "") {
  // The attributes follow the element name directly, so a non-empty value must begin with a space.
  return "<NtdsRecords" + attributes + ">\n" + body + "</NtdsRecords>\n";
}

// What one NextRecord left: its result, the record's patient and its messages.
struct STEP {
  int result;
  std::string patient;
  TEXTS messages;
  bool operator==(const STEP&) const = default;
};

// GoogleTest picks this operator up when a comparison fails, so a mismatch prints as result,
// patient and messages rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const STEP& step) {
  out << step.result << " " << step.patient;
  for (const std::string& message : step.messages) out << " [" << message << "]";
  return out;
}

// The step expected for a record with the default Sex of 9. A record given a valid Sex leaves no
// message and needs its own STEP.
STEP Read(const std::string& patient) {
  return {0, patient, {"1|1101|Sex|Value is not a valid menu option"}};
}
// Stands for an XML error as well as for the end of the records: both answer -1. The patient is
// empty because such a call validates nothing, so Next does not read the field.
const STEP kEnd = {-1, "", {}};

class XmlRecordReaderTest : public ENGINE_SAMPLE_TEST {
 protected:
  XmlRecordReaderTest() : handlerPool_(kHandlerPoolSize) {
    complaints_ = new (&handlerPool_) CAPTURED_MESSAGES;
    lines_ = new (&handlerPool_) CAPTURED_MESSAGES;
  }
  ~XmlRecordReaderTest() override {
    // Reverse order of creation: deleting an object in a pool also gives back what was made after
    // it, so deleting complaints_ first would take lines_ with it.
    delete lines_;
    delete complaints_;
  }

  // A reader made as a run makes it, after the record processor.
  QRV_XML_TO_MANY_MEM_DMS* MakeReader(SAMPLE_RUN& run) {
    auto* reader = new (SessionPool) QRV_XML_TO_MANY_MEM_DMS(run.Processor(), complaints_, lines_);
    reader->Populater()->SetKeepBlanks(1);
    return reader;
  }

  static void Release(QRV_XML_TO_MANY_MEM_DMS* reader) {
    reader->Close();
    delete reader;
  }

  // NextRecord after the resets of a run, with what it left; an unvalidated or ended read shows
  // no patient.
  static STEP Next(SAMPLE_RUN& run, QRV_XML_TO_MANY_MEM_DMS* reader) {
    // Clears what the previous record left, so the messages collected below belong to this call
    // alone.
    run.BeginRecord();
    const int32_t validated = reader->RecordCount();
    // Braced initialisers are evaluated from left to right, so NextRecord has run before
    // ProcessorMessages is asked. Swapping the members of STEP, or using a call with parentheses,
    // would lose that order.
    STEP step{reader->NextRecord(), "", run.ProcessorMessages()};
    // The count rises when this call validated a record. A result of 0 or -1 alone would not tell
    // whether the patient field belongs to it.
    if (reader->RecordCount() != validated) {
      const STANDARD_READ_BUFFER patient = run.Field("PatientId")->GetTextBuffer();
      step.patient = patient.Text();
    }
    return step;
  }

  // Opens the document and reads until a result other than 0, and once more.
  std::vector<STEP> ReadAll(SAMPLE_RUN& run, const std::string& document, int* opened = nullptr,
                            QRV_XML_TO_MANY_MEM_DMS** kept = nullptr) {
    ScratchDirectory::WriteFile(kInput, document);
    QRV_XML_TO_MANY_MEM_DMS* reader = MakeReader(run);
    const int16_t open = reader->Open(kInput);
    if (opened != nullptr) *opened = open;
    std::vector<STEP> steps;
    // A document may open well and still hold no records element; then no call is made and the
    // steps stay empty.
    if (open == 0 && reader->InRecords() != 0) {
      do {
        steps.push_back(Next(run, reader));
      } while (steps.back().result == 0 && steps.size() < 10);
      steps.push_back(Next(run, reader));
    }
    // A caller that passes kept owns the reader from here and must call Release before its run
    // goes out of scope.
    if (kept != nullptr) {
      *kept = reader;
    } else {
      Release(reader);
    }
    return steps;
  }

  POOL handlerPool_;
  CAPTURED_MESSAGES* complaints_;
  CAPTURED_MESSAGES* lines_;
};

// Serves as a printf format, so it may hold no percent sign beyond the one for the line number.
// The reader writes this line at the ordinary end of the records too, with the line of their end
// tag.
const std::string kAborted = "E:Error parsing XML(line %d): [35] parsing aborted\n";

std::string Aborted(int line) {
  // The fixed text is 49 characters and an int prints as 11 at most, so 80 bytes hold the line and
  // its terminator.
  char text[80];
  std::snprintf(text, sizeof text, kAborted.c_str(), line);
  return text;
}

// Each record is validated in the call that reads its end tag, and only it; the end of the
// records and an XML error answer -1 then and at every later call.
TEST_F(XmlRecordReaderTest, RecordsOneCallEach) {
  struct CASE {
    const char* name;
    std::string document;
    std::vector<STEP> steps;
    // What RecordsEnded answers: 1 once the records element has closed, 0 when an XML error
    // stopped the reading first. NextRecord gives -1 in both cases, so this is what tells them
    // apart.
    int16_t ended;
    TEXTS lines;
  };
  const CASE cases[] = {
      {"no records", Records(""), {kEnd, kEnd}, 1, {Aborted(2)}},
      {"an empty records element", "<NtdsRecords/>", {kEnd, kEnd}, 1, {Aborted(1)}},
      {"two records in one chunk",
       Records(Record("P1") + Record("P2")),
       {Read("P1"), Read("P2"), kEnd, kEnd},
       1,
       {Aborted(16)}},
      {"a mismatched end tag in the third record",
       Records(Record("P1") + Record("P2") +
               "<NtdsRecord><PatientId>P3</PatientID></NtdsRecord>\n"),
       {Read("P1"), Read("P2"), kEnd, kEnd},
       0,
       {"E:Error parsing XML(line 16): [7] mismatched tag\n"}},
      {"a record over several chunks",
       Records(Record("P1") + BigRecord("P2") + Record("P3")),
       {Read("P1"), Read("P2"), Read("P3"), kEnd, kEnd},
       1,
       {Aborted(26)}},
      {"records of any name, and an empty one",
       Records("<Patient><PatientId>A</PatientId></Patient><Rec/>"),
       {{0, "A", {}}, {0, "", {}}, kEnd, kEnd},
       1,
       {Aborted(2)}},
      {"a declared encoding is not applied",
       "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + Records(Record("P1")),
       {Read("P1"), kEnd, kEnd},
       1,
       {Aborted(10)}},
      {"records inside another element, after one that is none",
       "<Submission><Header><Sent>today</Sent></Header>" + Records(Record("P1")) + "</Submission>",
       {Read("P1"), kEnd, kEnd},
       1,
       {Aborted(9)}},
  };
  for (const CASE& c : cases) {
    SAMPLE_RUN run;
    QRV_XML_TO_MANY_MEM_DMS* reader = nullptr;
    // A value that no case expects, so an Open result that was not passed back shows up.
    int opened = -9;
    std::vector<STEP> steps = ReadAll(run, c.document, &opened, &reader);
    // The empty record shows no patient: it was validated blank.
    EXPECT_EQ(opened, 0) << c.name;
    EXPECT_EQ(steps, c.steps) << c.name;
    EXPECT_EQ(reader->RecordsEnded(), c.ended) << c.name;
    EXPECT_EQ(lines_->Take(), c.lines) << c.name;
    EXPECT_EQ(complaints_->Take(), TEXTS{}) << c.name;
    Release(reader);
  }
}

// Open answers 0 for a well-formed document whose records element is absent or spelt in another
// case, and writes no line. It answers -1 when the XML breaks before the records begin. InRecords
// is 0 either way, and NextRecord must then refuse without counting a record.
TEST_F(XmlRecordReaderTest, DocumentsWithoutRecords) {
  struct CASE {
    const char* name;
    std::string document;
    int16_t opened;
    TEXTS lines;
  } cases[] = {
      {"records element in lower case", "<ntdsrecords>" + Record("P1") + "</ntdsrecords>", 0, {}},
      {"another document element", "<Other>" + Record("P1") + "</Other>", 0, {}},
      {"not well-formed before the records",
       "<Other><Header></Other><NtdsRecords/>",
       -1,
       {"E:Error parsing XML(line 1): [7] mismatched tag\n"}},
      {"an empty file", "", -1, {"E:Error parsing XML(line 1): [3] no element found\n"}},
  };
  for (const CASE& c : cases) {
    SAMPLE_RUN run;
    QRV_XML_TO_MANY_MEM_DMS* reader = nullptr;
    int opened = -9;
    EXPECT_EQ(ReadAll(run, c.document, &opened, &reader), std::vector<STEP>{}) << c.name;
    EXPECT_EQ(opened, c.opened) << c.name;
    EXPECT_EQ(reader->InRecords(), 0) << c.name;
    // Nothing was read as a record.
    run.BeginRecord();
    EXPECT_EQ(reader->NextRecord(), -1) << c.name;
    EXPECT_EQ(reader->RecordCount(), 0) << c.name;
    EXPECT_EQ(lines_->Take(), c.lines) << c.name;
    EXPECT_EQ(complaints_->Take(), TEXTS{}) << c.name;
    Release(reader);
  }
}

// The chunk boundary falls at every byte of the second record, its tags, attribute and texts.
TEST_F(XmlRecordReaderTest, RecordSplitAtEveryOffsetOfAChunkBoundary) {
  // The first 14 characters are the opening records tag and its line feed; the closing tag comes
  // with the tail.
  const std::string head = Records("").substr(0, 14) + Record("P1");
  const std::string second = Record("P2");
  const std::string tail = Record("P3") + "</NtdsRecords>\n";
  SAMPLE_RUN run;
  for (size_t before = 0; before <= second.size(); ++before) {
    // Spaces push the second record to offset kChunkSize - before. With before at 5, its first 5
    // bytes end the first chunk and the rest opens the next. The head and before together must not
    // exceed the chunk size, since the unsigned subtraction would wrap.
    const size_t padding = QRV_XML_TO_MANY_MEM_DMS::kChunkSize - head.size() - before;
    const std::string document = head + std::string(padding, ' ') + second + tail;
    // Twelve characters are the record's whole start tag; finding them here proves that the split
    // falls where the loop says.
    ASSERT_EQ(document.substr(QRV_XML_TO_MANY_MEM_DMS::kChunkSize - before, 12),
              second.substr(0, 12));
    ScratchDirectory::WriteFile(kInput, document);
    QRV_XML_TO_MANY_MEM_DMS* reader = MakeReader(run);
    ASSERT_EQ(reader->Open(kInput), 0);
    EXPECT_EQ(Next(run, reader), Read("P1"));
    ASSERT_EQ(Next(run, reader), Read("P2")) << "split " << before << " bytes into the record";
    // Read whole: its date, its list rows and its Unknown field too.
    const STANDARD_READ_BUFFER arrival = run.Field("HospitalArrivalDate")->GetTextBuffer();
    // These checks stand before the next call because the fields hold the last record read.
    EXPECT_STREQ(arrival.Text(), "20170305");
    EXPECT_EQ(static_cast<SCHEMA_REPEATING_FIELD*>(run.Field("Races"))->Count(), 2);
    EXPECT_EQ(run.Field("Ethnicity")->IsUnknown(), 1);
    EXPECT_EQ(Next(run, reader), Read("P3"));
    EXPECT_EQ(Next(run, reader), kEnd);
    EXPECT_EQ(reader->RecordsEnded(), 1);
    EXPECT_EQ(complaints_->Take(), TEXTS{});
    // Taken just to empty the handler; the text of the closing line is checked in
    // RecordsOneCallEach.
    lines_->Take();
    Release(reader);
  }
}

// The reader's own lines go to its line handler, the populater's complaints to the complaint
// handler.
TEST_F(XmlRecordReaderTest, ReaderLinesAndComplaints) {
  SAMPLE_RUN run;
  const std::string document = Records(
      "<NtdsRecord>\n"
      "<PatientId colour=\"red;blue\">P1</PatientId>\n"
      "<Bogus><Inner/></Bogus>\n"
      "<Sex biu=\"7\">1</Sex>\n"
      "</NtdsRecord>\n");
  EXPECT_EQ(ReadAll(run, document), (std::vector<STEP>{{0, "P1", {}}, kEnd, kEnd}));
  EXPECT_EQ(lines_->Take(),
            (TEXTS{"W:Warning (line 3): Unknown attribute/value (colour=red;blue) - ignored\n",
                   "E:Error (line 4): Error starting field Bogus\n",
                   "W:Warning (line 5): Unknown attribute/value (biu=7) - ignored\n", Aborted(7)}));
  const TEXTS complaints = complaints_->Take();
  // An ASSERT, since the indexing below needs the elements to exist.
  ASSERT_EQ(complaints.size(), 3u);
  EXPECT_EQ(complaints[0], "E:PatientId;Unknown attribute (colour=red;blue)");
  EXPECT_EQ(complaints[1], "E:Bogus;Unknown tag name (Bogus)");
}

// NTDSFVR.NTS takes the declared version with CR LF; the edition is the ICD-10 value's sixth and
// seventh characters.
TEST_F(XmlRecordReaderTest, VersionAndEditionAttributes) {
  struct CASE {
    const char* attributes;
    const char* version;  // the file afterwards; it held "OLD" before
    const char* edition;
  } cases[] = {
      {" NTDSVersion=\"2017\"", "2017\r\n", ""},
      {" ntdsversion=\"2018\" Icd10=\"ICD10CA\"", "2018\r\n", "CA"},
      {" NTDSVERSIONS=\"v 7\" ICD10Edition=\"abcdeUSx\"", "v 7\r\n", "US"},
      {" Icd10=\"ICD10\"", "OLD\r\n", ""},
      {" icd10=\"xxxxxZ\" Icd10b=\"xxxxxCA\" Other=\"1\"", "OLD\r\n", "CA"},
      {" NTDSVersi=\"1\"", "OLD\r\n", ""},
  };
  for (const CASE& c : cases) {
    ScratchDirectory::WriteFile(kVersionFileName, "OLD\r\n");
    SAMPLE_RUN run;
    // A mark that no case expects: it shows that reading resets the edition even when the document
    // names none.
    run.Processor()->SetCodingEdition("??");
    EXPECT_EQ(ReadAll(run, Records(Record("P1", "1"), c.attributes)).size(), 3u) << c.attributes;
    EXPECT_EQ(ScratchDirectory::ReadFile(kVersionFileName), c.version) << c.attributes;
    EXPECT_STREQ(run.Processor()->CodingEdition(), c.edition) << c.attributes;
  }
}

}  // namespace
