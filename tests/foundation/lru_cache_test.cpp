// LRU_CACHE: replacement by order of loading, write-back of dirty slots, reads past the end,
// and the I/O failures "ReadBlock" and "FlushBlock".
#include "foundation/lru_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "foundation/file_layer.h"
#include "foundation/pool.h"
#include "tests/support/expect_fatal.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr uint16_t kBlock = 16;

// Blocks of 16 bytes, each filled with its own number.
std::string NumberedBlocks(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += std::string(kBlock, static_cast<char>('0' + i));
  return bytes;
}

TEST(LruCacheTest, ReplacesTheOldestLoadedBlockAndHitsDoNotMove) {
  ScratchDirectory directory;
  ScratchDirectory::WriteFile("b.dat", NumberedBlocks(4));
  LRU_CACHE cache("b.dat", kOpenRead, kBlock, 2, nullptr, kCacheStandardFlags);
  char block[kBlock];
  struct Step {
    int32_t block;
    int64_t readsAfter;  // platform reads so far: a hit adds none
  };
  // 1 and 2 are loaded; the hit on 1 does not make it the newest, so 3 replaces 1, not 2.
  const Step steps[] = {{1, 1}, {2, 2}, {1, 2}, {3, 3}, {2, 3}, {1, 4}};
  for (const Step& step : steps) {
    ASSERT_EQ(cache.ReadRecord(block, step.block), 1);
    EXPECT_EQ(block[0], '0' + step.block);
    EXPECT_EQ(cache.BlocksRead(), step.readsAfter) << "after block " << step.block;
  }
}

TEST(LruCacheTest, WritesDirtySlotsBackAndReadsNothingPastTheEnd) {
  ScratchDirectory directory;
  ScratchDirectory::WriteFile("b.dat", NumberedBlocks(2));
  {
    LRU_CACHE cache("b.dat", kOpenUpdate, kBlock, 2, nullptr, kCacheStandardFlags);
    EXPECT_EQ(cache.Length(), 2);
    char block[kBlock];
    std::memset(block, 'u', kBlock);
    EXPECT_EQ(cache.ReadRecord(block, 2), 0);
    EXPECT_EQ(block[0], 'u');  // left alone
    const std::string x(kBlock, 'x');
    EXPECT_EQ(cache.WriteRecord(x.data(), 2), 1);
    EXPECT_EQ(cache.Length(), 3);
    EXPECT_EQ(cache.ReadRecord(block, 2), 1);
    EXPECT_EQ(block[0], 'x');
    // Loading two more blocks makes the dirty slot of block 2 the oldest and writes it back.
    EXPECT_EQ(cache.ReadRecord(block, 0), 1);
    EXPECT_EQ(ScratchDirectory::ReadFile("b.dat").size(), 2u * kBlock);
    EXPECT_EQ(cache.ReadRecord(block, 1), 1);
    EXPECT_EQ(ScratchDirectory::ReadFile("b.dat").substr(2 * kBlock), x);
    const std::string y(kBlock, 'y');
    EXPECT_EQ(cache.WriteRecord(y.data(), 1), 1);
    EXPECT_EQ(cache.Flush(), 0);
    EXPECT_EQ(ScratchDirectory::ReadFile("b.dat").substr(kBlock, kBlock), y);
    const std::string z(kBlock, 'z');
    EXPECT_EQ(cache.WriteRecord(z.data(), 0), 1);
    // Refresh forgets the slots unwritten.
    EXPECT_EQ(cache.Refresh(), 0);
    EXPECT_EQ(cache.ReadRecord(block, 0), 1);
    EXPECT_EQ(block[0], '0');
    EXPECT_EQ(cache.WriteRecord(z.data(), 0), 1);
    EXPECT_EQ(cache.ChangeSize(1), 0);
    EXPECT_EQ(cache.Length(), 1);
  }
  // ChangeSize wrote the dirty slot before cutting the file.
  EXPECT_EQ(ScratchDirectory::ReadFile("b.dat"), std::string(kBlock, 'z'));
  // The destructor writes what is still dirty.
  {
    LRU_CACHE cache("b.dat", kOpenUpdate, kBlock, 1, nullptr, kCacheStandardFlags);
    const std::string w(kBlock, 'w');
    cache.WriteRecord(w.data(), 0);
  }
  EXPECT_EQ(ScratchDirectory::ReadFile("b.dat"), std::string(kBlock, 'w'));
}

TEST(LruCacheTest, IoFailuresAreFatalWithTheirOperationWords) {
  ScratchDirectory directory;
  ScratchDirectory::WriteFile("b.dat", NumberedBlocks(3));
  ExpectFatal(
      [] {
        LRU_CACHE cache("b.dat", kOpenRead, kBlock, 1, nullptr, kCacheStandardFlags);
        // The file shrinks behind the cache's back, so the read comes up short.
        if (truncate("b.dat", kBlock) != 0) return;
        char block[kBlock];
        cache.ReadRecord(block, 2);
      },
      "I/O FAILED (ReadBlock): Program Halted");
  ExpectFatal(
      [] {
        LRU_CACHE cache("b.dat", kOpenRead, kBlock, 1, nullptr, kCacheStandardFlags);
        const std::string x(kBlock, 'x');
        cache.WriteRecord(x.data(), 0);
        cache.Flush();
      },
      "I/O FAILED (FlushBlock): Program Halted");
}

TEST(LruCacheTest, SlotsAreKeptInsideA64KWindow) {
  EXPECT_EQ(LRU_CACHE::SlotsThatFit(2048, 8), 8);
  EXPECT_EQ(LRU_CACHE::SlotsThatFit(8448, 8), 7);
  EXPECT_EQ(LRU_CACHE::SlotsThatFit(32512, 3), 2);
  EXPECT_EQ(LRU_CACHE::SlotsThatFit(1024, 0), 1);
}

}  // namespace
