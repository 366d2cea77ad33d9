/*
 * Checks reading and writing text through a cache that holds one window of the file at a time.
 * Writing turns each line feed into a carriage return and line feed; reading skips carriage
 * returns and the end mark 0x1A, so lines come back as they were put. Written text is sure to be
 * in the file after Flush or after the TEXT_CACHE is destroyed, which is why the writers here sit
 * in blocks of their own. The third constructor argument is the window size, varied to make lines
 * cross window borders.
 */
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
  // The last argument decides about the line feed: 1 strips it, 0 keeps it. The carriage return is
  // gone either way.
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
  // The first two calls used up the eight letters, four at a time; what remains is the line feed,
  // stripped to an empty line. That differs from nullptr, which means the end.
  EXPECT_STREQ(in.GetLine(line, 5, 1), "");
  EXPECT_EQ(in.GetLine(line, 5, 1), nullptr);
}

TEST_F(TextCacheTest, SizeZeroReceivesNothing) {
  ScratchDirectory::WriteFile("t.txt", "abc\n");
  TEXT_CACHE in("t.txt", kOpenRead, 512, nullptr, 1);
  char line[4] = {'z', 'z', 'z', 'z'};
  // A size of 0 must not consume input either: the next call still returns the whole line.
  EXPECT_EQ(in.GetLine(line, 0, 1), nullptr);
  EXPECT_EQ(line[0], 'z');
  EXPECT_STREQ(in.GetLine(line, sizeof line, 1), "abc");
}

TEST_F(TextCacheTest, CarriageReturnsAndEndMarksAreSkipped) {
  // The literal is split because "\x1ac" would be read as one longer hexadecimal escape.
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
    // Lines of 8 to 10 bytes do not divide evenly into windows of 16, so many of them straddle a
    // border.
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

// PutString, PutBytes and GetLine move whole runs of a window at a time: the file and the lines
// read back are those of the character-by-character calls, across windows of every alignment,
// over text already in the file, and with carriage returns and end marks to skip.
TEST_F(TextCacheTest, BlockWritesAndReadsMatchCharacterByCharacter) {
  const std::string text = "ab\ncdefghijklmnopq\n\nrst\ruvwxyz\x1a" "0123456789ABCDEFGHIJ\n";
  for (uint32_t window : {1u, 3u, 7u, 16u, 512u}) {
    for (int32_t start : {0, 5, 17}) {
      {
        TEXT_CACHE bytes("b.txt", kOpenWriteNew, window, nullptr, 1);
        TEXT_CACHE chars("c.txt", kOpenWriteNew, window, nullptr, 1);
        // The text takes 52 bytes, 4 added carriage returns and 4 bytes of "tail", 60 in total.
        // From each start it first overwrites dots and then runs past the old end at byte 40.
        const std::string filler(40, '.');
        bytes.PutString(filler.c_str());
        for (char c : filler) chars.PutChar(c);
        bytes.Seek(start, 0);
        chars.Seek(start, 0);
        bytes.PutString(text.c_str());
        // Raw bytes: no carriage return is added at this level.
        bytes.PutBytes("tail", 4);
        for (char c : text + "tail") chars.PutChar(static_cast<unsigned char>(c));
        EXPECT_EQ(bytes.Position(), chars.Position()) << window << " " << start;
      }
      const std::string written = ScratchDirectory::ReadFile("b.txt");
      ASSERT_EQ(written, ScratchDirectory::ReadFile("c.txt")) << window << " " << start;
      for (uint16_t size : {2, 5, 64}) {
        TEXT_CACHE in("b.txt", kOpenRead, window, nullptr, 1);
        in.Seek(start, 0);
        // What GetLine must give: the characters GetChar hands out, size - 1 at most, through
        // a line feed.
        TEXT_CACHE reference("b.txt", kOpenRead, window, nullptr, 1);
        reference.Seek(start, 0);
        // With size 2 a call yields one character, and the file has at most 17 + 60 = 77 bytes, so
        // 200 rounds are enough to reach the end.
        for (int line = 0; line < 200; ++line) {
          std::string expected;
          while (expected.size() + 1 < size) {
            const int16_t c = reference.GetChar();
            // A negative value is the end of the file; characters gathered before it still form a
            // last line.
            if (c < 0) break;
            expected += static_cast<char>(c);
            if (c == '\n') break;
          }
          char buffer[64];
          const char* got = in.GetLine(buffer, size, 0);
          if (expected.empty()) {
            EXPECT_EQ(got, nullptr) << window << " " << start << " " << size;
            break;
          }
          ASSERT_NE(got, nullptr) << window << " " << start << " " << size;
          EXPECT_EQ(got, expected) << window << " " << start << " " << size << " " << line;
        }
        EXPECT_TRUE(in.AtEnd()) << window << " " << start << " " << size;
      }
    }
  }
}

TEST_F(TextCacheTest, AppendModeStartsAtTheOldEnd) {
  ScratchDirectory::WriteFile("t.txt", "old\r\n");
  {
    TEXT_CACHE out("t.txt", kOpenAppend, 512, nullptr, 1);
    // The position counts bytes in the file, carriage return included: "old" and the line end make
    // 5.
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
  // Origin 2 counts from the end: 10 - 3 = 7. Reading '7' moves to 8, and the next seek, relative
  // to the position, goes on to 9.
  io.Seek(-3, 2);
  EXPECT_EQ(io.GetChar(), '7');
  io.Seek(1, 1);
  EXPECT_EQ(io.GetChar(), '9');
  EXPECT_EQ(io.GetChar(), -1);
  EXPECT_TRUE(io.AtEnd());
  io.Seek(0, 7);  // any other origin counts as the start
  EXPECT_EQ(io.GetChar(), '0');
  EXPECT_EQ(io.Clear(), 0);
  // Clear empties the file as well as rewinding, so the "x" written next becomes the whole
  // content.
  EXPECT_EQ(io.Position(), 0);
  io.PutString("x");
  // The cache is still open, so the text has to be flushed before the file is read from outside.
  io.Flush();
  EXPECT_EQ(ScratchDirectory::ReadFile("t.txt"), "x");
}

}  // namespace
