// BTREE: file creation and open checks, the fatal texts of damaged files, search modes, walks,
// splits, merges and the free chain, and a file laid out by another writer.
#include "foundation/btree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "foundation/cache.h"
#include "foundation/file_layer.h"
#include "foundation/pool.h"
#include "foundation/sxref_record.h"
#include "tests/foundation/btree_file_check.h"
#include "tests/support/expect_fatal.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr int32_t kPoolSize = 1 << 20;

BTREE* OpenTree(POOL& pool, const char* name, uint16_t slots = 3) {
  return new (&pool) BTREE(&pool, name, kOpenUpdate, slots, kCacheStandardFlags);
}

int32_t DefaultKeyLength(const char* key) { return static_cast<int32_t>(std::strlen(key) + 1); }

// A copy of the bytes with one 16-bit field, or (wide) one 32-bit field, changed.
std::string Patched(std::string bytes, size_t offset, uint32_t value, bool wide) {
  if (wide) {
    PutLittle32(bytes, offset, value);
  } else {
    PutLittle16(bytes, offset, value);
  }
  return bytes;
}

// A damaged index file and the fatal text that working on it must end in.
struct DamagedFile {
  const char* what;
  std::string bytes;
  const char* text;
};

// Writes each file as d.idx in the current directory and runs the work on it in a child.
void ExpectFatalOnEach(std::span<const DamagedFile> cases, const std::function<void()>& work) {
  for (const DamagedFile& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory::WriteFile("d.idx", c.bytes);
    ExpectFatal(work, c.text);
  }
}

std::vector<std::string> WalkKeys(BTREE* tree) {
  std::vector<std::string> keys;
  tree->Select(tree->CurrentIndex());
  while (tree->Next() >= 0) keys.push_back(tree->GetKey());
  return keys;
}

TEST(BtreeTest, CreateWritesTheHeaderOfANewFile) {
  ScratchDirectory directory;
  POOL pool(kPoolSize);
  ASSERT_EQ(BTREE::Create(&pool, "new.idx", 1024, 0, kCacheStandardFlags), 0);
  std::string expected(1024, '\0');
  expected[1] = '\x04';  // block size 1,024
  expected[2] = '\xF7';  // maximum key 247
  expected[8] = '\x10';  // check word 16
  EXPECT_EQ(ScratchDirectory::ReadFile("new.idx"), expected);

  BTREE* tree = OpenTree(pool, "new.idx");
  EXPECT_EQ(tree->BlockSize(), 1024);
  EXPECT_EQ(tree->MaxKeyLength(), 247);
  EXPECT_EQ(tree->IndexCount(), 253);
  EXPECT_EQ(tree->Next(), BTREE::kAfterLast);
  delete tree;
  // Nothing changed, so the header was not written again.
  EXPECT_EQ(ScratchDirectory::ReadFile("new.idx"), expected);
  EXPECT_EQ(pool.Used(), 0);
}

TEST(BtreeTest, CreateRefusesImpossibleSizes) {
  struct Case {
    int32_t blockSize;
    int32_t keySize;
  };
  const Case cases[] = {{15, 0}, {32513, 0}, {1024, 248}, {39, 0}, {-4, 0}};
  ScratchDirectory directory;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blockSize);
    ExpectFatal(
        [&] {
          POOL pool(kPoolSize);
          BTREE::Create(&pool, "bad.idx", c.blockSize, c.keySize, kCacheStandardFlags);
        },
        "B-Tree(bad.idx) Invalid block size");
  }
  // The smallest block that holds a key of one byte, and the largest block.
  POOL pool(kPoolSize);
  EXPECT_EQ(BTREE::Create(&pool, "small.idx", 40, 0, kCacheStandardFlags), 0);
  EXPECT_EQ(BTREE::Create(&pool, "large.idx", 32512, 0, kCacheStandardFlags), 0);
  BTREE* tree = OpenTree(pool, "large.idx", 8);
  EXPECT_EQ(tree->MaxKeyLength(), 8119);
  // Eight slots of 32,512 bytes would pass the 64 KB window limit.
  EXPECT_EQ(tree->Cache()->SlotCount(), 2);
  delete tree;
}

TEST(BtreeTest, CreateAnswersNonzeroWhenTheFileCannotBeMade) {
  ScratchDirectory directory;
  POOL pool(kPoolSize);
  EXPECT_NE(BTREE::Create(&pool, "missing/dir.idx", 1024, 0, kCacheQuietOpen | kCacheFatalIo), 0);
  BTREE tree(&pool, "missing.idx", kOpenUpdate, 3, kCacheQuietOpen);
  EXPECT_FALSE(tree.IsOpen());
  EXPECT_EQ(tree.Find("a", 1, nullptr), 1);
  EXPECT_EQ(tree.Next(), BTREE::kAfterLast);
}

TEST(BtreeTest, OpeningRefusesDamagedHeaders) {
  ScratchDirectory directory;
  std::string fresh;
  {
    POOL pool(kPoolSize);
    ASSERT_EQ(BTREE::Create(&pool, "fresh.idx", 1024, 0, kCacheStandardFlags), 0);
    fresh = ScratchDirectory::ReadFile("fresh.idx");
  }
  auto with = [&](size_t offset, uint32_t value, bool wide) {
    return Patched(fresh, offset, value, wide);
  };
  std::string maxKeyZero = with(2, 0, false);
  std::string maxKeyTooLarge = with(2, 248, false);
  std::string tinyBlock(12, '\0');
  PutLittle16(tinyBlock, 0, 12);
  const DamagedFile cases[] = {
      {"empty file", "", "BTREE(d.idx): Invalid block size"},
      {"one byte", "\x04", "BTREE(d.idx): Invalid block size"},
      {"block size 0", with(0, 0, false), "BTREE(d.idx): Invalid block size"},
      {"block size 32513", with(0, 32513, false), "BTREE(d.idx): Invalid block size"},
      {"no index fits", tinyBlock, "BTREE(d.idx): Invalid header"},
      {"shorter than a block", fresh.substr(0, 512), "PQX/PQ4 storage mismatch (d.idx)"},
      {"free block changed by hand", with(4, 5, true), "PQX/PQ4 storage mismatch (d.idx)"},
      {"check word changed", with(8, 17, true), "PQX/PQ4 storage mismatch (d.idx)"},
      {"maximum key 0", maxKeyZero, "BTREE(d.idx): Invalid header"},
      {"maximum key too large", maxKeyTooLarge, "BTREE(d.idx): Invalid header"},
  };
  ExpectFatalOnEach(cases, [] {
    POOL pool(kPoolSize);
    OpenTree(pool, "d.idx");
  });
}

// A two-level tree of 64-byte blocks laid out by hand:
//   block 1, root: {child 2, index 20, "m"}, rightmost child 3
//   block 2, leaf: {0, 10, "a"}, {0, 11, "b"}
//   block 3, leaf: {0, 30, "x"}
std::string SmallTree() {
  std::string file(4 * 64, '\0');
  PutLittle16(file, 0, 64);
  PutLittle16(file, 2, 7);
  PutLittle32(file, 8, 1 + 16);
  PutLittle32(file, 12, 1);
  auto entry = [&](size_t at, uint32_t child, uint32_t index, char key) {
    PutLittle32(file, at, child);
    PutLittle32(file, at + 4, index);
    file[at + 8] = key;
  };
  PutLittle16(file, 64, 12);
  entry(64 + 2, 2, 20, 'm');
  PutLittle32(file, 64 + 12, 3);
  PutLittle16(file, 128, 22);
  entry(128 + 2, 0, 10, 'a');
  entry(128 + 12, 0, 11, 'b');
  PutLittle16(file, 192, 12);
  entry(192 + 2, 0, 30, 'x');
  return file;
}

TEST(BtreeTest, ReadsATreeLaidOutByHand) {
  ScratchDirectory directory;
  ScratchDirectory::WriteFile("t.idx", SmallTree());
  POOL pool(kPoolSize);
  BTREE* tree = new (&pool) BTREE(&pool, "t.idx", kOpenRead, 1, kCacheStandardFlags);
  EXPECT_EQ(WalkKeys(tree), (std::vector<std::string>{"a", "b", "m", "x"}));
  int32_t index = 0;
  EXPECT_EQ(tree->Find("m", 1, &index), 0);
  EXPECT_EQ(index, 20);
  EXPECT_EQ(tree->Previous(), 11);
  EXPECT_EQ(tree->Find("c", 0, &index), 1);
  EXPECT_EQ(index, 11);
  EXPECT_EQ(tree->Next(), 20);
  EXPECT_EQ(tree->Next(), 30);
  EXPECT_EQ(tree->Next(), BTREE::kAfterLast);
  delete tree;
}

TEST(BtreeTest, DamagedNodesAreFatal) {
  ScratchDirectory directory;
  const std::string good = SmallTree();
  auto with = [&](size_t offset, uint32_t value, bool wide) {
    return Patched(good, offset, value, wide);
  };
  std::string rootOutside = with(12, 9, true);
  PutLittle32(rootOutside, 8, 9 + 16);
  std::string unterminated = good;
  unterminated[192 + 11] = 'y';  // the zero after "x" in block 3
  std::string freeOutside = with(4, 50, true);
  PutLittle32(freeOutside, 8, 50 + 1 + 16);
  // The chain's first block is the live leaf 3, which the split below would take and overwrite.
  std::string freeIsLive = with(4, 3, true);
  PutLittle32(freeIsLive, 8, 3 + 1 + 16);
  // Roots whose 32 bits read as negative block numbers; the check word wraps.
  std::string rootAllOnes = with(12, 0xFFFFFFFFu, true);
  PutLittle32(rootAllOnes, 8, 0xFFFFFFFFu + 16);
  std::string rootHighBit = with(12, 0x80000000u, true);
  PutLittle32(rootHighBit, 8, 0x80000000u + 16);
  const DamagedFile cases[] = {
      {"root outside the file", rootOutside, "BTREE: Invalid pointer (9, 4)"},
      {"root FF FF FF FF", rootAllOnes, "BTREE: Invalid pointer (-1, 4)"},
      {"root 80 00 00 00", rootHighBit, "BTREE: Invalid pointer (-2147483648, 4)"},
      {"used below 2", with(128, 1, false), "BTREE: Invalid internal node"},
      {"used past the block", with(128, 61, false), "BTREE: Invalid internal node"},
      {"entry past used", with(128, 17, false), "BTREE: Invalid internal node"},
      {"key not terminated in its entry", unterminated, "BTREE: Invalid internal node"},
      {"child outside the file", with(64 + 2, 4, true), "BTREE: Invalid pointer (4, 4)"},
      {"leaf child in an inner node", with(64 + 12, 0, true), "BTREE: Invalid internal node"},
      {"child in a leaf", with(128 + 2, 3, true), "BTREE: Invalid internal node"},
      {"negative index value", with(128 + 6, 0x80000000u, true), "BTREE: Invalid internal node"},
      {"a child that is its own parent", with(64 + 12, 1, true), "BTREE: Invalid pointer (1, 4)"},
      // Only the updates below reach these two.
      {"free chain outside the file", freeOutside, "BTREE: Invalid pointer (50, 4)"},
      {"free chain into a live node", freeIsLive, "BTREE: Invalid pointer (3, 4)"},
  };
  ExpectFatalOnEach(cases, [] {
    POOL pool(kPoolSize);
    BTREE* tree = OpenTree(pool, "d.idx");
    tree->Find("z", 1, nullptr);
    tree->Select(0);
    while (tree->Next() >= 0) {
    }
    // Fills block 3 so that it splits and needs a block.
    for (char c = 'n'; c < 'x'; ++c) tree->Insert(std::string(5, c).c_str(), 1, 0);
  });
  // A file opened read-only is read from memory, with the same checks.
  ExpectFatalOnEach(std::span(cases).first(std::size(cases) - 2), [] {
    POOL pool(kPoolSize);
    BTREE* tree = new (&pool) BTREE(&pool, "d.idx", kOpenRead, 1, kCacheStandardFlags);
    if (!tree->HoldsWholeFile()) return;
    tree->Find("z", 1, nullptr);
    tree->Select(0);
    while (tree->Next() >= 0) {
    }
  });
}

// Every node passes its own check, but the leaves lie at unequal depths: removing "a" merges leaf
// 2 with its inner sibling 3, and the node the tree writes mixes a leaf child with inner ones.
// The tree does not take that node as it wrote it: reading it back is the check that ends it.
TEST(BtreeTest, AMergeAcrossUnequalDepthsIsFatal) {
  ScratchDirectory directory;
  std::string file(6 * 64, '\0');
  PutLittle16(file, 0, 64);
  PutLittle16(file, 2, 7);
  PutLittle32(file, 8, 1 + 16);
  PutLittle32(file, 12, 1);
  auto node = [&](int block, std::initializer_list<std::pair<uint32_t, char>> entries,
                  uint32_t rightmost) {
    size_t at = static_cast<size_t>(block) * 64 + 2;
    for (const auto& [child, key] : entries) {
      PutLittle32(file, at, child);
      PutLittle32(file, at + 4, static_cast<uint32_t>(key));
      file[at + 8] = key;
      at += 10;
    }
    PutLittle16(file, static_cast<size_t>(block) * 64, static_cast<uint32_t>(at % 64));
    PutLittle32(file, at, rightmost);
  };
  node(1, {{2, 'm'}}, 3);
  node(2, {{0, 'a'}}, 0);
  node(3, {{4, 't'}}, 5);
  node(4, {{0, 's'}}, 0);
  node(5, {{0, 'x'}}, 0);
  ScratchDirectory::WriteFile("u.idx", file);
  ExpectFatal(
      [] {
        POOL pool(kPoolSize);
        BTREE* tree = OpenTree(pool, "u.idx");
        if (tree->Find("a", 1, nullptr) != 0) return;
        tree->Delete();
      },
      "BTREE: Invalid internal node");
}

TEST(BtreeTest, OnlySmallReadOnlyFilesAreHeldWhole) {
  ScratchDirectory directory;
  ScratchDirectory::WriteFile("t.idx", SmallTree());
  POOL pool(kPoolSize);
  for (const int16_t mode : {kOpenRead, kOpenUpdate}) {
    BTREE* tree = new (&pool) BTREE(&pool, "t.idx", mode, 1, kCacheStandardFlags);
    EXPECT_EQ(tree->HoldsWholeFile(), mode == kOpenRead);
    EXPECT_EQ(WalkKeys(tree), (std::vector<std::string>{"a", "b", "m", "x"}));
    delete tree;
  }
  // One block more than the limit is read block by block.
  const int32_t blocks = static_cast<int32_t>(BTREE_NODE_CACHE::kWholeFileLimit / 64) + 1;
  std::string large = SmallTree();
  large.resize(static_cast<size_t>(blocks) * 64, '\0');
  ScratchDirectory::WriteFile("large.idx", large);
  BTREE* tree = new (&pool) BTREE(&pool, "large.idx", kOpenRead, 1, kCacheStandardFlags);
  EXPECT_FALSE(tree->HoldsWholeFile());
  EXPECT_EQ(WalkKeys(tree), (std::vector<std::string>{"a", "b", "m", "x"}));
  delete tree;
}

TEST(BtreeTest, SelectOutsideTheIndexesIsFatal) {
  ScratchDirectory directory;
  POOL pool(kPoolSize);
  ASSERT_EQ(BTREE::Create(&pool, "s.idx", 1024, 0, kCacheStandardFlags), 0);
  for (int16_t index : {int16_t{-1}, int16_t{253}}) {
    ExpectFatal(
        [&] {
          POOL child(kPoolSize);
          OpenTree(child, "s.idx")->Select(index);
        },
        "BTREE: Invalid select (" + std::to_string(index) + ")");
  }
}

TEST(BtreeTest, InsertRefusesOverlongKeysAndNegativeIndexes) {
  ScratchDirectory directory;
  POOL pool(kPoolSize);
  ASSERT_EQ(BTREE::Create(&pool, "k.idx", 1024, 0, kCacheStandardFlags), 0);
  {
    BTREE* tree = OpenTree(pool, "k.idx");
    tree->Insert(std::string(246, 'k').c_str(), 0, 0);  // 247 bytes with its zero
    EXPECT_EQ(tree->Find(std::string(246, 'k').c_str(), 1, nullptr), 0);
    delete tree;
  }
  {
    // A pointer into the node buffer that runs on past the key, through the index value 'AAAA'
    // in front of it: longer than any key of the file, so it is refused, not copied.
    BTREE* tree = OpenTree(pool, "k.idx");
    tree->Insert(std::string(246, 'm').c_str(), 0x41414141, 0);
    ASSERT_EQ(tree->Find(std::string(246, 'm').c_str(), 1, nullptr), 0);
    const char* runOn = tree->GetKey() - 4;
    int32_t index = 0;
    EXPECT_EQ(tree->Find(runOn, 1, &index), 1);
    EXPECT_EQ(index, BTREE::kAfterLast);
    EXPECT_EQ(tree->GetKey(), nullptr);
    ASSERT_EQ(tree->Find(std::string(246, 'm').c_str(), 1, nullptr), 0);
    EXPECT_EQ(tree->Find(tree->GetKey() - 4, 0, &index), 1);
    EXPECT_EQ(index, BTREE::kBeforeFirst);
    // A key of the node buffer within the limit is still found.
    ASSERT_EQ(tree->Find(std::string(246, 'm').c_str(), 1, nullptr), 0);
    EXPECT_EQ(tree->Find(tree->GetKey(), 0, &index), 0);
    EXPECT_EQ(index, 0x41414141);
    delete tree;
  }
  ExpectFatal(
      [] {
        POOL child(kPoolSize);
        OpenTree(child, "k.idx")->Insert(std::string(247, 'k').c_str(), 0, 0);
      },
      "BTREE: Invalid (Key,Index)");
  ExpectFatal(
      [] {
        POOL child(kPoolSize);
        OpenTree(child, "k.idx")->Insert("k", -1, 0);
      },
      "BTREE: Invalid (Key,Index)");
}

TEST(BtreeTest, WalksInKeyOrderBothWays) {
  ScratchDirectory directory;
  POOL pool(kPoolSize);
  ASSERT_EQ(BTREE::Create(&pool, "w.idx", 1024, 0, kCacheStandardFlags), 0);
  BTREE* tree = OpenTree(pool, "w.idx");
  tree->Insert("b", 2, 0);
  tree->Insert("a", 1, 0);
  tree->Insert("c", 3, 0);
  tree->Select(0);
  std::vector<std::pair<int32_t, std::string>> seen;
  for (int32_t index = tree->Next(); index >= 0; index = tree->Next()) {
    seen.push_back({index, tree->GetKey()});
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, std::string>>{{1, "a"}, {2, "b"}, {3, "c"}}));
  EXPECT_EQ(tree->Next(), BTREE::kAfterLast);
  EXPECT_EQ(tree->GetKey(), nullptr);
  EXPECT_EQ(tree->Previous(), 3);
  EXPECT_STREQ(tree->GetKey(), "c");
  EXPECT_EQ(tree->Previous(), 2);
  EXPECT_EQ(tree->Previous(), 1);
  EXPECT_EQ(tree->Previous(), BTREE::kBeforeFirst);
  EXPECT_EQ(tree->Previous(), BTREE::kBeforeFirst);
  EXPECT_EQ(tree->Next(), 1);
  delete tree;
}

TEST(BtreeTest, EqualKeysKeepTheirOrderAndFindModesPickEnds) {
  ScratchDirectory directory;
  POOL pool(kPoolSize);
  ASSERT_EQ(BTREE::Create(&pool, "e.idx", 1024, 0, kCacheStandardFlags), 0);
  BTREE* tree = OpenTree(pool, "e.idx");
  tree->Insert("j", 9, 0);
  tree->Insert("l", 9, 0);
  for (int32_t i = 1; i <= 3; ++i) tree->Insert("k", i, 0);
  int32_t index = 0;
  EXPECT_EQ(tree->Find("k", 1, &index), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(tree->Find("k", 0, &index), 0);
  EXPECT_EQ(index, 3);
  tree->Insert("k", 4, 1);
  EXPECT_EQ(tree->GetIndex(), 4);
  EXPECT_EQ(tree->Previous(), 9);
  EXPECT_EQ(tree->Find("k", 1, &index), 0);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(tree->Next(), 1);

  // Past every key: mode 1 finds nothing after it, mode 0 stays on the greatest key.
  EXPECT_EQ(tree->Find("z", 1, &index), 1);
  EXPECT_EQ(index, BTREE::kAfterLast);
  EXPECT_EQ(tree->Find("z", 0, &index), 1);
  EXPECT_STREQ(tree->GetKey(), "l");
  // Before every key: mode 0 is at the start, mode 1 on the first key.
  EXPECT_EQ(tree->Find("a", 0, &index), 1);
  EXPECT_EQ(index, BTREE::kBeforeFirst);
  EXPECT_EQ(tree->Find("a", 1, &index), 1);
  EXPECT_STREQ(tree->GetKey(), "j");
  delete tree;
}

TEST(BtreeTest, SplitsTheRootAndReusesFreedBlocks) {
  ScratchDirectory directory;
  POOL pool(kPoolSize);
  ASSERT_EQ(BTREE::Create(&pool, "f.idx", 64, 0, kCacheStandardFlags), 0);
  BTREE* tree = OpenTree(pool, "f.idx");
  // Entries of 10 bytes: five fill a 64-byte node, the sixth splits it at the entry that holds
  // byte 32 ("d", which starts there).
  const std::vector<std::string> keys = {"a", "b", "c", "d", "e", "f"};
  for (const std::string& key : keys) tree->Insert(key.c_str(), 0, 0);
  delete tree;
  BtreeFileCheck check = CheckBtreeFile("f.idx", DefaultKeyLength, true);
  ASSERT_EQ(check.problem, "");
  EXPECT_EQ(check.heights[0], 2);
  const std::string file = ScratchDirectory::ReadFile("f.idx");
  const uint32_t root = GetLittle32(file, 12);
  EXPECT_EQ(static_cast<unsigned char>(file[root * 64]), 2 + 10);  // one separator
  EXPECT_EQ(file.substr(root * 64 + 2 + 8, 2), std::string("d\0", 2));
  const int32_t blocks = check.blocks;

  tree = OpenTree(pool, "f.idx");
  for (size_t i = 0; i < keys.size(); ++i) {
    tree->Find("", 1, nullptr);
    tree->Delete();
  }
  EXPECT_EQ(tree->Next(), BTREE::kAfterLast);
  delete tree;
  check = CheckBtreeFile("f.idx", DefaultKeyLength, true);
  ASSERT_EQ(check.problem, "");
  EXPECT_EQ(check.roots[0], 0);
  EXPECT_EQ(check.freeBlocks, blocks - 1);

  tree = OpenTree(pool, "f.idx");
  for (const std::string& key : keys) tree->Insert(key.c_str(), 0, 0);
  delete tree;
  check = CheckBtreeFile("f.idx", DefaultKeyLength, true);
  ASSERT_EQ(check.problem, "");
  EXPECT_EQ(check.blocks, blocks);
  EXPECT_EQ(check.freeBlocks, 0);
}

TEST(BtreeTest, DeletingAnInnerEntryMovesItsPredecessorUp) {
  ScratchDirectory directory;
  POOL pool(kPoolSize);
  ASSERT_EQ(BTREE::Create(&pool, "p.idx", 64, 0, kCacheStandardFlags), 0);
  BTREE* tree = OpenTree(pool, "p.idx");
  // Five entries of 11 bytes fill a node; the sixth splits it at "kc". "kbb" then gives the left
  // leaf an entry to spare, so that it keeps its fill when the predecessor leaves it.
  for (const char* key : {"ka", "kb", "kc", "kd", "ke", "kf", "kbb"}) tree->Insert(key, 7, 0);
  delete tree;
  auto rootKey = [] {
    const std::string file = ScratchDirectory::ReadFile("p.idx");
    const uint32_t root = GetLittle32(file, 12);
    return std::string(file.c_str() + root * 64 + 2 + 8);
  };
  ASSERT_EQ(rootKey(), "kc");

  tree = OpenTree(pool, "p.idx");
  ASSERT_EQ(tree->Find("kc", 1, nullptr), 0);
  tree->Delete();
  // The entry that followed the deleted one is current.
  EXPECT_STREQ(tree->GetKey(), "kd");
  delete tree;
  EXPECT_EQ(rootKey(), "kbb");
  const BtreeFileCheck check = CheckBtreeFile("p.idx", DefaultKeyLength, true);
  ASSERT_EQ(check.problem, "");
  std::vector<std::string> keys;
  for (const CheckedEntry& entry : check.entries[0]) keys.push_back(entry.key.c_str());
  EXPECT_EQ(keys, (std::vector<std::string>{"ka", "kb", "kbb", "kd", "ke", "kf"}));
}

TEST(BtreeTest, ReplaceRewritesAnEqualKeyWhereItStands) {
  ScratchDirectory directory;
  POOL pool(kPoolSize);
  ASSERT_EQ(BTREE::Create(&pool, "r.idx", 128, 0, kCacheStandardFlags), 0);
  BTREE* tree = OpenTree(pool, "r.idx");
  tree->SetKeyFunctions(nullptr, SxrefRecordLength);
  // Nine entries of 12 bytes nearly fill a 128-byte node.
  for (const char* key : {"a", "b", "c", "d", "e", "f", "g", "h", "i"}) {
    tree->Insert(Record(key, "v").c_str(), 1, 0);
  }
  ASSERT_EQ(tree->Find("c", 2, nullptr), 0);
  // A longer value of the same key: the node splits under it and it stays current.
  tree->Replace(Record("c", std::string(20, 'w')).c_str(), 5, 0);
  EXPECT_STREQ(tree->GetKey(), "c");
  EXPECT_EQ(std::string(SxrefRecordValue(tree->GetKey())), std::string(20, 'w'));
  EXPECT_EQ(tree->GetIndex(), 5);
  EXPECT_EQ(tree->Next(), 1);
  EXPECT_STREQ(tree->GetKey(), "d");
  // Another key: the entry moves.
  tree->Replace(Record("z", "").c_str(), 6, 0);
  EXPECT_STREQ(tree->GetKey(), "z");
  EXPECT_EQ(WalkKeys(tree),
            (std::vector<std::string>{"a", "b", "c", "e", "f", "g", "h", "i", "z"}));
  delete tree;
  const BtreeFileCheck check = CheckBtreeFile("r.idx", SxrefRecordLength, true);
  EXPECT_EQ(check.problem, "");
  EXPECT_EQ(check.heights[0], 2);
}

TEST(BtreeTest, ClearEmptiesEveryIndex) {
  ScratchDirectory directory;
  POOL pool(kPoolSize);
  ASSERT_EQ(BTREE::Create(&pool, "c.idx", 64, 0, kCacheStandardFlags), 0);
  BTREE* tree = OpenTree(pool, "c.idx");
  for (int i = 0; i < 40; ++i) tree->Insert(std::to_string(i).c_str(), i, 0);
  tree->Select(5);
  tree->Insert("five", 5, 0);
  tree->Clear();
  EXPECT_EQ(tree->CurrentIndex(), 0);
  EXPECT_EQ(tree->Next(), BTREE::kAfterLast);
  tree->Select(5);
  EXPECT_EQ(tree->Next(), BTREE::kAfterLast);
  tree->Insert("again", 1, 0);
  delete tree;
  const BtreeFileCheck check = CheckBtreeFile("c.idx", DefaultKeyLength, true);
  ASSERT_EQ(check.problem, "");
  EXPECT_EQ(check.blocks, 2);
  EXPECT_EQ(check.entries[5].size(), 1u);
  EXPECT_TRUE(check.entries[0].empty());
}

// Records "k0000" to "k0599" with two values each, and a run of 80 equal keys "m" that spans
// several nodes, in an index 0 and an index 7, as a bulk loader lays them out.
std::vector<CheckedEntry> BulkEntries() {
  std::vector<CheckedEntry> entries;
  char key[16];
  for (int i = 0; i < 600; ++i) {
    std::snprintf(key, sizeof key, "k%04d", i);
    entries.push_back({Record(key, "first"), i});
    entries.push_back({Record(key, "second value"), i});
  }
  for (int i = 0; i < 80; ++i) entries.push_back({Record("m", std::to_string(i)), i});
  return entries;
}

TEST(BtreeTest, ReadsAndUpdatesABulkLoadedFile) {
  ScratchDirectory directory;
  const std::vector<CheckedEntry> entries = BulkEntries();
  std::vector<CheckedEntry> other(entries.begin(), entries.begin() + 100);
  ScratchDirectory::WriteFile(
      "bulk.idx", BuildBulkLoadedFile(512, 119, {{0, entries}, {7, other}}, 3));
  const BtreeFileCheck before = CheckBtreeFile("bulk.idx", SxrefRecordLength, false);
  ASSERT_EQ(before.problem, "");
  ASSERT_GE(before.heights[0], 3);

  POOL pool(kPoolSize);
  BTREE* tree = OpenTree(pool, "bulk.idx");
  tree->SetKeyFunctions(nullptr, SxrefRecordLength);
  size_t n = 0;
  for (int32_t index = tree->Next(); index >= 0; index = tree->Next(), ++n) {
    ASSERT_LT(n, entries.size());
    ASSERT_EQ(Record(tree->GetKey(), SxrefRecordValue(tree->GetKey())), entries[n].key);
    ASSERT_EQ(index, entries[n].index);
  }
  EXPECT_EQ(n, entries.size());
  for (int32_t index = tree->Previous(); index >= 0; index = tree->Previous()) --n;
  EXPECT_EQ(n, 0u);
  int32_t index = 0;
  EXPECT_EQ(tree->Find("m", 1, &index), 0);
  EXPECT_STREQ(SxrefRecordValue(tree->GetKey()), "0");
  EXPECT_EQ(tree->Find("m", 2, &index), 0);
  EXPECT_STREQ(SxrefRecordValue(tree->GetKey()), "79");
  EXPECT_EQ(tree->Find("k0300", 0, &index), 0);
  EXPECT_STREQ(SxrefRecordValue(tree->GetKey()), "second value");
  tree->Select(7);
  EXPECT_EQ(tree->Find("k0049", 1, &index), 0);
  EXPECT_EQ(index, 49);

  // Updates on the foreign tree. The first split takes a block of the free chain.
  std::multimap<std::string, std::string> model;
  for (const CheckedEntry& entry : entries) {
    model.insert({entry.key.c_str(), SxrefRecordValue(entry.key.c_str())});
  }
  auto insert = [&](int i) {
    char key[16];
    std::snprintf(key, sizeof key, "k%04d", 1000 + i);
    ASSERT_EQ(tree->Find(key, 1, nullptr), 1);
    tree->Insert(Record(key, "new").c_str(), 1, 0);
    model.insert({key, "new"});
  };
  tree->Select(0);
  for (int i = 0; i < 20; ++i) insert(i);
  delete tree;
  const BtreeFileCheck split = CheckBtreeFile("bulk.idx", SxrefRecordLength, false);
  ASSERT_EQ(split.problem, "");
  EXPECT_EQ(split.blocks, before.blocks);
  EXPECT_LT(split.freeBlocks, 3);

  tree = OpenTree(pool, "bulk.idx");
  tree->SetKeyFunctions(nullptr, SxrefRecordLength);
  for (int i = 20; i < 300; ++i) insert(i);
  for (int i = 0; i < 900; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "k%04d", i % 600);
    ASSERT_EQ(tree->Find(key, 1, nullptr), 0);
    tree->Delete();
    model.erase(model.lower_bound(key));
  }
  delete tree;
  const BtreeFileCheck after = CheckBtreeFile("bulk.idx", SxrefRecordLength, false);
  ASSERT_EQ(after.problem, "");
  ASSERT_EQ(after.entries[0].size(), model.size());
  n = 0;
  for (const auto& [key, value] : model) {
    EXPECT_EQ(after.entries[0][n].key, Record(key, value)) << n;
    ++n;
  }
  EXPECT_EQ(after.entries[7].size(), 100u);
}

}  // namespace
