#include "foundation/text_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/file_layer.h"
#include "tests/support/scratch_directory.h"

namespace {

class TextCacheTest : public ::testing::Test {
 protected:
  ScratchDirectory dir_;
};

TEST_F(TextCacheTest, LineFeedsAreWrittenAsCrLfAndReadBackWithout) {
  {
    TEXT_CACHE out("t.txt", kOpenWriteNew, 512, nullptr, 1);
    out.PutString("first line\nsecond\n");
    out.Printf("%s=%d\n", "n", 42);
  }
  EXPECT_EQ(ScratchDirectory::ReadFile("t.txt"), "first line\r\nsecond\r\nn=42\r\n");
  TEXT_CACHE in("t.txt", kOpenRead, 512, nullptr, 1);
  char line[64];
  EXPECT_STREQ(in.GetLine(line, sizeof line, 1), "first line");
  EXPECT_STREQ(in.GetLine(line, sizeof line, 0), "second\n");
  EXPECT_STREQ(in.GetLine(line, sizeof line, 1), "n=42");
  EXPECT_EQ(in.GetLine(line, sizeof line, 1), nullptr);
}

TEST_F(TextCacheTest, LongLinesAreSplitAtTheBufferSize) {
  ScratchDirectory::WriteFile("t.txt", "abcdefgh\n");
  TEXT_CACHE in("t.txt", kOpenRead, 512, nullptr, 1);
  char line[5];
  EXPECT_STREQ(in.GetLine(line, 5, 1), "abcd");
  EXPECT_STREQ(in.GetLine(line, 5, 1), "efgh");
  EXPECT_STREQ(in.GetLine(line, 5, 1), "");
  EXPECT_EQ(in.GetLine(line, 5, 1), nullptr);
}

TEST_F(TextCacheTest, SizeZeroReceivesNothing) {
  ScratchDirectory::WriteFile("t.txt", "abc\n");
  TEXT_CACHE in("t.txt", kOpenRead, 512, nullptr, 1);
  char line[4] = {'z', 'z', 'z', 'z'};
  EXPECT_EQ(in.GetLine(line, 0, 1), nullptr);
  EXPECT_EQ(line[0], 'z');
  EXPECT_STREQ(in.GetLine(line, sizeof line, 1), "abc");
}

TEST_F(TextCacheTest, CarriageReturnsAndEndMarksAreSkipped) {
  ScratchDirectory::WriteFile("t.txt", "a\rb\x1a" "c\r\n\x1a");
  TEXT_CACHE in("t.txt", kOpenRead, 512, nullptr, 1);
  char line[16];
  EXPECT_STREQ(in.GetLine(line, sizeof line, 0), "abc\n");
  EXPECT_EQ(in.GetLine(line, sizeof line, 0), nullptr);
  EXPECT_TRUE(in.AtEnd());
}

TEST_F(TextCacheTest, TextAcrossManyWindows) {
  std::string expected;
  {
    TEXT_CACHE out("t.txt", kOpenWriteNew, 16, nullptr, 1);
    for (int i = 0; i < 200; ++i) {
      out.Printf("line %d\n", i);
      expected += "line " + std::to_string(i) + "\r\n";
    }
  }
  EXPECT_EQ(ScratchDirectory::ReadFile("t.txt"), expected);
  TEXT_CACHE in("t.txt", kOpenRead, 16, nullptr, 1);
  char line[32];
  for (int i = 0; i < 200; ++i) {
    ASSERT_STREQ(in.GetLine(line, sizeof line, 1), ("line " + std::to_string(i)).c_str());
  }
  EXPECT_EQ(in.GetLine(line, sizeof line, 1), nullptr);
}

TEST_F(TextCacheTest, AppendModeStartsAtTheOldEnd) {
  ScratchDirectory::WriteFile("t.txt", "old\r\n");
  {
    TEXT_CACHE out("t.txt", kOpenAppend, 512, nullptr, 1);
    EXPECT_EQ(out.Position(), 5);
    out.PutString("new\n");
  }
  EXPECT_EQ(ScratchDirectory::ReadFile("t.txt"), "old\r\nnew\r\n");
}

TEST_F(TextCacheTest, PrintfCutsAt511Characters) {
  {
    TEXT_CACHE out("t.txt", kOpenWriteNew, 512, nullptr, 1);
    out.Printf("%s", std::string(600, 'p').c_str());
  }
  EXPECT_EQ(ScratchDirectory::ReadFile("t.txt"), std::string(511, 'p'));
}

TEST_F(TextCacheTest, SeekAndClear) {
  TEXT_CACHE io("t.txt", kOpenReadWriteNew, 8, nullptr, 1);
  io.PutString("0123456789");
  io.Seek(-3, 2);
  EXPECT_EQ(io.GetChar(), '7');
  io.Seek(1, 1);
  EXPECT_EQ(io.GetChar(), '9');
  EXPECT_EQ(io.GetChar(), -1);
  EXPECT_TRUE(io.AtEnd());
  io.Seek(0, 7);  // any other origin counts as the start
  EXPECT_EQ(io.GetChar(), '0');
  EXPECT_EQ(io.Clear(), 0);
  EXPECT_EQ(io.Position(), 0);
  io.PutString("x");
  io.Flush();
  EXPECT_EQ(ScratchDirectory::ReadFile("t.txt"), "x");
}

}  // namespace
