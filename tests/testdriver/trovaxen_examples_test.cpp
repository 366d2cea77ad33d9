// trovaxen of the sample installation (build/sample) run as a process on the files of examples/,
// through the real engines: the console output, the CSV log and the exit codes a newcomer sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

const std::string kInstallation = NTDS_SAMPLE_INSTALLATION;
const std::string kExamples = NTDS_EXAMPLES_DIR;
const std::string kReadme = NTDS_README;

std::string Versions(int channel) {
  return "Korvane\nMajorVersion: 2\nMinorVersion: 0\nBuildNumber: 0\n\n"
         "Channel " + std::to_string(channel) +
         "\nMajorVersion: 2017\nMinorVersion: 1\nBuildNumber: 1\n\n";
}

std::vector<std::string> Rows(const std::string& log) {
  std::vector<std::string> rows;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.back(), '\r') << line;
    line.pop_back();
    rows.push_back(line);
  }
  return rows;
}

bool Holds(const std::vector<std::string>& rows, const std::string& row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// A scratch directory holding the installation directory KORVANE of the sample installation.
class TrovaxenExamplesTest : public ::testing::Test {
 protected:
  TrovaxenExamplesTest() {
    std::filesystem::create_directory_symlink(kInstallation + "/KORVANE", "KORVANE");
  }

  ChildResult Run(int channel, const char* example, const char* log) {
    return RunProgram(kInstallation + "/trovaxen",
                      {std::to_string(channel), kExamples + "/" + example, log, "4"},
                      directory_.Path());
  }

  ScratchDirectory directory_;
};

TEST_F(TrovaxenExamplesTest, TheCleanFileWritesAnEmptyLog) {
  for (int channel : {1, 2}) {
    const ChildResult result = Run(channel, "clean.xml", "clean.csv");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              Versions(channel) + "Record 1\rRecord 2\r\n\nNTDS File Version: 2017\n");
    EXPECT_TRUE(ScratchDirectory::Exists("clean.csv"));
    EXPECT_EQ(ScratchDirectory::ReadFile("clean.csv"), "");
    // The engine's version file is gone with the front's shutdown.
    EXPECT_FALSE(ScratchDirectory::Exists("NTDSFVR.NTS"));
  }
}

// The typical file's rows: four-digit numbers with their leading zeros, the list-size check's
// number 0 as 0000, and through channel 2 the five-digit numbers of the process measures. The
// clean fourth record counts but writes no row.
TEST_F(TrovaxenExamplesTest, TheTypicalFileLogsItsMessages) {
  const std::string menu = "SAMPLE01,2017-0101,1,Sex,1,1101,Value is not a valid menu option";
  const std::string complaint = "SAMPLE01,2017-0103,3,HomeState,1,0201,Invalid value (US only)";
  const std::string listSize = "SAMPLE01,2017-0103,3,Races,2,0000,Too many items";
  const std::string measure =
      "SAMPLE01,2017-0103,3,TbiHighestTotalGcs,1,10004,"
      "Element must be Not Applicable when no AIS head injury is reported";
  const std::regex shape(R"(SAMPLE01,2017-010[1-3],[1-3],[A-Za-z0-9.\[\]]+,[1-4],\d{4,5},.+)");
  std::vector<std::string> logs[2];
  for (int channel : {1, 2}) {
    SCOPED_TRACE(channel);
    const std::string log = "typical" + std::to_string(channel) + ".csv";
    const ChildResult result = Run(channel, "typical.xml", log.c_str());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, Versions(channel) +
                              "Record 1\rRecord 2\rRecord 3\rRecord 4\r\n\nNTDS File Version: 2017\n");
    const std::vector<std::string> rows = Rows(ScratchDirectory::ReadFile(log));
    for (const std::string& row : rows) EXPECT_TRUE(std::regex_match(row, shape)) << row;
    EXPECT_TRUE(Holds(rows, menu));
    EXPECT_TRUE(Holds(rows, complaint));
    EXPECT_TRUE(Holds(rows, listSize));
    EXPECT_EQ(Holds(rows, measure), channel == 2);
    logs[channel - 1] = rows;
  }
  // Channel 2 writes every row of channel 1, and more.
  for (const std::string& row : logs[0]) EXPECT_TRUE(Holds(logs[1], row)) << row;
  EXPECT_GT(logs[1].size(), logs[0].size());
}

// The XML error in the second record ends the run: the first record's row stays in the log, the
// console shows what was done, and standard error says which record could not be read.
TEST_F(TrovaxenExamplesTest, TheXmlErrorFileEndsWithExitCodeTwo) {
  for (int channel : {1, 2}) {
    const ChildResult result = Run(channel, "xml_error.xml", "error.csv");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err,
              "trovaxen: record 2 of " + kExamples + "/xml_error.xml could not be read (-1)\n");
    EXPECT_EQ(result.out, Versions(channel) + "Record 1\r\n\nNTDS File Version: 2017\n");
    EXPECT_EQ(ScratchDirectory::ReadFile("error.csv"),
              "SAMPLE01,2017-0201,1,Sex,1,1101,Value is not a valid menu option\r\n");
  }
}

// A log that cannot be created is fatal (exit code 1, the file layer's text), and the run is
// shut down first: the engine's temporary files and version file do not stay behind.
TEST_F(TrovaxenExamplesTest, ALogThatCannotBeCreatedLeavesNothingBehind) {
  const ChildResult result = Run(1, "clean.xml", "missing/clean.csv");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "FATAL ERROR: Can not create \"missing/clean.csv\"\n");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(directory_.Path())) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"KORVANE"});
}

// The README shows the log of its first command as it is: the rows of typical.xml through
// channel 1, between the line that names the log and the end of the block.
TEST_F(TrovaxenExamplesTest, TheReadmeShowsTheLogOfTheFirstCommand) {
  const std::string readme = ScratchDirectory::ReadFile(kReadme);
  const std::string heading = "== build/sample/typical.csv: ";
  ASSERT_NE(readme.find(heading), std::string::npos);
  const size_t start = readme.find('\n', readme.find(heading)) + 1;
  const std::string shown = readme.substr(start, readme.find("```", start) - start);
  const ChildResult result = Run(1, "typical.xml", "typical.csv");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::string log;
  for (const std::string& row : Rows(ScratchDirectory::ReadFile("typical.csv"))) log += row + "\n";
  EXPECT_EQ(shown, log);
}

}  // namespace
