/*
 * Checks that temporary files get unused names of the form TMPn.$$$, where n comes from a counter
 * kept for the whole process. Constructing a TEMPORARY_FILE creates an empty file and deleting the
 * object removes it, while CreateTemporaryFile just creates the file and hands back its path. The
 * tests work in a scratch directory, and the last one forks two children that compete for the same
 * names.
 */
#include "foundation/temporary_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "foundation/file_layer.h"
#include "tests/support/expect_fatal.h"
#include "tests/support/scratch_directory.h"

namespace {

class TemporaryFileTest : public ::testing::Test {
 protected:
  ScratchDirectory dir_;
};

std::string TemporaryName(unsigned n) { return "TMP" + std::to_string(n) + ".$$$"; }

TEST_F(TemporaryFileTest, NamesCountUpSkipLeftoversAndAreDeleted) {
  POOL pool(256);
  TEMPORARY_FILE* a = new (&pool) TEMPORARY_FILE;
  // The counter is process-wide; count on from wherever it stands.
  const unsigned n = static_cast<unsigned>(std::stoul(std::string(a->Name() + 3)));
  EXPECT_STREQ(a->Name(), TemporaryName(n).c_str());
  // This occupies the next number, so b has to move on to n + 2 without touching the leftover.
  ScratchDirectory::WriteFile(TemporaryName(n + 1), "left over");
  TEMPORARY_FILE* b = new (&pool) TEMPORARY_FILE;
  EXPECT_STREQ(b->Name(), TemporaryName(n + 2).c_str());
  EXPECT_EQ(ScratchDirectory::ReadFile(b->Name()), "");
  delete b;
  EXPECT_FALSE(ScratchDirectory::Exists(TemporaryName(n + 2)));
  EXPECT_EQ(ScratchDirectory::ReadFile(TemporaryName(n + 1)), "left over");
  delete a;
  EXPECT_FALSE(ScratchDirectory::Exists(TemporaryName(n)));
}

TEST_F(TemporaryFileTest, FileThatCannotBeCreatedIsFatal) {
  const ChildResult result = RunInChild([] {
    char path[64];
    CreateTemporaryFile("nodir\\", path, sizeof path);
  });
  EXPECT_EQ(result.exitCode, 1);
  const std::string shown = FatalOutput(result);
  const std::string expected = ExpectedFatalOutput("Can not create \"nodir\\TMP");
  // The counter's number follows; compare up to it.
  EXPECT_EQ(shown.substr(0, expected.size() - 1), expected.substr(0, expected.size() - 1)) << shown;
}

TEST_F(TemporaryFileTest, NamedDirectory) {
  ASSERT_EQ(mkdir("tmpdir", 0777), 0);
  char path[64];
  CreateTemporaryFile("tmpdir\\", path, sizeof path);
  // The returned path uses a backslash while the file is found under "tmpdir/"; path + 7 skips the
  // seven characters of the directory prefix.
  EXPECT_TRUE(ScratchDirectory::Exists("tmpdir/" + std::string(path + 7)));
  EXPECT_EQ(std::string(path).substr(0, 10), "tmpdir\\TMP");
}

TEST_F(TemporaryFileTest, TwoProcessesNeverShareAName) {
  constexpr int kPerProcess = 150;
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    // Both children inherit the same counter value, so they try the same numbers and stay apart
    // only if creating a file fails for a name already taken.
    children[child] = fork();
    ASSERT_GE(children[child], 0);
    if (children[child] == 0) {
      std::string names;
      for (int i = 0; i < kPerProcess; ++i) {
        char path[32];
        CreateTemporaryFile("", path, sizeof path);
        names += std::string(path) + "\n";
      }
      ScratchDirectory::WriteFile("names" + std::to_string(child), names);
      // _exit skips the destructors and exit handlers inherited from the parent, which would
      // otherwise run a second time in the child.
      _exit(0);
    }
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> all;
  for (int child = 0; child < 2; ++child) {
    const std::string names = ScratchDirectory::ReadFile("names" + std::to_string(child));
    size_t start = 0;
    for (size_t end; (end = names.find('\n', start)) != std::string::npos; start = end + 1) {
      // insert().second is false for a name already in the set, so a shared name fails here; the
      // final count of 300 shows that none is lost.
      EXPECT_TRUE(all.insert(names.substr(start, end - start)).second);
    }
  }
  EXPECT_EQ(all.size(), 2u * kPerProcess);
}

}  // namespace
