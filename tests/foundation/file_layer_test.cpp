/*
 * Exercises the file layer on real files in a scratch directory, from the mapping of names to the
 * operations on open handles. MapFileName replaces a drive digit, turns backslashes into slashes
 * and, in one build variant, expands environment references; FileOpen accepts the same kind of
 * name and yields the handle for reads, writes and size changes. The drive table is shared by the
 * whole process, so the fixture resets it after each test.
 */
#include "foundation/file_layer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "build_variant.h"
#include "tests/support/scratch_directory.h"

namespace {

class FileLayerTest : public ::testing::Test {
 protected:
  // Each test starts from the empty ten-drive table every library makes.
  void TearDown() override { InitDefaultLogicalDrives(); }
  ScratchDirectory dir_;
};

TEST_F(FileLayerTest, MapsDrivePrefixesAndSeparators) {
  // Only a digit before the colon counts as a drive: "C:" stays, while "0:" vanishes because drive
  // 0 is empty.
  struct Case {
    const char* name;
    const char* mapped;
  } cases[] = {
      {"0:ABC.IDX", "ABC.IDX"},
      {"9:lcl\\debug.flg", "lcl/debug.flg"},
      {"C:ABC.IDX", "C:ABC.IDX"},
      {"KORVANE\\4\\NTDS.KRZ", "KORVANE/4/NTDS.KRZ"},
      {"plain", "plain"},
  };
  char buffer[kMaxPathBuffer];
  for (const Case& c : cases) EXPECT_STREQ(MapFileName(buffer, c.name), c.mapped) << c.name;
}

TEST_F(FileLayerTest, FilledDriveReplacesThePrefix) {
  SetLogicalDrive(3, "D\\");
  char buffer[kMaxPathBuffer];
  EXPECT_STREQ(MapFileName(buffer, "3:X.DAT"), "D/X.DAT");
}

TEST_F(FileLayerTest, EnvironmentReferencesOnlyInTheNewerVariant) {
  setenv("NTDS_TEST_PLACE", "here", 1);
  // An undefined variable must keep its reference, percent signs included, in either variant.
  unsetenv("NTDS_TEST_NOWHERE");
  char buffer[kMaxPathBuffer];
  const char* mapped = MapFileName(buffer, "%NTDS_TEST_PLACE%\\%NTDS_TEST_NOWHERE%\\x");
  if (build_variant::kExpandEnvironmentInNames) {
    EXPECT_STREQ(mapped, "here/%NTDS_TEST_NOWHERE%/x");
  } else {
    EXPECT_STREQ(mapped, "%NTDS_TEST_PLACE%/%NTDS_TEST_NOWHERE%/x");
  }
  if (build_variant::kExpandEnvironmentInNames) {
    ASSERT_EQ(mkdir("here", 0777), 0);
    ScratchDirectory::WriteFile("here/x", "found");
    const int32_t h = FileOpen("%NTDS_TEST_PLACE%\\x", kAccessRead);
    EXPECT_GE(h, 0);
    FileClose(h);
  }
  // An expansion that would not fit leaves the name unexpanded.
  setenv("NTDS_TEST_LONG", std::string(300, 'a').c_str(), 1);
  EXPECT_STREQ(MapFileName(buffer, "%NTDS_TEST_LONG%"), "%NTDS_TEST_LONG%");
}

TEST_F(FileLayerTest, NamesTooLongAfterMappingAreRefused) {
  char buffer[kMaxPathBuffer];
  // The longest mapped name has 259 characters, 260 with its closing zero; one more gives a null
  // pointer, and FileOpen answers -1 even when asked to create.
  EXPECT_NE(MapFileName(buffer, std::string(259, 'n').c_str()), nullptr);
  EXPECT_EQ(MapFileName(buffer, std::string(260, 'n').c_str()), nullptr);
  EXPECT_EQ(FileOpen(std::string(300, 'n').c_str(), kAccessRead | kAccessWrite | kAccessCreate), -1);
}

TEST_F(FileLayerTest, AccessAnswersExistenceAndWriteability) {
  ScratchDirectory::WriteFile("f", "x");
  mkdir("d", 0777);
  EXPECT_EQ(FileAccess("f", 0), 0);
  EXPECT_EQ(FileAccess("d", 0), 0);
  EXPECT_EQ(FileAccess("missing", 0), -1);
  EXPECT_EQ(FileAccess("", 0), -1);
  EXPECT_EQ(FileAccess("f", kAccessWrite), 0);
  chmod("f", 0444);
  EXPECT_EQ(FileAccess("f", kAccessRead), 0);
  EXPECT_EQ(FileAccess("f", kAccessWrite), -1);
}

TEST_F(FileLayerTest, CreationRulesOfTheOpenModes) {
  EXPECT_EQ(FileOpen("new", AccessOfMode(kOpenRead)), -1);
  EXPECT_EQ(FileOpen("new", AccessOfMode(kOpenUpdate)), -1);
  ScratchDirectory::WriteFile("keep", "12345");
  int32_t h = FileOpen("keep", AccessOfMode(kOpenAppend));
  ASSERT_GE(h, 0);
  EXPECT_EQ(FileLength(h), 5);  // created when missing, never emptied
  FileClose(h);
  // Unlike the append mode above, this mode empties an existing file: length 5 becomes 0.
  h = FileOpen("keep", AccessOfMode(kOpenWriteNew));
  ASSERT_GE(h, 0);
  EXPECT_EQ(FileLength(h), 0);
  EXPECT_EQ(FileWrite(h, "abcdef", 6), 6);
  // Six bytes are written, so the position is 6 before the cut; afterwards position and length are
  // both 3, and abc remains.
  EXPECT_EQ(FileChangeSize(h, 3), 0);
  EXPECT_EQ(FileSeek(h, 0, 1), 3);  // left at the new end
  EXPECT_EQ(FileLength(h), 3);
  EXPECT_EQ(FileClose(h), 0);
  EXPECT_EQ(ScratchDirectory::ReadFile("keep"), "abc");
  EXPECT_EQ(FileDelete("keep"), 0);
  EXPECT_EQ(FileDelete("keep"), -1);
}

TEST_F(FileLayerTest, PositionedReadsAndWritesLeaveThePositionAlone) {
  const int32_t h = FileOpen("p", AccessOfMode(kOpenReadWriteNew));
  ASSERT_GE(h, 0);
  EXPECT_EQ(FileWrite(h, "0123456789", 10), 10);
  // The file becomes 01ab456789, so four bytes from offset 1 are 1ab4, and the position stays at
  // 10, where the first write left it.
  EXPECT_EQ(FileWriteAt(h, 2, "ab", 2), 2);
  char buffer[8] = {};
  EXPECT_EQ(FileReadAt(h, 1, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "1ab4");
  EXPECT_EQ(FileReadAt(h, 8, buffer, 4), 2);  // short at the end of the file
  EXPECT_EQ(FileSeek(h, 0, 1), 10);
  EXPECT_EQ(FileReadAt(h, -1, buffer, 1), -1);
  FileClose(h);
}

TEST_F(FileLayerTest, DirectoriesDoNotOpenAsFiles) {
  mkdir("d", 0777);
  EXPECT_EQ(FileOpen("d", kAccessRead), -1);
}

TEST_F(FileLayerTest, HandleOperationsOnBadHandles) {
  EXPECT_EQ(FileClose(-1), -1);
  EXPECT_EQ(FileSeek(-1, 0, 0), -1);
  EXPECT_EQ(FileLength(-1), -1);
  EXPECT_FALSE(FileIsDisk(-1));
}

TEST_F(FileLayerTest, PipesAreNotDiskFiles) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(FileIsDisk(fds[0]));
  // The variant that treats non-disk handles as sequential answers 0 for a pipe, where the other
  // fails with -1.
  EXPECT_EQ(FileLength(fds[0]), build_variant::kSequentialNonDiskHandles ? 0 : -1);
  EXPECT_EQ(FileFlush(fds[1]), 0);
  close(fds[0]);
  close(fds[1]);
  ScratchDirectory::WriteFile("f", "x");
  const int32_t h = FileOpen("f", kAccessRead);
  EXPECT_TRUE(FileIsDisk(h));
  FileClose(h);
}

TEST_F(FileLayerTest, DriveFileFillsTheTableInOrder) {
  ScratchDirectory::WriteFile("drives.txt", "  AB  \r\nCDEFG\n");
  // Blanks and the line end around AB are dropped, CDEFG is cut to three characters, and drive 2
  // finds no line left and stays empty.
  InitLogicalDrives(3, 3, "drives.txt");
  char buffer[kMaxPathBuffer];
  EXPECT_STREQ(MapFileName(buffer, "0:x"), "ABx");
  EXPECT_STREQ(MapFileName(buffer, "1:x"), "CDEx");
  EXPECT_STREQ(MapFileName(buffer, "2:x"), "x");
}

}  // namespace
