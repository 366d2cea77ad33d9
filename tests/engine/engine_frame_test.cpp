// The library-level exports and the frame beneath them: stored paths, the required data files,
// data file names, the recorded NTDS version and the version answer.
#include "engine/engine_frame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/include/ntds_engine.h"
#include "engine/include/ntds_schema.h"
#include "tests/engine/engine_test_fixture.h"
#include "tests/support/scratch_directory.h"

namespace {

// The fixture's scratch directory is the current directory during a test, which is why relative
// names and an empty data path find the files written here.
class EngineFrameTest : public ENGINE_TEST {};

void WriteRequiredFiles(const std::string& directory, bool withMenus) {
  for (const char* name : {"NTDS.KRZ", "NTDS.IDX", "ASTEXT.IDX", "INMENU.IDX"}) {
    if (withMenus || std::string(name) != "INMENU.IDX") {
      ScratchDirectory::WriteFile(directory + "/" + name, "");
    }
  }
}

TEST_F(EngineFrameTest, KorvaneVersionIs2017_1_1) {
  uint16_t major = 0;
  uint16_t minor = 0;
  uint16_t build = 0;
  KorvaneVersion(&major, &minor, &build);
  EXPECT_EQ(major, 2017);
  EXPECT_EQ(minor, 1);
  EXPECT_EQ(build, 1);
  // Null is accepted for all three outputs.
  KorvaneVersion(nullptr, nullptr, nullptr);
}

TEST_F(EngineFrameTest, StoresDirectoriesWithOneSeparator) {
  const std::string longPath(300, 'd');
  const struct {
    std::string given;
    std::string stored;
  } cases[] = {
      {"C:\\data", "C:\\data\\"},
      {"C:\\data\\", "C:\\data\\"},
      {"/srv/ntds/", "/srv/ntds/"},
      {"", ""},
      // The first 260 characters, then the backslash.
      {longPath, std::string(260, 'd') + "\\"},
  };
  for (const auto& c : cases) {
    // Left uninitialised on purpose of the check: the text and its closing zero must both come
    // from StoreDirectory. The longest case needs 262 bytes: 260 characters, the backslash and the
    // zero.
    char stored[kStoredPathSize];
    StoreDirectory(stored, c.given.c_str());
    EXPECT_EQ(stored, c.stored) << c.given;
  }
  char stored[kStoredPathSize];
  StoreDirectory(stored, nullptr);
  EXPECT_STREQ(stored, "");
}

TEST_F(EngineFrameTest, InitializeChecksTheRequiredFilesAndKeepsBothPaths) {
  const std::string complete = Scratch().File("complete");
  const std::string noMenus = Scratch().File("nomenus");
  std::filesystem::create_directories(complete);
  std::filesystem::create_directories(noMenus);
  WriteRequiredFiles(complete, true);
  WriteRequiredFiles(noMenus, false);

  EXPECT_EQ(InitializeKorvane(complete.c_str(), "work"), 0);
  EXPECT_EQ(std::string(DataPath), complete + "\\");
  EXPECT_STREQ(TempPath, "work\\");

  // A failed check still replaces both paths; the directories of the earlier successful call do
  // not stay in force.
  EXPECT_EQ(InitializeKorvane(noMenus.c_str(), "other\\"), -2);
  EXPECT_EQ(std::string(DataPath), noMenus + "\\");
  EXPECT_STREQ(TempPath, "other\\");

  // An empty data path looks in the current directory.
  EXPECT_EQ(InitializeKorvane("", ""), -2);
  WriteRequiredFiles(Scratch().Path(), true);
  EXPECT_EQ(InitializeKorvane("", nullptr), 0);
  EXPECT_STREQ(DataPath, "");
  EXPECT_STREQ(TempPath, "");
}

TEST_F(EngineFrameTest, DataFileNamesAreBounded) {
  // The longest directory that is stored whole: 260 characters, the backslash and the 15 of
  // "MaxListSize.csv" make 276, which must fit with the closing zero.
  const std::string longest(260, 'p');
  StoreDirectory(DataPath, longest.c_str());
  ENGINE_FILE_PATH path;
  EXPECT_EQ(std::string(MakeDataFilePath("MaxListSize.csv", path)),
            longest + "\\MaxListSize.csv");
  // A name that cannot fit names no file at all rather than a cut one.
  EXPECT_STREQ(MakeDataFilePath(std::string(300, 'n').c_str(), path), "");

  // The check's work buffer keeps its terminating zero with a directory of its own size.
  const std::string huge(600, 'x');
  // The answer 0 means that not all the files exist.
  EXPECT_EQ(AllFilesExist(huge.c_str(), RequiredDataFiles), 0);
}

TEST_F(EngineFrameTest, FileVersionReadsTheFirstLineTrimmed) {
  char version[32] = "untouched";
  // No version file exists yet. The call fails and also empties the buffer, so a caller does not
  // read old text as a version.
  EXPECT_EQ(NtdsFileVersion(version, sizeof version), -1);
  EXPECT_STREQ(version, "");

  // Trimming comes before cutting. With size 4 there is room for three characters and the zero, so
  // "  2017  " gives "201"; cutting first would leave "2". An empty file counts as a success with
  // empty text.
  const struct {
    std::string content;
    uint16_t size;
    std::string expected;
  } cases[] = {
      {"  2017  \r\n", 4, "201"},
      {"2017\r\nsecond line\r\n", 32, "2017"},
      {"", 32, ""},
      {"  2016.2", 32, "2016.2"},
  };
  for (const auto& c : cases) {
    ScratchDirectory::WriteFile(kVersionFileName, c.content);
    char text[32] = "untouched";
    EXPECT_EQ(NtdsFileVersion(text, c.size), 0) << c.content;
    EXPECT_EQ(std::string(text), c.expected) << c.content;
  }
  // Size 0 leaves no room even for the closing zero, so the buffer must stay as it was, although
  // the answer is 0.
  char untouched[4] = "abc";
  EXPECT_EQ(NtdsFileVersion(untouched, 0), 0);
  EXPECT_STREQ(untouched, "abc");

  // The first shutdown removes the version file left by the last case; the second finds none and
  // answers -1.
  EXPECT_EQ(ShutdownKorvane(), 0);
  EXPECT_FALSE(ScratchDirectory::Exists(kVersionFileName));
  EXPECT_EQ(NtdsFileVersion(version, sizeof version), -1);
  EXPECT_STREQ(version, "");
  EXPECT_EQ(ShutdownKorvane(), -1);
}

TEST_F(EngineFrameTest, HostsReachTheRecordThroughItsSchemaInterface) {
  ENGINE_TEST_RECORD record("table Rec\n  string Name max=8\n");
  MEM_DM_SCHEMA* handedOut = record.Get();
  SCHEMA* schema = NtdsSchemaInterface(handedOut);
  // The cast gives the address of the SCHEMA base within the record, so the interface is the same
  // object and not a copy; the text set below goes into the record itself.
  EXPECT_EQ(schema, static_cast<SCHEMA*>(handedOut));
  EXPECT_EQ(schema->SetFieldText(0, "Ann"), 0);
  char text[8] = "";
  EXPECT_EQ(schema->GetFieldText(0, text, sizeof text), 0);
  EXPECT_STREQ(text, "Ann");
  EXPECT_EQ(NtdsSchemaInterface(nullptr), nullptr);
}

}  // namespace
