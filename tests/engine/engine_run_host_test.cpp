// Validation runs through the exports of both engine libraries, loaded with dlopen as a vendor's
// product loads them, on the sample data directory: the end conditions of a file run, the
// queries on the current record, the version and edition attributes, the one-shot CSV log and its
// modes, the in-memory path, the aggregate controls, the record written as XML, the run's life
// cycle, and both libraries validating one file alternately in one process.
//
// Rule findings grow with the rule bodies; what is compared here is the run's own behaviour:
// end codes, record counts, the CSV shape, and the messages of the run itself (menu and list-size
// checks, read complaints), or whole message lists compared between two ways of getting them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ntds_schema.h"
#include "tests/engine/engine_library.h"
#include "tests/foundation/python_runner.h"
#include "tests/support/heap_in_use.h"
#include "tests/support/scratch_directory.h"

namespace {

using TEXTS = std::vector<std::string>;
using ROW = std::vector<std::string>;
using ROWS = std::vector<ROW>;

const std::string kSampleData = NTDS_SAMPLE_DATA_DIR;
constexpr const char* kInput = "input.xml";
constexpr const char* kLog = "log.csv";
constexpr uint16_t kAllTypes = 4;

constexpr const char* kMenuText = "Value is not a valid menu option";
constexpr const char* kListSizeText = "Too many items";

// --- NTDS XML documents --------------------------------------------------------------------------

// A record of the sample schema: its identity, an invalid Sex (one menu message) and more fields.
std::string Record(const std::string& patient, const std::string& more = "",
                   const std::string& facility = "F1") {
  return "<NtdsRecord>\n  <FacilityId>" + facility + "</FacilityId>\n  <PatientId>" + patient +
         "</PatientId>\n  <Sex>9</Sex>\n" + more + "</NtdsRecord>\n";
}

// A record of more than two 4,096-byte chunks: 150 procedure rows.
std::string BigRecord(const std::string& patient) {
  std::string procedures = "  <HospitalProcedures>\n";
  for (int row = 0; row < 150; ++row) {
    procedures += "    <item><HospitalProcedureIcd10>0BH17EZ</HospitalProcedureIcd10></item>\n";
  }
  return Record(patient, procedures + "  </HospitalProcedures>\n");
}

std::string Records(const std::string& body, const std::string& attributes = "") {
  return "<NtdsRecords" + attributes + ">\n" + body + "</NtdsRecords>\n";
}

const std::string kUnknownComplication =
    "  <HospitalComplications><item><HospitalComplication biu=\"2\"/></item>"
    "</HospitalComplications>\n";
// Refused while read (no letters): a complaint, 201 of RULEID.IDX.
const std::string kBadHomeState = "  <HomeState>12</HomeState>\n";
// Longer than the field's ten characters: a complaint, 8701 (8705 in the Canadian edition).
const std::string kLongDiagnosis =
    "  <DiagnosesIcd10><item><DiagnosisIcd10>S06.0X0AXXXXX</DiagnosisIcd10></item>"
    "</DiagnosesIcd10>\n";

const std::string kMenuSex = "1|1101|Sex|Value is not a valid menu option";
const std::string kBadHomeStateMessage = "1|201|HomeState|Invalid value (US only)";

// --- Reading the run through the exports ---------------------------------------------------------

// The messages of the run itself: menu and list-size checks and the mapped read complaints
// (whose texts are RULEID.IDX's "Invalid value" ones).
TEXTS RunMessages(const TEXTS& messages) {
  TEXTS kept;
  for (const std::string& message : messages) {
    const std::string text = message.substr(message.find('|', message.find('|') + 1) + 1);
    const std::string body = text.substr(text.find('|') + 1);
    if (body == kMenuText || body == kListSizeText || body.rfind("Invalid value", 0) == 0) {
      kept.push_back(message);
    }
  }
  return kept;
}

std::string FieldValue(const ENGINE_EXPORTS& api, const char* path) {
  char value[256] = "";
  EXPECT_EQ(api.GetNtdsFieldValue(path, value, sizeof value), 0) << path;
  return value;
}

// What one ValidateNextNtdsRecord left: its result, the record's patient and the run's messages.
struct STEP {
  int result;
  std::string patient;
  TEXTS messages;
  bool operator==(const STEP&) const = default;
};

std::ostream& operator<<(std::ostream& out, const STEP& step) {
  out << "{" << step.result << " '" << step.patient << "'";
  for (const std::string& message : step.messages) out << " [" << message << "]";
  return out << "}";
}

// A record read and validated: its read complaints come first, then its menu message.
STEP Read(const std::string& patient, const TEXTS& complaints = {}) {
  TEXTS messages = complaints;
  messages.push_back(kMenuSex);
  return {0, patient, messages};
}
const STEP kEnd = {-2, "", {}};

STEP Next(const ENGINE_EXPORTS& api) {
  const int result = api.ValidateNextNtdsRecord();
  return {result, FieldValue(api, "PatientId"), RunMessages(CurrentMessages(api))};
}

// Steps until a result other than 0, and one more.
std::vector<STEP> ReadAll(const ENGINE_EXPORTS& api) {
  std::vector<STEP> steps;
  do {
    steps.push_back(Next(api));
  } while (steps.back().result == 0 && steps.size() < 20);
  steps.push_back(Next(api));
  return steps;
}

// --- The CSV log ---------------------------------------------------------------------------------

// The log's rows as Python's csv module reads them, every field sent back in hexadecimal.
constexpr const char* kPythonCsvRows = R"(
import csv, sys
with open(sys.argv[1], newline='', encoding='latin-1') as f:
    for row in csv.reader(f):
        print(' '.join(field.encode('latin-1').hex() or '-' for field in row))
)";

std::string FromHex(const std::string& hex) {
  std::string text;
  if (hex == "-") return text;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    text.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return text;
}

// Tells the test to skip when no python3 is found.
bool ReadCsv(const std::string& path, ROWS& rows) {
  static const std::string python = FindPython3();
  if (python.empty()) return false;
  const ChildResult result = RunPython(python, kPythonCsvRows, {path});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  rows.clear();
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    ROW row;
    std::istringstream fields(line);
    for (std::string field; fields >> field;) row.push_back(FromHex(field));
    rows.push_back(row);
  }
  return true;
}

#define READ_CSV_OR_SKIP(path, rows) \
  if (!ReadCsv(path, rows)) GTEST_SKIP() << "python3 is not installed: the CSV check is skipped"

// The rows a one-shot log must hold for the current record, from the exports.
void AppendRecordRows(const ENGINE_EXPORTS& api, int recordNumber, ROWS& rows) {
  for (const std::string& message : CurrentMessages(api)) {
    std::vector<std::string> parts;
    size_t begin = 0;
    for (int part = 0; part < 3; ++part) {
      const size_t bar = message.find('|', begin);
      parts.push_back(message.substr(begin, bar - begin));
      begin = bar + 1;
    }
    parts.push_back(message.substr(begin));
    rows.push_back({FieldValue(api, "FacilityId"), FieldValue(api, "PatientId"),
                    std::to_string(recordNumber), parts[2], parts[0], parts[1], parts[3]});
  }
}

ROW AggregateRow(const char* tag, const char* type, const char* number, const char* text) {
  return {"9999999999", "9999999999", "99999", tag, type, number, text};
}

// --- The fixture ---------------------------------------------------------------------------------

// One engine library, initialised on the sample data with a temporary directory of its own, in a
// scratch directory made current.
class EngineRunTest : public ::testing::TestWithParam<const char*> {
 protected:
  EngineRunTest() : library_(GetParam()), api_(library_), temp_(scratch_.File("tmp")) {
    std::filesystem::create_directories(temp_);
    EXPECT_EQ(api_.InitializeKorvane(kSampleData.c_str(), temp_.c_str()), 0);
  }
  ~EngineRunTest() override { api_.StopValidatingNtdsFile(); }

  const ENGINE_EXPORTS& Api() const { return api_; }
  // The files in the run's temporary directory.
  TEXTS TempFiles() const {
    TEXTS files;
    for (const auto& entry : std::filesystem::directory_iterator(temp_)) {
      files.push_back(entry.path().filename().string());
    }
    return files;
  }
  // The records of the file read through the exports, as the rows the one-shot log must hold.
  ROWS RecordRowsThroughTheExports(const std::string& file) {
    ROWS rows;
    EXPECT_EQ(api_.StartValidatingNtdsFile(file.c_str(), kAllTypes), 0);
    for (int record = 1; api_.ValidateNextNtdsRecord() == 0; ++record) {
      AppendRecordRows(api_, record, rows);
    }
    api_.StopValidatingNtdsFile();
    return rows;
  }

  ScratchDirectory scratch_;
  ENGINE_LIBRARY library_;
  ENGINE_EXPORTS api_;
  std::string temp_;
};

// The end conditions of a file run: what the start answers, then each ValidateNextNtdsRecord
// until the end and once more. A failed start leaves no run and no temporary file.
TEST_P(EngineRunTest, EndConditionsOfAFileRun) {
  struct CASE {
    const char* name;
    std::string document;  // none: the file does not exist
    int start;
    std::vector<STEP> steps;
  };
  const std::string chunks = Records(Record("P1") + BigRecord("P2") + Record("P3"));
  ASSERT_GT(chunks.size(), 2u * 4096u);
  const CASE cases[] = {
      {"three records in one chunk",
       Records(Record("P1") + Record("P2") + Record("P3")),
       0,
       {Read("P1"), Read("P2"), Read("P3"), kEnd, kEnd}},
      {"a record split across chunks", chunks, 0, {Read("P1"), Read("P2"), Read("P3"), kEnd, kEnd}},
      {"no records", "<NtdsRecords NTDSVersion=\"2017\"/>", 0, {kEnd, kEnd}},
      // The syntax checker does not compare end-tag names: expat finds it, in the third record,
      // whose complaints are then reported unvalidated (no menu message).
      {"a mismatched end tag in the third record",
       Records(Record("P1") + Record("P2") +
               "<NtdsRecord><PatientId>P3</PatientId>" + kBadHomeState + "<Sex>9</Sexx>\n" +
               "</NtdsRecord>\n"),
       0,
       {Read("P1"), Read("P2"), {-1, "P3", {kBadHomeStateMessage}}, {-1, "", {}}}},
      {"records in lower case", "<ntdsrecords>" + Record("P1") + "</ntdsrecords>", -1, {}},
      {"another document element", "<Other>" + Record("P1") + "</Other>", -1, {}},
      {"a missing file", "", -1, {}},
      {"a syntax error", "<NtdsRecords>\n" + Record("P1"), -2, {}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(kInput);
    if (!c.document.empty()) ScratchDirectory::WriteFile(kInput, c.document);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Api().StartValidatingNtdsFile(kInput, kAllTypes), c.start);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, c.document.empty() ? "Error: Input file 'input.xml' does not exist.\n" : "");
    if (c.start == 0) {
      EXPECT_NE(Api().NtdsSchema(), nullptr);
      EXPECT_EQ(ReadAll(Api()), c.steps);
      EXPECT_FALSE(TempFiles().empty());
      Api().StopValidatingNtdsFile();
    }
    EXPECT_EQ(Api().NtdsSchema(), nullptr);
    EXPECT_EQ(Api().ValidateNextNtdsRecord(), -1);
    EXPECT_EQ(TempFiles(), TEXTS{});
  }
}

// The queries on the current record: counts by type, entries in and out of range, messages of a
// field, field values, and the caller's buffer sizes.
TEST_P(EngineRunTest, QueriesOnTheCurrentRecord) {
  ScratchDirectory::WriteFile(
      kInput, Records(Record("P1",
                             kBadHomeState +
                                 "  <Ethnicity>55</Ethnicity>\n"
                                 "  <Races><item><Race>1</Race></item><item><Race>5</Race>"
                                 "</item></Races>\n")));
  ASSERT_EQ(Api().StartValidatingNtdsFile(kInput, kAllTypes), 0);
  ASSERT_EQ(Api().ValidateNextNtdsRecord(), 0);
  const TEXTS messages = CurrentMessages(Api());
  EXPECT_EQ(RunMessages(messages),
            (TEXTS{kBadHomeStateMessage, "1|1001|Ethnicity|Value is not a valid menu option",
                   kMenuSex}));

  const uint32_t total = Api().NumNtdsMessages(0);
  EXPECT_EQ(total, messages.size());
  EXPECT_EQ(Api().NumNtdsMessages(1) + Api().NumNtdsMessages(2) + Api().NumNtdsMessages(3) +
                Api().NumNtdsMessages(4),
            total);
  EXPECT_EQ(Api().NumNtdsMessages(5), 0u);

  for (const uint32_t index : {0u, total + 1}) {
    uint32_t type = 9;
    uint32_t number = 9;
    char text[16] = "untouched";
    EXPECT_EQ(Api().GetNtdsMessageEntry(index, &type, 0, &number, text, sizeof text), -1);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(number, 0u);
    EXPECT_STREQ(text, "");
    char tag[16] = "untouched";
    EXPECT_EQ(Api().GetNtdsMessageEntryTagName(index, tag, sizeof tag), -1);
    EXPECT_STREQ(tag, "");
  }
  // At most size - 1 characters; a size of 0 receives nothing.
  uint32_t type = 0;
  uint32_t number = 0;
  char text[8] = "xxxxxxx";
  EXPECT_EQ(Api().GetNtdsMessageEntry(1, &type, 0, &number, text, 4), 0);
  EXPECT_STREQ(text, "Inv");
  EXPECT_EQ(Api().GetNtdsMessageEntry(1, &type, 0, &number, text, 0), 0);
  EXPECT_STREQ(text, "Inv");

  EXPECT_EQ(Api().ValidateNtdsFieldValue("Sex"), 1);
  EXPECT_EQ(Api().ValidateNtdsFieldValue("sex"), 0);
  EXPECT_EQ(Api().ValidateNtdsFieldValue("Races"), 0);

  EXPECT_EQ(FieldValue(Api(), "PatientId"), "P1");
  EXPECT_EQ(FieldValue(Api(), "Races[].Race"), "5");
  EXPECT_EQ(FieldValue(Api(), "HomeState"), "");
  char value[8] = "kept";
  EXPECT_EQ(Api().GetNtdsFieldValue("NoSuchField", value, sizeof value), -1);
  EXPECT_STREQ(value, "kept");
  EXPECT_EQ(Api().GetNtdsFieldValue("Races[].Race", value, 1), 0);
  EXPECT_STREQ(value, "");
}

// NTDSFVR.NTS takes the declared version with CR LF, whatever the attribute's case; a file without
// it leaves the file alone. The ICD-10 edition reaches the mapping of the read complaints.
TEST_P(EngineRunTest, VersionAndEditionAttributes) {
  struct CASE {
    const char* attributes;
    const char* versionFile;  // it held "OLD" before
    std::string diagnosisMessage;
  } cases[] = {
      {" NTDSVersion=\"2017\"", "2017\r\n", "1|8701|DiagnosesIcd10[].DiagnosisIcd10|Invalid value"},
      {" ntdsversion=\"2018\" Icd10=\"ICD10CA\"", "2018\r\n",
       "1|8705|DiagnosesIcd10[].DiagnosisIcd10|Invalid value (ICD-10-CA)"},
      {" Icd10=\"ICD10\"", "OLD\r\n", "1|8701|DiagnosesIcd10[].DiagnosisIcd10|Invalid value"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.attributes);
    ScratchDirectory::WriteFile("NTDSFVR.NTS", "OLD\r\n");
    ScratchDirectory::WriteFile(kInput, Records(Record("P1", kLongDiagnosis), c.attributes));
    ASSERT_EQ(Api().StartValidatingNtdsFile(kInput, kAllTypes), 0);
    EXPECT_EQ(ScratchDirectory::ReadFile("NTDSFVR.NTS"), c.versionFile);
    char version[16] = "";
    EXPECT_EQ(Api().NtdsFileVersion(version, sizeof version), 0);
    EXPECT_EQ(std::string(version) + "\r\n", c.versionFile);
    EXPECT_EQ(Next(Api()), Read("P1", {c.diagnosisMessage}));
    Api().StopValidatingNtdsFile();
  }
}

// A complaint is mapped with its own record's countries, also when they come after it in the
// file, and with those read so far when the record ends in an XML error.
TEST_P(EngineRunTest, ComplaintsTakeTheirRecordsCountries) {
  ScratchDirectory::WriteFile(
      kInput,
      Records(Record("P1", kBadHomeState + "  <HomeCountry>CA</HomeCountry>\n") +
              Record("P2", kBadHomeState) +
              "<NtdsRecord><HomeCountry>CA</HomeCountry>" + kBadHomeState + "</Bad>\n"));
  ASSERT_EQ(Api().StartValidatingNtdsFile(kInput, kAllTypes), 0);
  EXPECT_EQ(Next(Api()), Read("P1"));
  EXPECT_EQ(Next(Api()), Read("P2", {kBadHomeStateMessage}));
  EXPECT_EQ(Next(Api()), (STEP{-1, "", {}}));
}

// The one-shot log holds a row per message of every record, exactly what the exports report
// record by record, quoted where a text needs it, without a header, rows ended by CR LF.
TEST_P(EngineRunTest, OneShotLogRowsAndQuoting) {
  ScratchDirectory::WriteFile(
      kInput, Records(Record("P\"1", kBadHomeState, "F,1") + Record("P2", "", "F2")));
  const ROWS expected = RecordRowsThroughTheExports(kInput);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected.front(), (ROW{"F,1", "P\"1", "1", "HomeState", "1", "201",
                                   "Invalid value (US only)"}));
  EXPECT_EQ(expected.back()[2], "2");

  int16_t completed = 0;
  EXPECT_EQ(Api().ValidateNtdsFile(kInput, kLog, 0, &completed, kAllTypes), 2);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Api().NtdsSchema(), nullptr);
  EXPECT_EQ(TempFiles(), TEXTS{});
  const std::string log = ScratchDirectory::ReadFile(kLog);
  EXPECT_EQ(log.rfind("\"F,1\",\"P\"\"1\",1,HomeState,1,201,Invalid value (US only)\r\n", 0), 0u)
      << log;
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
  ROWS rows;
  READ_CSV_OR_SKIP(kLog, rows);
  EXPECT_EQ(rows, expected);
}

// Modes 0 to 3 and any other: which rows the log gets; the record count and the completion flag
// alike in every mode. The end-of-file aggregate checks run only in modes 2 and 3.
TEST_P(EngineRunTest, OneShotModes) {
  ScratchDirectory::WriteFile(
      kInput, Records(Record("P1") + Record("P2", kUnknownComplication, "F2") + Record("P3")));
  const ROWS records = RecordRowsThroughTheExports(kInput);
  const ROWS aggregates = {
      AggregateRow("FacilityId", "1", "9901", "The file holds records of more than one facility"),
      AggregateRow("HospitalComplications[].HospitalComplication", "3", "9908",
                   "More than 10% of the records report Hospital Events as Not Known/Not "
                   "Recorded")};
  ROWS both = records;
  both.insert(both.end(), aggregates.begin(), aggregates.end());
  struct CASE {
    uint16_t mode;
    ROWS rows;
  } cases[] = {{0, {}}, {1, records}, {2, aggregates}, {3, both}, {7, {}}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.mode);
    int16_t completed = 0;
    EXPECT_EQ(Api().ValidateNtdsFileWithModeOptions(kInput, kLog, 0, &completed, kAllTypes, c.mode),
              3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(TempFiles(), TEXTS{});
    ROWS rows;
    READ_CSV_OR_SKIP(kLog, rows);
    EXPECT_EQ(rows, c.rows);
  }
}

// A one-shot run that cannot start returns the start's status with no rows; one that ends in an
// XML error returns the records read before it and leaves the completion flag as it was.
TEST_P(EngineRunTest, OneShotRunsThatFailOrEndEarly) {
  struct CASE {
    const char* name;
    std::string document;
    int32_t result;
    int16_t completed;
    bool logExists;
  } cases[] = {
      {"a missing file", "", -1, -5, false},
      {"a syntax error", "<NtdsRecords>\n" + Record("P1"), -2, -5, true},
      {"no NtdsRecords element", "<Other/>", -1, -5, true},
      {"an XML error in the second record",
       Records(Record("P1") + "<NtdsRecord><Sex>1</Age></NtdsRecord>\n"), 1, -5, true},
      {"no records", "<NtdsRecords/>", 0, 1, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(kInput);
    std::filesystem::remove(kLog);
    if (!c.document.empty()) ScratchDirectory::WriteFile(kInput, c.document);
    int16_t completed = -5;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Api().ValidateNtdsFile(kInput, kLog, 0, &completed, kAllTypes), c.result);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(completed, c.completed);
    EXPECT_EQ(ScratchDirectory::Exists(kLog), c.logExists);
    EXPECT_EQ(TempFiles(), TEXTS{});
    if (c.result == -2) {
      // The syntax checker's messages, not rows.
      EXPECT_NE(ScratchDirectory::ReadFile(kLog).find("Error parsing file"), std::string::npos);
    } else if (c.result == 1) {
      ROWS rows;
      READ_CSV_OR_SKIP(kLog, rows);
      ASSERT_FALSE(rows.empty());
      for (const ROW& row : rows) EXPECT_EQ(row[2], "1");
    } else if (c.logExists) {
      EXPECT_EQ(ScratchDirectory::ReadFile(kLog), "");
    }
  }
}

// A record filled through NtdsSchema and validated twice gives the same messages twice: the
// run's own record is validated as it stands, not blanked first.
TEST_P(EngineRunTest, InMemoryRecordValidatedTwice) {
  ASSERT_EQ(Api().StartMdmNtdsValidating(kAllTypes), 0);
  MEM_DM_SCHEMA* record = Api().NtdsSchema();
  ASSERT_NE(record, nullptr);
  SCHEMA* schema = NtdsSchemaInterface(record);
  const std::pair<const char*, const char*> values[] = {
      {"PatientId", "M1"}, {"Sex", "9"}, {"Ethnicity", "1"}};
  for (const auto& [path, value] : values) {
    EXPECT_EQ(schema->SetFieldText(schema->GetFieldIndexByName(path), value), 0) << path;
  }
  std::vector<TEXTS> runs;
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(Api().ValidateMdmNtdsRecord(record), 0);
    runs.push_back(CurrentMessages(Api()));
    EXPECT_EQ(RunMessages(runs.back()), TEXTS{kMenuSex});
    EXPECT_EQ(FieldValue(Api(), "PatientId"), "M1");
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_EQ(Api().ValidateMdmNtdsRecord(nullptr), -1);
  // An in-memory run reads no file.
  EXPECT_EQ(Api().ValidateNextNtdsRecord(), -1);
  Api().StopMdmNtdsValidating();
  EXPECT_EQ(Api().NtdsSchema(), nullptr);
  EXPECT_EQ(Api().ValidateMdmNtdsRecord(record), -1);
  EXPECT_EQ(TempFiles(), TEXTS{});
}

// Per-record aggregate messages while the checks are on, emptied by ClearNtdsAggregateData and
// frozen by StopNtdsAggregateComputing; the end-of-file ones never arise in a run of the exports.
TEST_P(EngineRunTest, AggregateControls) {
  ScratchDirectory::WriteFile(
      kInput, Records(Record("P1", kUnknownComplication) + Record("P2", "", "F2") +
                      Record("P3", "", "F3") + Record("P4", "", "F4") + Record("P5", "", "F5")));
  ASSERT_EQ(Api().StartValidatingNtdsFile(kInput, kAllTypes), 0);
  std::vector<uint32_t> counts;
  const auto next = [&] {
    EXPECT_EQ(Api().ValidateNextNtdsRecord(), 0);
    counts.push_back(Api().NumNtdsAggregateMessages(0));
  };
  next();  // off: nothing
  Api().StartNtdsAggregateComputing(0);
  next();  // the first facility
  next();  // another one: 9901
  uint32_t type = 0;
  uint32_t number = 0;
  char text[512] = "";
  EXPECT_EQ(Api().GetNtdsAggregateMessageEntry(1, &type, 0, &number, text, sizeof text), 0);
  EXPECT_EQ(std::to_string(type) + "|" + std::to_string(number) + "|" + text,
            "1|9901|The file holds records of more than one facility");
  EXPECT_EQ(Api().GetNtdsAggregateMessageEntry(2, &type, 0, &number, text, sizeof text), -1);
  EXPECT_EQ(type, 0u);
  Api().ClearNtdsAggregateData();
  counts.push_back(Api().NumNtdsAggregateMessages(0));
  Api().StopNtdsAggregateComputing();
  next();  // off again
  Api().StartNtdsAggregateComputing(0);
  next();  // afresh: the first facility again
  EXPECT_EQ(counts, (std::vector<uint32_t>{0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(Api().ValidateNextNtdsRecord(), -2);
  EXPECT_EQ(Api().NumNtdsAggregateMessages(0), 0u);
}

// The record written as XML reads back as the same record: the same field values and the same
// messages, every rule's included.
TEST_P(EngineRunTest, RecordWrittenAsXmlReadsBack) {
  const char* const paths[] = {"FacilityId",         "PatientId",           "Sex",
                               "Age",                "HospitalArrivalDate", "HospitalArrivalTime",
                               "Ethnicity",          "Races[].Race",        "HomeState"};
  ScratchDirectory::WriteFile(
      kInput, Records(Record("P&amp;1",
                             "  <Age>42</Age>\n"
                             "  <HospitalArrivalDate>20170305</HospitalArrivalDate>\n"
                             "  <HospitalArrivalTime>07:30</HospitalArrivalTime>\n"
                             "  <Ethnicity biu=\"2\"/>\n"
                             "  <Races><item><Race>1</Race></item><item><Race>5</Race></item>"
                             "</Races>\n",
                             "F&lt;1&gt;")));
  std::vector<std::pair<TEXTS, TEXTS>> reads;
  for (const char* file : {kInput, "again.xml"}) {
    SCOPED_TRACE(file);
    ASSERT_EQ(Api().StartValidatingNtdsFile(file, kAllTypes), 0);
    ASSERT_EQ(Api().ValidateNextNtdsRecord(), 0);
    TEXTS values;
    for (const char* path : paths) values.push_back(FieldValue(Api(), path));
    reads.emplace_back(values, CurrentMessages(Api()));
    // Written twice: the second replaces the first.
    Api().GetNtdsSchemaXml("record.xml");
    Api().GetNtdsSchemaXml("record.xml");
    Api().StopValidatingNtdsFile();
    ScratchDirectory::WriteFile("again.xml",
                                Records(ScratchDirectory::ReadFile("record.xml")));
  }
  EXPECT_EQ(reads[0].first[0], "F<1>");
  EXPECT_EQ(reads[0].first[1], "P&1");
  EXPECT_EQ(reads[1], reads[0]);
  const std::string xml = ScratchDirectory::ReadFile("record.xml");
  EXPECT_EQ(xml.rfind("<NtdsRecord>\r\n<FacilityId>F&lt;1&gt;</FacilityId>\r\n", 0), 0u) << xml;
  EXPECT_NE(xml.find("<HospitalArrivalDate>2017-03-05</HospitalArrivalDate>\r\n"),
            std::string::npos);
  EXPECT_NE(xml.find("<HospitalArrivalTime>07:30:00</HospitalArrivalTime>\r\n"),
            std::string::npos);
  EXPECT_NE(xml.find("<Ethnicity biu='2'></Ethnicity>\r\n"), std::string::npos);
  EXPECT_EQ(xml.find("HomeState"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Libraries, EngineRunTest,
                         ::testing::Values(NTDS_VELMORA_LIBRARY, NTDS_TINSARK_LIBRARY),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(std::strstr(info.param, "velmora") != nullptr
                                                  ? "velmora"
                                                  : "tinsark");
                         });

// The run's life cycle on the probe builds, which show the session pool: a start while a run is
// open stops that run first; a failed start leaves no run, no temporary file and an empty pool;
// every stop gives the whole pool back.
TEST(EngineRunLifecycleTest, StartsStopsAndFailedStarts) {
  for (const char* path : {NTDS_VELMORA_PROBE, NTDS_TINSARK_PROBE}) {
    SCOPED_TRACE(path);
    ScratchDirectory scratch;
    const std::string temp = scratch.File("tmp");
    std::filesystem::create_directories(temp);
    ENGINE_LIBRARY library(path);
    ENGINE_EXPORTS api(library);
    ASSERT_EQ(api.InitializeKorvane(kSampleData.c_str(), temp.c_str()), 0);
    const auto tempFiles = [&] {
      return std::distance(std::filesystem::directory_iterator(temp),
                           std::filesystem::directory_iterator());
    };
    ScratchDirectory::WriteFile("first.xml", Records(Record("A1") + Record("A2")));
    ScratchDirectory::WriteFile("second.xml", Records(Record("B1")));
    ScratchDirectory::WriteFile("plain.xml", "<Other/>");

    ASSERT_EQ(api.StartValidatingNtdsFile("first.xml", kAllTypes), 0);
    const int32_t oneRun = library.SessionPoolUsed();
    const auto filesOfOneRun = tempFiles();
    ASSERT_EQ(api.ValidateNextNtdsRecord(), 0);
    ASSERT_EQ(api.StartValidatingNtdsFile("second.xml", kAllTypes), 0);
    EXPECT_EQ(library.SessionPoolUsed(), oneRun);
    EXPECT_EQ(tempFiles(), filesOfOneRun);
    EXPECT_EQ(Next(api), Read("B1"));
    ASSERT_EQ(api.StartMdmNtdsValidating(kAllTypes), 0);
    EXPECT_EQ(api.ValidateNextNtdsRecord(), -1);
    EXPECT_NE(api.NtdsSchema(), nullptr);

    for (const char* file : {"missing.xml", "plain.xml"}) {
      testing::internal::CaptureStdout();
      EXPECT_EQ(api.StartValidatingNtdsFile(file, kAllTypes), -1) << file;
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(api.NtdsSchema(), nullptr);
      EXPECT_EQ(api.ValidateNextNtdsRecord(), -1);
      EXPECT_EQ(library.SessionPoolUsed(), 0);
      EXPECT_EQ(tempFiles(), 0);
      ASSERT_EQ(api.StartValidatingNtdsFile("first.xml", kAllTypes), 0);
    }
    int16_t completed = 0;
    EXPECT_EQ(api.ValidateNtdsFile("first.xml", "log.csv", 0, &completed, kAllTypes), 2);
    EXPECT_EQ(api.NtdsSchema(), nullptr);
    EXPECT_EQ(library.SessionPoolUsed(), 0);
    ASSERT_EQ(api.StartValidatingNtdsFile("first.xml", kAllTypes), 0);
    api.StopMdmNtdsValidating();
    EXPECT_EQ(library.SessionPoolUsed(), 0);
    EXPECT_EQ(tempFiles(), 0);
    api.StopValidatingNtdsFile();
  }
}

// Runs left open when the library is unloaded, as a vendor's product may leave them at its exit:
// the unload drops the session pool whole, no destructor of the run runs, and what the run's
// objects hold on the heap (the record's pool, the parser, the rule tables, the aggregate index,
// the per-run caches) must go with it. LeakSanitizer judges the process after each unload.
TEST(EngineRunUnloadTest, RunsLeftOpenLeaveNothingBehind) {
  struct CASE {
    const char* name;
    std::function<void(const ENGINE_EXPORTS&)> leaveOpen;
  };
  const CASE cases[] = {
      {"a file run just started",
       [](const ENGINE_EXPORTS& api) {
         EXPECT_EQ(api.StartValidatingNtdsFile(kInput, kAllTypes), 0);
       }},
      {"a file run inside its records, aggregates computing",
       [](const ENGINE_EXPORTS& api) {
         EXPECT_EQ(api.StartValidatingNtdsFile(kInput, kAllTypes), 0);
         EXPECT_EQ(Next(api), Read("P1", {kBadHomeStateMessage}));
         api.StartNtdsAggregateComputing(0);
         EXPECT_EQ(Next(api), Read("P2"));
       }},
      {"an in-memory run after a record",
       [](const ENGINE_EXPORTS& api) {
         ASSERT_EQ(api.StartMdmNtdsValidating(kAllTypes), 0);
         api.StartNtdsAggregateComputing(0);
         EXPECT_EQ(api.ValidateMdmNtdsRecord(api.NtdsSchema()), 0);
       }},
  };
  for (const char* path : {NTDS_VELMORA_LIBRARY, NTDS_TINSARK_LIBRARY}) {
    for (const CASE& c : cases) {
      SCOPED_TRACE(std::string(path) + ": " + c.name);
      ScratchDirectory scratch;
      const std::string temp = scratch.File("tmp");
      std::filesystem::create_directories(temp);
      ScratchDirectory::WriteFile(
          kInput, Records(Record("P1", kBadHomeState) + BigRecord("P2") + Record("P3")));
      ENGINE_LIBRARY library(path);
      {
        ENGINE_EXPORTS api(library);
        ASSERT_EQ(api.InitializeKorvane(kSampleData.c_str(), temp.c_str()), 0);
        c.leaveOpen(api);
      }
      library.Unload();
      EXPECT_FALSE(library.Loaded());
      EXPECT_FALSE(LeaksFound().value_or(false));
    }
  }
}

// Both libraries in one process validate the same file, alternately record by record and then
// one-shot: each keeps its own run, and both read the same records.
TEST(EngineRunBothLibrariesTest, SameFileAlternately) {
  ScratchDirectory scratch;
  ENGINE_LIBRARY velmora(NTDS_VELMORA_LIBRARY);
  ENGINE_LIBRARY tinsark(NTDS_TINSARK_LIBRARY);
  ENGINE_EXPORTS engines[] = {ENGINE_EXPORTS(velmora), ENGINE_EXPORTS(tinsark)};
  const std::string temps[] = {scratch.File("velmora"), scratch.File("tinsark")};
  for (int i = 0; i < 2; ++i) {
    std::filesystem::create_directories(temps[i]);
    ASSERT_EQ(engines[i].InitializeKorvane(kSampleData.c_str(), temps[i].c_str()), 0);
  }
  ScratchDirectory::WriteFile(
      kInput, Records(Record("P1", kBadHomeState) + BigRecord("P2") + Record("P3", kLongDiagnosis),
                      " NTDSVersion=\"2017\""));
  for (ENGINE_EXPORTS& api : engines) ASSERT_EQ(api.StartValidatingNtdsFile(kInput, kAllTypes), 0);
  std::vector<STEP> steps[2];
  for (int record = 0; record < 5; ++record) {
    for (int i = 0; i < 2; ++i) steps[i].push_back(Next(engines[i]));
  }
  const std::vector<STEP> expected = {
      Read("P1", {kBadHomeStateMessage}), Read("P2"),
      Read("P3", {"1|8701|DiagnosesIcd10[].DiagnosisIcd10|Invalid value"}), kEnd, kEnd};
  EXPECT_EQ(steps[0], expected);
  EXPECT_EQ(steps[1], expected);
  for (ENGINE_EXPORTS& api : engines) api.StopValidatingNtdsFile();

  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 2; ++i) {
      int16_t completed = 0;
      const std::string log = "log" + std::to_string(i) + ".csv";
      EXPECT_EQ(engines[i].ValidateNtdsFile(kInput, log.c_str(), 0, &completed, kAllTypes), 3);
      EXPECT_EQ(completed, 1);
      EXPECT_EQ(ScratchDirectory::ReadFile(log).rfind("F1,P1,1,HomeState,1,201,", 0), 0u);
    }
  }
}

}  // namespace
