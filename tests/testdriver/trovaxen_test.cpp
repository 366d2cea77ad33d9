// trovaxen run as a process in a directory holding the installation KORVANE, over fake engines:
// its command line, console output, CSV log and exit codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/front/fake_installation.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

const std::string kDriver = NTDS_TROVAXEN;

const char* const kFrontVersion =
    "Korvane\nMajorVersion: 2\nMinorVersion: 0\nBuildNumber: 0\n\n";
const char* const kChannelVersion =
    "Channel 1\nMajorVersion: 2017\nMinorVersion: 1\nBuildNumber: 1\n\n";
const char* const kUsageBox =
    "FATAL ERROR: usage: trovaxen channel xmlFile logFile validationLevel [workingPath]\n";

class TrovaxenTest : public ::testing::Test {
 protected:
  // Channel 1 served by a fake engine with the script.
  void Install(const std::string& script) {
    installation_.WriteChannelFile("[1]\nPath=one\nDll=libengine.so\n");
    installation_.AddEngine("one", script);
  }

  ChildResult Run(const std::vector<std::string>& arguments) {
    return RunProgram(kDriver, arguments, directory_.Path());
  }

  ScratchDirectory directory_;
  FakeInstallation installation_;
};

TEST_F(TrovaxenTest, RefusesWrongArgumentCounts) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"1", "in.xml", "log.csv"},
      {"1", "in.xml", "log.csv", "4", "work", "extra"},
  };
  for (const auto& arguments : cases) {
    const ChildResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, kUsageBox);
  }
}

// Two records: the first raises no message (no row, but it counts), the second three, whose
// numbers are written with at least four digits.
TEST_F(TrovaxenTest, WritesEveryMessageOfEveryRecordToTheLog) {
  Install(
      "fileversion 2017.1\n"
      "record\nfield FacilityId F1\nfield PatientId P1\n"
      "record\nfield FacilityId F2\nfield PatientId P,2\n"
      "message 1 12 PatientId Patient Id is \"odd\"\n"
      "message 2 12345 AgeUnits Five digits\n"
      "message 4 7 HospitalProcedures[].Icd10 Line\n");
  const ChildResult result = Run({"1", "in.xml", "log.csv", "2"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, std::string(kFrontVersion) + kChannelVersion +
                            "Record 1\rRecord 2\r\n\nNTDS File Version: 2017.1\n");
  EXPECT_EQ(ScratchDirectory::ReadFile("log.csv"),
            "F2,\"P,2\",2,PatientId,1,0012,\"Patient Id is \"\"odd\"\"\"\r\n"
            "F2,\"P,2\",2,AgeUnits,2,12345,Five digits\r\n"
            "F2,\"P,2\",2,HospitalProcedures[].Icd10,4,0007,Line\r\n");
  const std::vector<std::string> trace = TakeTrace();
  // The installation directory KORVANE, the current directory as the working path.
  EXPECT_EQ(Filter(trace, "InitializeKorvane"),
            std::vector<std::string>{"one InitializeKorvane KORVANE\\one|.\\"});
  EXPECT_EQ(Filter(trace, "StartValidatingNtdsFile"),
            std::vector<std::string>{"one StartValidatingNtdsFile in.xml 2"});
  EXPECT_EQ(Filter(trace, "ShutdownKorvane"), std::vector<std::string>{"one ShutdownKorvane"});
}

// A text the engine does not give (an answer of -1) is written empty, never as what an earlier
// row held or as uninitialised memory.
TEST_F(TrovaxenTest, WritesEmptyTextsForAnswersOfMinusOne) {
  Install(
      "record\nfield FacilityId F1\nfield PatientId P1\nmessage 1 12 PatientId Known\n"
      "record\nfield PatientId P2\nmessage 2 34 AgeUnits Known too\nclaim 2\n");
  const ChildResult result = Run({"1", "in.xml", "log.csv", "4", "work\\"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(ScratchDirectory::ReadFile("log.csv"),
            "F1,P1,1,PatientId,1,0012,Known\r\n"
            ",P2,2,AgeUnits,2,0034,Known too\r\n"
            ",P2,2,,0,0000,\r\n");
  // The working path given is passed on; no version recorded gives an empty one.
  EXPECT_EQ(Filter(TakeTrace(), "InitializeKorvane"),
            std::vector<std::string>{"one InitializeKorvane KORVANE\\one|work\\"});
  EXPECT_NE(result.out.find("\n\nNTDS File Version: \n"), std::string::npos);
}

TEST_F(TrovaxenTest, WarnsOfAnInvalidLevelAndGoesOnWithIt) {
  struct Case {
    const char* level;
    const char* warning;  // null: none
    const char* engineLevel;
  };
  const Case cases[] = {
      {"5", "Warning: Invalid validation level 5.\n", "5"},
      {"0", "Warning: Invalid validation level 0.\n", "0"},
      {"x", "Warning: Invalid validation level 0.\n", "0"},
      {"-3", "Warning: Invalid validation level -3.\n", "0"},
      {"70000", "Warning: Invalid validation level 70000.\n", "65535"},
      {"4", nullptr, "4"},
      {"1", nullptr, "1"},
  };
  Install("record\n");
  for (const Case& c : cases) {
    const ChildResult result = Run({"1", "in.xml", "log.csv", c.level});
    EXPECT_EQ(result.exitCode, 0) << c.level;
    EXPECT_EQ(result.out, std::string(kFrontVersion) + kChannelVersion +
                              (c.warning != nullptr ? c.warning : "") +
                              "Record 1\r\n\nNTDS File Version: \n")
        << c.level;
    EXPECT_EQ(Filter(TakeTrace(), "StartValidatingNtdsFile"),
              std::vector<std::string>{std::string("one StartValidatingNtdsFile in.xml ") +
                                       c.engineLevel});
  }
}

// A run that does not validate the file to its end says which step failed on standard error and
// ends with exit code 2, printing and writing all that it did before.
TEST_F(TrovaxenTest, EndsWithExitCodeTwoWhenTheFileIsNotValidatedToItsEnd) {
  struct Case {
    const char* channel;
    const char* script;
    std::string out;
    std::string err;
    const char* log;  // null: no log written
  };
  const Case cases[] = {
      {"9", "record\n", kFrontVersion,
       "Error: Unable to Open Channel 9\ntrovaxen: channel 9 could not be opened\n", nullptr},
      {"one", "record\n", kFrontVersion,
       "Error: Unable to Open Channel 0\ntrovaxen: channel 0 could not be opened\n", nullptr},
      {"1", "start -1\nrecord\n", std::string(kFrontVersion) + kChannelVersion,
       "trovaxen: in.xml could not be started (-1)\n", nullptr},
      {"1", "end -1\nrecord\nfield PatientId P1\nmessage 1 12 PatientId Kept\n",
       std::string(kFrontVersion) + kChannelVersion + "Record 1\r\n\nNTDS File Version: \n",
       "trovaxen: record 2 of in.xml could not be read (-1)\n", ",P1,1,PatientId,1,0012,Kept\r\n"},
  };
  for (const Case& c : cases) {
    std::remove("log.csv");
    Install(c.script);
    const ChildResult result = Run({c.channel, "in.xml", "log.csv", "4"});
    EXPECT_EQ(result.exitCode, 2) << c.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(ScratchDirectory::Exists("log.csv"), c.log != nullptr) << c.err;
    if (c.log != nullptr) {
      EXPECT_EQ(ScratchDirectory::ReadFile("log.csv"), c.log);
    }
    // The front is shut down in every case.
    const std::vector<std::string> trace = TakeTrace();
    EXPECT_EQ(Filter(trace, "ShutdownKorvane").size(), 1u) << c.err;
  }
}

TEST_F(TrovaxenTest, EndsThroughTheFatalErrorRoutineWithoutChannelFile) {
  const ChildResult result = Run({"1", "in.xml", "log.csv", "4"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, kFrontVersion);
  EXPECT_EQ(result.err, "FATAL ERROR: Can not access \"KORVANE\\CHANNEL.DAT\"\n");
}

}  // namespace
