// Temporary files of a run: fresh names in the given directory, names in use passed over, the
// file deleted with its object, and the end of the process when the file cannot be made.
#include "engine/qrv_temporary_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/engine/engine_test_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/expect_fatal.h"

namespace {

class TemporaryFileTest : public ENGINE_TEST {};

// The counter behind a name "...TMP<n>.$$$".
unsigned CounterOf(const std::string& path) {
  unsigned counter = 0;
  std::sscanf(path.substr(path.rfind("TMP")).c_str(), "TMP%u", &counter);
  return counter;
}

TEST_F(TemporaryFileTest, NamesAreFreshAndFilesDieWithTheirObject) {
  std::filesystem::create_directories("work");
  QRV_TEMPORARY_FILE* first = new (SessionPool) QRV_TEMPORARY_FILE("work");
  QRV_TEMPORARY_FILE* second = new (SessionPool) QRV_TEMPORARY_FILE("work\\");
  const std::string firstPath = first->Path();
  const std::string secondPath = second->Path();
  EXPECT_EQ(firstPath.rfind("work\\TMP", 0), 0u) << firstPath;
  EXPECT_EQ(secondPath.rfind("work\\TMP", 0), 0u) << secondPath;
  EXPECT_NE(firstPath, secondPath);
  EXPECT_EQ(std::filesystem::file_size("work/" + firstPath.substr(5)), 0u);

  // A file of the next name, left over by another process, is passed over.
  const unsigned next = CounterOf(secondPath) + 1;
  ScratchDirectory::WriteFile("work/TMP" + std::to_string(next) + ".$$$", "left over");
  QRV_TEMPORARY_FILE* third = new (SessionPool) QRV_TEMPORARY_FILE("work");
  EXPECT_EQ(CounterOf(third->Path()), next + 1);

  delete third;
  delete second;
  delete first;
  EXPECT_FALSE(ScratchDirectory::Exists("work/" + firstPath.substr(5)));
  EXPECT_FALSE(ScratchDirectory::Exists("work/" + secondPath.substr(5)));
  EXPECT_TRUE(ScratchDirectory::Exists("work/TMP" + std::to_string(next) + ".$$$"));
}

TEST_F(TemporaryFileTest, AFileThatCannotBeMadeEndsTheProcess) {
  // The longest stored directory still gets the whole name composed; the file layer refuses it.
  const std::string longest(260, 'd');
  for (const std::string& directory : {std::string("missing"), longest}) {
    const ChildResult result =
        RunInChild([&] { new (SessionPool) QRV_TEMPORARY_FILE(directory.c_str()); });
    EXPECT_EQ(result.exitCode, 1);
    // The counter in the name is the library's own: only the text up to it is known.
    const std::string known = ExpectedFatalOutput("Can not create \"" + directory + "\\TMP");
    EXPECT_EQ(FatalOutput(result).rfind(known.substr(0, known.size() - 1), 0), 0u)
        << FatalOutput(result);
  }
}

}  // namespace
