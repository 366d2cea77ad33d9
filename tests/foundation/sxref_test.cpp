// SXREF and SXREF2: lookups, ordered iteration, the sizes SXREF2::Create chooses, and the files
// they refuse.
#include "foundation/sxref.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/cache.h"
#include "foundation/file_layer.h"
#include "foundation/pool.h"
#include "foundation/sxref2.h"
#include "foundation/sxref_record.h"
#include "tests/foundation/btree_file_check.h"
#include "tests/support/expect_fatal.h"
#include "tests/support/scratch_directory.h"

namespace {

// A 1 MB pool leaves ample room for the trees and buffers taken in these tests.
constexpr int32_t kPoolSize = 1 << 20;

// Writes the pairs in order into a fresh SXREF file, as the outside tools do.
void WritePairs(POOL& pool, const char* name,
                const std::vector<std::pair<std::string, std::string>>& pairs) {
  // The last argument, 1, starts from an empty file even if the name exists; the reading tests
  // pass 0 to keep the contents. Pairs with equal keys stay in insertion order, so the order of
  // the list matters for them.
  SXREF* sxref = new (&pool) SXREF(name, 3, kOpenUpdate, 1);
  for (const auto& [key, value] : pairs) sxref->Tree()->Insert(Record(key, value).c_str(), 0, 0);
  // The SXREF has to be gone before a caller opens the same name again, and its memory must return
  // to the pool for the Used() check in the first test.
  delete sxref;
}

TEST(SxrefTest, LooksUpAndWalksPairs) {
  ScratchDirectory directory;
  POOL pool(kPoolSize);
  WritePairs(pool, "x.idx", {{"A", "1"}, {"B", "2"}, {"K", "x"}, {"K", "y"}, {"L", "0123456789"}});
  SXREF* sxref = new (&pool) SXREF("x.idx", 3, kOpenRead, 0);
  char value[32] = "untouched";
  EXPECT_STREQ(sxref->Lookup(value, sizeof value, "A"), "1");
  EXPECT_EQ(sxref->Lookup(value, sizeof value, "C"), nullptr);
  // The value still holds "1" from the lookup before, so a lookup that finds nothing leaves the
  // caller's buffer alone.
  EXPECT_STREQ(value, "1");
  // The last of equal keys in file order.
  EXPECT_STREQ(sxref->Lookup(value, sizeof value, "K"), "y");
  // A size of 4 holds three characters and the terminator, so "0123456789" is cut to "012" and
  // still counts as found.
  EXPECT_STREQ(sxref->Lookup(value, 4, "L"), "012");
  std::strcpy(value, "untouched");
  // With size 0 there is no room even for a terminator: the stored key A is reported as nullptr
  // and nothing is written.
  EXPECT_EQ(sxref->Lookup(value, 0, "A"), nullptr);
  EXPECT_STREQ(value, "untouched");

  char key[8];
  // No key "AA" is stored; the walk starts at the first key that is not below it, which is B.
  EXPECT_EQ(sxref->FindFirst(key, sizeof key, value, sizeof value, "AA"), 0);
  EXPECT_STREQ(key, "B");
  EXPECT_STREQ(value, "2");
  EXPECT_EQ(sxref->FindNext(key, sizeof key, value, sizeof value), 0);
  EXPECT_STREQ(value, "x");
  EXPECT_EQ(sxref->FindNext(key, sizeof key, value, sizeof value), 0);
  EXPECT_STREQ(value, "y");
  // Sizes of 0 and 1: nothing, and an empty text.
  std::strcpy(key, "keep");
  // The call still consumes the pair L, which is why the next FindNext reports the end with -1.
  EXPECT_EQ(sxref->FindNext(key, 0, value, 1), 0);
  EXPECT_STREQ(key, "keep");
  EXPECT_STREQ(value, "");
  EXPECT_EQ(sxref->FindNext(key, sizeof key, value, sizeof value), -1);
  EXPECT_EQ(sxref->FindFirst(key, sizeof key, value, sizeof value, "M"), -1);
  delete sxref;

  // Without a FindFirst the walk starts at the first pair.
  sxref = new (&pool) SXREF("x.idx", 3, kOpenRead, 0);
  EXPECT_EQ(sxref->FindNext(key, sizeof key, value, sizeof value), 0);
  EXPECT_STREQ(key, "A");
  delete sxref;
  EXPECT_EQ(pool.Used(), 0);
}

TEST(SxrefTest, CreateFlagEmptiesAnExistingFile) {
  ScratchDirectory directory;
  POOL pool(kPoolSize);
  WritePairs(pool, "x.idx", {{"A", "1"}});
  SXREF* sxref = new (&pool) SXREF("x.idx", 3, kOpenUpdate, 1);
  char value[8];
  EXPECT_EQ(sxref->Lookup(value, sizeof value, "A"), nullptr);
  // A file made by this constructor has 512-byte blocks and keys up to 96, unlike the 256 and 55
  // that SXREF2::Create picks for 0 and 0.
  EXPECT_EQ(sxref->Tree()->BlockSize(), 512);
  EXPECT_EQ(sxref->Tree()->MaxKeyLength(), 96);
  delete sxref;
}

TEST(SxrefTest, Sxref2CreateChoosesSizes) {
  struct Case {
    int32_t keySize;
    int32_t blockSize;
    int16_t result;
    int32_t fileBlock;
    int32_t fileKey;
  };
  // A size of 0 asks Create to choose it. The rows fit a largest key of (block - 36) / 4, capped
  // at 2047, and blocks in multiples of 256: key 500 needs 4 * 500 + 36 = 2036, rounded up to
  // 2048; block 1024 gives 988 / 4 = 247.
  const Case cases[] = {
      {500, 0, 0, 2048, 500},   // the property index
      {0, 0, 0, 256, 55},
      {0, 1024, 0, 1024, 247},
      {2047, 0, 0, 8448, 2047},
      {0, 16384, 0, 16384, 2047},  // the largest key for the block, capped
      {3000, 0, -2, 0, 0},
      {2048, 32512, -2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.keySize) + "/" + std::to_string(c.blockSize));
    ScratchDirectory directory;
    POOL pool(kPoolSize);
    EXPECT_EQ(SXREF2::Create(&pool, "p.idx", c.keySize, c.blockSize), c.result);
    if (c.result != 0) {
      // Refused sizes must leave no file behind.
      EXPECT_FALSE(ScratchDirectory::Exists("p.idx"));
      continue;
    }
    const std::string file = ScratchDirectory::ReadFile("p.idx");
    ASSERT_EQ(file.size(), static_cast<size_t>(c.fileBlock));
    // Block size and key length are adjacent 16-bit little-endian fields at offsets 0 and 2; the
    // mask drops the upper half of each 32-bit read.
    EXPECT_EQ(static_cast<int32_t>(GetLittle32(file, 0) & 0xFFFF), c.fileBlock);
    EXPECT_EQ(static_cast<int32_t>(GetLittle32(file, 2) & 0xFFFF), c.fileKey);
  }
  ScratchDirectory directory;
  POOL pool(kPoolSize);
  // The directory does not exist, so this is -1, distinct from the -2 for refused sizes.
  EXPECT_EQ(SXREF2::Create(&pool, "missing/p.idx", 0, 0), -1);
}

TEST(SxrefTest, Sxref2LooksUpAndRefusesExcessiveKeys) {
  ScratchDirectory directory;
  POOL pool(kPoolSize);
  ASSERT_EQ(SXREF2::Create(&pool, "m.idx", 0, 0), 0);
  {
    // The tree lives in its own block so that it is closed before SXREF2 opens the file.
    BTREE tree(&pool, "m.idx", kOpenUpdate, 3, kCacheStandardFlags);
    tree.SetKeyFunctions(nullptr, SxrefRecordLength);
    tree.Insert(Record("A", "one").c_str(), 0, 0);
    tree.Insert(Record("A", "two").c_str(), 0, 0);
  }
  SXREF2* sxref = new (&pool) SXREF2("m.idx", 3, kOpenRead);
  char value[8];
  EXPECT_STREQ(sxref->Lookup(value, sizeof value, "A"), "two");
  EXPECT_EQ(sxref->Lookup(value, sizeof value, "B"), nullptr);
  delete sxref;

  // 2048 is one above the cap of SXREF2::Create. BTREE::Create accepts it, so the refusal comes
  // from the SXREF2 constructor.
  ASSERT_EQ(BTREE::Create(&pool, "big.idx", 8448, 2048, kCacheStandardFlags), 0);
  ExpectFatal(
      [] {
        POOL child(kPoolSize);
        new (&child) SXREF2("big.idx", 3, kOpenRead);
      },
      "Error: sxref big.idx excessive key size (2048)");
  ExpectFatal(
      [] {
        POOL child(kPoolSize);
        new (&child) SXREF2("absent.idx", 3, kOpenRead);
      },
      "Can not access \"absent.idx\"");
  // Its B-tree is taken from its own pool, which a local does not have.
  ExpectFatal([] { SXREF2 local("m.idx", 3, kOpenRead); }, "Object outside its pool");
}

}  // namespace
