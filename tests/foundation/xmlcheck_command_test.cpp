// The ntdsdata xmlcheck command, run as a program.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

// NTDS_BINARY_DIR must be a string literal, since the path is joined to it by literal
// concatenation.
const std::string kTool = NTDS_BINARY_DIR "/tools/ntdsdata";

TEST(XmlCheckCommandTest, PrintsTheMessagesAndTheResult) {
  ScratchDirectory scratch;
  ScratchDirectory::WriteFile(scratch.File("good.xml"), "<?xml version=\"1.0\"?>\r\n<a b='1'/>\r\n");
  ScratchDirectory::WriteFile(scratch.File("bad.xml"), "<a>\r\n  <b/>&#1;</a>\r\n");
  ScratchDirectory::WriteFile(scratch.File("short.xml"), "<a><b/>");
  ScratchDirectory::WriteFile(scratch.File("empty.xml"), "");
  struct {
    const char* file;
    std::string out;
    // An accepted file gives 0 and each other result 1, so the exact cause shows only in the
    // printed result line.
    int exitCode;
  } const cases[] = {
      {"good.xml", "result 0 (accepted)\n", 0},
      {"bad.xml",
       "Error parsing file (line 2, offset 7): Current token = &\n"
       "    Expected token type: [CharData], [Reference], [<], [OpenEndTag], [CDataStart], [StartComment], [S]\n"
       "result -1 (refused)\n",
       1},
      {"short.xml", "Error parsing file: Unexpected EOF\nresult -4 (unexpected end of input)\n", 1},
      {"empty.xml", "Error parsing empty.xml (Error code 1: Input is empty)\nresult -2 (run-time error)\n",
       1},
      {"missing.xml", "Unable to open file missing.xml\nresult -1 (refused)\n", 1},
  };
  for (const auto& c : cases) {
    // Bare file names are passed, which is why the messages show no directory; missing.xml was
    // never written.
    const ChildResult result = RunProgram(kTool, {"xmlcheck", c.file}, scratch.Path());
    EXPECT_EQ(result.exitCode, c.exitCode) << c.file;
    EXPECT_EQ(result.out, c.out) << c.file;
    EXPECT_EQ(result.err, "") << c.file;
  }
}

// Wrong usage is told apart from a refused file by exit code 2 and by text on the error stream
// instead of the output.
TEST(XmlCheckCommandTest, WithoutExactlyOneFileItShowsItsUsage) {
  for (const auto& arguments : {std::vector<std::string>{"xmlcheck"}, {"xmlcheck", "a.xml", "b.xml"}}) {
    const ChildResult result = RunProgram(kTool, arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "usage: ntdsdata xmlcheck FILE\n");
  }
}

}  // namespace
