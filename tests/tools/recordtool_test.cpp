// recordtool run as a process on the sample files: its usage error, its failures with their one
// line on standard error, and records saved by one run and loaded by another.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

const std::string kTool = NTDS_RECORDTOOL;
const std::string kSampleData = NTDS_SAMPLE_DATA_DIR;
const std::string kExamples = NTDS_EXAMPLES_DIR;
const std::string kTypical = kExamples + "/typical.xml";
const std::string kUsage =
    "usage: recordtool dataPath xmlFile recordNumber command...\n"
    "  command: SaveTo.TYPE[(options)]:file, LoadFrom.TYPE[(options)]:file or Clear;"
    " TYPE is XML, JSON or BIN\n";

class RecordToolTest : public ::testing::Test {
 protected:
  ChildResult Run(const std::vector<std::string>& arguments) {
    return RunProgram(kTool, arguments, directory_.Path());
  }
  // The files the runs left in the scratch directory.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory_.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchDirectory directory_;
};

TEST_F(RecordToolTest, RefusesAWrongCommandLine) {
  const struct {
    std::vector<std::string> arguments;
    std::string problem;  // the line before the usage text, if any
  } kCases[] = {
      {{}, ""},
      {{kSampleData, kTypical, "1"}, ""},
      {{kSampleData, kTypical, "0", "SaveTo.JSON:r.json"}, "the record number counts from 1"},
      {{kSampleData, kTypical, "two", "SaveTo.JSON:r.json"}, "the record number counts from 1"},
      {{kSampleData, kTypical, "-1", "SaveTo.JSON:r.json"}, "the record number counts from 1"},
      {{kSampleData, kTypical, "99999999999", "SaveTo.JSON:r.json"},
       "the record number counts from 1"},
      // Only the save and load commands and Clear; other methods of the record are not run.
      {{kSampleData, kTypical, "1", "SaveTo.JSON:r.json", "SaveToFile:r.txt"},
       "SaveToFile:r.txt is no save, load or Clear command"},
      {{kSampleData, kTypical, "1", "Debug.Msg:hello"},
       "Debug.Msg:hello is no save, load or Clear command"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.problem);
    const ChildResult result = Run(c.arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, (c.problem.empty() ? "" : "recordtool: " + c.problem + "\n") + kUsage);
  }
  EXPECT_EQ(Files(), std::vector<std::string>{});
}

// Every failure ends with exit code 2 and one line saying which; the commands after a failed one
// are not run, and the run leaves no file of the engine behind.
TEST_F(RecordToolTest, FailuresEndWithExitCodeTwo) {
  std::filesystem::create_directory(directory_.File("empty"));
  const std::string record1 =
      "Record 1 of " + kTypical + ": FacilityId SAMPLE01, PatientId 2017-0101\n";
  const struct {
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
  } kCases[] = {
      {{"empty", kTypical, "1", "SaveTo.JSON:r.json"}, "",
       "recordtool: empty lacks NTDS.KRZ, NTDS.IDX, ASTEXT.IDX or INMENU.IDX (-2)\n"},
      {{kSampleData, "missing.xml", "1", "SaveTo.JSON:r.json"},
       "Error: Input file 'missing.xml' does not exist.\n",
       "recordtool: missing.xml could not be started (-1)\n"},
      {{kSampleData, kTypical, "5", "SaveTo.JSON:r.json"}, "",
       "recordtool: " + kTypical + " has no record 5: it holds 4\n"},
      {{kSampleData, kExamples + "/xml_error.xml", "2", "SaveTo.JSON:r.json"}, "",
       "recordtool: record 2 of " + kExamples + "/xml_error.xml could not be read (-1)\n"},
      {{kSampleData, kTypical, "1", "LoadFrom.JSON:missing.json", "SaveTo.JSON:r.json"}, record1,
       "recordtool: LoadFrom.JSON:missing.json failed (-1)\n"},
      {{kSampleData, kTypical, "1", "LoadFrom.BIN:missing.bdm"}, record1,
       "recordtool: LoadFrom.BIN:missing.bdm failed (-12)\n"},
      {{kSampleData, kTypical, "1", "SaveTo.JSON(x):r.json"}, record1,
       "recordtool: SaveTo.JSON(x):r.json failed (-9)\n"},
      {{kSampleData, kTypical, "1", "SaveTo.XML:none/r.xml"}, record1,
       "recordtool: SaveTo.XML:none/r.xml failed (-1)\n"},
      {{kSampleData, kTypical, "1", "SaveTo.TXT:r.txt"}, record1,
       "recordtool: SaveTo.TXT:r.txt failed (-1)\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.err);
    const ChildResult result = Run(c.arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(Files(), std::vector<std::string>{"empty"});
  }
}

// A record saved in every form by one run and loaded into another record by the next runs comes
// back as it was saved: the tool converts a record between the forms.
TEST_F(RecordToolTest, SavesARecordAndLoadsItInALaterRun) {
  ChildResult result = Run({kSampleData, kTypical, "3", "SaveTo.XML:r.xml", "SaveTo.JSON:r.json",
                            "SaveTo.BIN(v7):r.bdm"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "Record 3 of " + kTypical +
                            ": FacilityId SAMPLE01, PatientId 2017-0103\n"
                            "SaveTo.XML:r.xml: done\n"
                            "SaveTo.JSON:r.json: done\n"
                            "SaveTo.BIN(v7):r.bdm: done\n");
  EXPECT_EQ(Files(), (std::vector<std::string>{"r.bdm", "r.json", "r.xml"}));
  const std::string saved = ScratchDirectory::ReadFile(directory_.File("r.xml"));
  EXPECT_NE(saved.find("<PatientId>2017-0103</PatientId>"), std::string::npos) << saved;

  for (const char* load : {"LoadFrom.JSON:r.json", "LoadFrom.BIN(v7):r.bdm", "LoadFrom.XML:r.xml"}) {
    SCOPED_TRACE(load);
    std::filesystem::remove(directory_.File("back.xml"));
    result = Run({kSampleData, kTypical, "1", "Clear", load, "SaveTo.XML:back.xml"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Record 1 of " + kTypical +
                              ": FacilityId SAMPLE01, PatientId 2017-0101\n"
                              "Clear: done\n" +
                              load + ": done\nSaveTo.XML:back.xml: done\n");
    EXPECT_EQ(ScratchDirectory::ReadFile(directory_.File("back.xml")), saved);
  }
  // A load without Clear adds to the record read: the values the file lacks stay, and its list
  // rows come after the rows read.
  result = Run({kSampleData, kExamples + "/clean.xml", "2", "LoadFrom.XML:r.xml",
                "SaveTo.XML:merged.xml"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string merged = ScratchDirectory::ReadFile(directory_.File("merged.xml"));
  for (const char* text : {"<PatientId>2017-0103</PatientId>", "<Age>7</Age>",
                           "<Race>6</Race>\r\n</item>\r\n<item>\r\n<Race>5</Race>"}) {
    EXPECT_NE(merged.find(text), std::string::npos) << text << " in\n" << merged;
  }
}

}  // namespace
