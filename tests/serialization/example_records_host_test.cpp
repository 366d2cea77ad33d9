// The sample records of examples/ saved and loaded through the record's save and load commands, as
// a host reaches them: libvelmora.so loaded with dlopen, each record read by the run exports, the
// commands run through the record NtdsSchema hands out. The record before and after is compared
// field by field as the engine writes it (GetNtdsSchemaXml, one line per field), and by the
// messages that validating it in memory raises.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ntds_schema.h"
#include "tests/engine/engine_library.h"
#include "tests/foundation/python_runner.h"
#include "tests/support/scratch_directory.h"

namespace {

using TEXTS = std::vector<std::string>;

const std::string kSampleData = NTDS_BINARY_DIR "/data/ntds";
const std::string kExamples = NTDS_EXAMPLES_DIR;
constexpr uint16_t kRoot = 0xFFFF;
constexpr uint16_t kAllTypes = 4;

// The example files whose every record is saved and loaded, and their record counts.
const struct {
  const char* file;
  int records;
} kExampleFiles[] = {{"clean.xml", 2}, {"typical.xml", 4}};

TEXTS Lines(const std::string& text) {
  TEXTS lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The velmora engine on the sample data, stepped to one record of an example file.
class ExampleRecordTest : public ::testing::Test {
 protected:
  ExampleRecordTest() : library_(NTDS_VELMORA_LIBRARY), api_(library_) {
    std::filesystem::create_directory("tmp");
    EXPECT_EQ(api_.InitializeKorvane(kSampleData.c_str(), "tmp"), 0);
  }
  ~ExampleRecordTest() override {
    api_.StopValidatingNtdsFile();
    api_.ShutdownKorvane();
  }

  void ReadRecord(const char* file, int record) {
    ASSERT_EQ(api_.StartValidatingNtdsFile((kExamples + "/" + file).c_str(), kAllTypes), 0);
    for (int read = 0; read < record; ++read) ASSERT_EQ(api_.ValidateNextNtdsRecord(), 0);
    ASSERT_NE(api_.NtdsSchema(), nullptr);
  }

  int16_t Run(const std::string& method) {
    return NtdsSchemaInterface(api_.NtdsSchema())->ExecuteMethod(kRoot, method.c_str());
  }
  // Runs the methods in order; each must succeed.
  void RunAll(const TEXTS& methods) {
    for (const std::string& method : methods) ASSERT_EQ(Run(method), 0) << method;
  }

  // The current record as the engine writes it, one field per line.
  TEXTS Fields() {
    api_.GetNtdsSchemaXml("fields.xml");
    return Lines(ScratchDirectory::ReadFile("fields.xml"));
  }
  // The messages of the record validated in memory, as it stands.
  TEXTS Messages() {
    EXPECT_EQ(api_.ValidateMdmNtdsRecord(api_.NtdsSchema()), 0);
    return CurrentMessages(api_);
  }

  ScratchDirectory scratch_;
  ENGINE_LIBRARY library_;
  ENGINE_EXPORTS api_;
};

// Each record saved in one form, the record blanked, and the file loaded back: the same fields
// and the same messages. The paths cross the forms, so that a value one writer and another
// reader disagree on shows too; JSON, BDM and XML in turn is the path of the issue.
TEST_F(ExampleRecordTest, EveryExampleRecordRoundTripsThroughEveryForm) {
  const struct {
    const char* name;
    TEXTS methods;  // run after the original was taken, ending with the record loaded
  } kPaths[] = {
      {"JSON", {"SaveTo.JSON:r.json", "Clear", "LoadFrom.JSON:r.json"}},
      {"XML", {"SaveTo.XML:r.xml", "Clear", "LoadFrom.XML:r.xml"}},
      {"BIN", {"SaveTo.BIN:r.bdm", "Clear", "LoadFrom.BIN:r.bdm"}},
      {"JSON, then BDM, then XML",
       {"SaveTo.JSON:a.json", "Clear", "LoadFrom.JSON:a.json", "SaveTo.BIN:b.bdm", "Clear",
        "LoadFrom.BIN:b.bdm", "SaveTo.XML:c.xml", "Clear", "LoadFrom.XML:c.xml"}},
      {"XML, then JSON, then BDM",
       {"SaveTo.XML:a.xml", "Clear", "LoadFrom.XML:a.xml", "SaveTo.JSON:b.json", "Clear",
        "LoadFrom.JSON:b.json", "SaveTo.BIN:c.bdm", "Clear", "LoadFrom.BIN:c.bdm"}},
      // The other layouts and value styles of the JSON writer, and the record written without
      // its outer container, which the reader takes with its base name optional.
      {"JSON without line breaks, val only where needed",
       {"SaveTo.JSON(f0v1):r.json", "Clear", "LoadFrom.JSON:r.json"}},
      {"JSON with line breaks, never val", {"SaveTo.JSON(f1v2):r.json", "Clear",
                                            "LoadFrom.JSON:r.json"}},
      {"JSON without the outer container",
       {"SaveTo.JSON(c-):r.json", "Clear", "LoadFrom.JSON(n):r.json"}},
  };
  for (const auto& example : kExampleFiles) {
    for (int record = 1; record <= example.records; ++record) {
      SCOPED_TRACE(std::string(example.file) + " record " + std::to_string(record));
      ReadRecord(example.file, record);
      const TEXTS fields = Fields();
      const TEXTS messages = Messages();
      ASSERT_GT(fields.size(), 50u);
      for (const auto& path : kPaths) {
        SCOPED_TRACE(path.name);
        RunAll(path.methods);
        EXPECT_EQ(Fields(), fields);
        EXPECT_EQ(Messages(), messages);
      }
      // Blanking is real: without the load nothing of the record is left.
      ASSERT_EQ(Run("Clear"), 0);
      EXPECT_LT(Fields().size(), 4u);
      api_.StopValidatingNtdsFile();
    }
  }
}

// The JSON written in every layout is valid for Python's json module, and holds the record under
// its name with the values the engine read.
TEST_F(ExampleRecordTest, SavedJsonIsValidJson) {
  const std::string python = FindPython3();
  if (python.empty()) GTEST_SKIP() << "python3 is not installed: the JSON check is skipped";
  constexpr const char* kCheck = R"(
import json, sys
with open(sys.argv[1], encoding='ascii') as f:
    record = json.load(f)['NtdsRecord']
print(record['PatientId'] if isinstance(record['PatientId'], str) else record['PatientId']['val'],
      len(record['ProtectiveDevices']), len(record))
)";
  ReadRecord("typical.xml", 3);
  std::vector<std::string> answers;
  for (const char* options : {"", "(f0)", "(f1)", "(v1)", "(v2)", "(b-)"}) {
    SCOPED_TRACE(options);
    ASSERT_EQ(Run(std::string("SaveTo.JSON") + options + ":r.json"), 0);
    const ChildResult result = RunPython(python, kCheck, {"r.json"});
    EXPECT_EQ(result.exitCode, 0) << result.err << ScratchDirectory::ReadFile("r.json");
    answers.push_back(result.out);
  }
  // The patient, its three protective devices and the number of fields written: every layout
  // and value style writes the same fields; with b- the blank ones are written as well.
  ASSERT_EQ(answers.size(), 6u);
  EXPECT_EQ(answers[0].rfind("2017-0103 3 ", 0), 0u) << answers[0];
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(answers[i], answers[0]);
  EXPECT_EQ(answers[5].rfind("2017-0103 3 ", 0), 0u) << answers[5];
  EXPECT_GT(std::stoi(answers[5].substr(12)), std::stoi(answers[0].substr(12)));
}

}  // namespace
