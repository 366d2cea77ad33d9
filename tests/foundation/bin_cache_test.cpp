/*
 * Tests buffered binary file access through real files in a scratch directory: what is written
 * comes back unchanged, reads return the number of whole items, and failures are told apart from
 * the end of the file. A count below the one asked for means the data ran out, while -1 means the
 * read failed.
 */
#include "foundation/bin_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/file_layer.h"
#include "tests/support/scratch_directory.h"

namespace {

class BinCacheTest : public ::testing::Test {
 protected:
  ScratchDirectory dir_;
};

TEST_F(BinCacheTest, ItemsAcrossWindowBoundaries) {
  std::vector<uint32_t> values(1000);
  // The product wraps modulo 2 to the 32nd; the odd factor keeps all the values different, so an
  // item read from the wrong place is noticed.
  for (uint32_t i = 0; i < values.size(); ++i) values[i] = i * 2654435761u;
  {
    // The inner block destroys the writer before the file's size is checked and the file is opened
    // again.
    BIN_CACHE out("b.bin", kOpenWriteNew, 512, nullptr, 1);
    EXPECT_EQ(out.Write(values.data(), 4, 1000), 1000);
  }
  EXPECT_EQ(ScratchDirectory::ReadFile("b.bin").size(), 4000u);
  BIN_CACHE in("b.bin", kOpenRead, 512, nullptr, 1);
  uint32_t first;
  EXPECT_EQ(in.ReadU32(&first), 1);
  EXPECT_EQ(first, values[0]);
  // Room for 1200 items, though only 999 are left after the first read.
  std::vector<uint32_t> rest(1200);
  // Fewer items than asked at the end of the file.
  EXPECT_EQ(in.Read(rest.data(), 4, 1200), 999);
  EXPECT_TRUE(in.AtEnd());
  for (uint32_t i = 1; i < 1000; ++i) ASSERT_EQ(rest[i - 1], values[i]) << i;
}

TEST_F(BinCacheTest, LittleEndianReads) {
  // Seven bytes are one 16-bit item, one 32-bit item and a single byte left over.
  ScratchDirectory::WriteFile("b.bin", std::string("\x34\x12\x78\x56\x34\x12\x01", 7));
  BIN_CACHE in("b.bin", kOpenRead, 4, nullptr, 1);
  uint16_t u16;
  uint32_t u32;
  EXPECT_EQ(in.ReadU16(&u16), 1);
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(in.ReadU32(&u32), 1);
  EXPECT_EQ(u32, 0x12345678u);
  EXPECT_EQ(in.ReadU32(&u32), 0);  // one byte left: no whole item
}

TEST_F(BinCacheTest, LoadFailingDuringAReadIsAFailure) {
  ScratchDirectory::WriteFile("b.bin", std::string(2000, 'b'));
  BIN_CACHE in("b.bin", kOpenRead, 512, nullptr, 4);
  // The file shrinks after it was opened, so position 600 now lies behind its end; the read must
  // answer -1 and not a short count.
  truncate("b.bin", 100);
  char buffer[1000];
  in.Seek(600, 0);
  EXPECT_EQ(in.Read(buffer, 1, 1000), -1);
  EXPECT_TRUE(in.Failed());
}

TEST_F(BinCacheTest, FailedCacheAnswersMinusOne) {
  BIN_CACHE in("missing.bin", kOpenRead, 512, nullptr, 4);
  char buffer[4];
  EXPECT_EQ(in.Read(buffer, 1, 4), -1);
  // Writing answers 0 items where reading answers -1.
  EXPECT_EQ(in.Write(buffer, 1, 4), 0);
}

}  // namespace
