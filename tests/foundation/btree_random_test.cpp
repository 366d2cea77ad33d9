// BTREE against std::multimap models, one per index: mixed inserts, finds, walks, deletes and
// replaces on block sizes from 64 bytes (deep trees, many splits and merges) to 2,048, with the
// file closed, checked byte by byte, searched once more opened read-only (the file then held
// whole) and reopened between batches.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/btree.h"
#include "foundation/cache.h"
#include "foundation/file_layer.h"
#include "foundation/pool.h"
#include "foundation/sxref_record.h"
#include "tests/foundation/btree_file_check.h"
#include "tests/support/scratch_directory.h"

namespace {

// Operations across all block sizes (about 4 seconds under the sanitizers).
constexpr int kTotalOperations = 102000;
// Each block size gets 102,000 / 6 = 17,000 operations, so the file is closed, checked and
// reopened 20 times per size.
constexpr int kBatch = 850;
// Fixed, so that the same build repeats the same operations and a reported operation number can be
// reached again.
constexpr uint32_t kSeed = 20240611;
// The indexes share the blocks and the free chain of one file, so a block released by one tree can
// turn up in another.
constexpr int16_t kIndexes = 3;
constexpr int kReadOnlySteps = 120;

// The mapped half of a model entry. With the map's key it stands for one stored record,
// Record(key, value), and its index value.
struct Value {
  std::string value;
  int32_t index;
};
using Model = std::multimap<std::string, Value>;

// The model's idea of the tree's position: an element, or the state -1 / -2 without one.
struct Cursor {
  // While true, only the iterator counts; while false, only the state does, and the iterator may
  // be stale.
  bool valid = false;
  Model::iterator at;
  int32_t state = BTREE::kBeforeFirst;
};

// Applies each operation to the tree and to the model of the selected index, then compares the two
// positions. The file name is relative, so a scratch directory must be current before construction
// and must outlive the run.
class RandomRun {
 public:
  RandomRun(int32_t blockSize, std::mt19937& random)
      : blockSize_(blockSize), random_(random), pool_(1 << 20), models_(kIndexes) {
    // Random records are sized to reach exactly this length, so it has to agree with the limit
    // Create gives the file for key size 0.
    maxKey_ = BTREE::MaxKeyForBlock(blockSize);
    EXPECT_EQ(BTREE::Create(&pool_, "random.idx", blockSize, 0, kCacheStandardFlags), 0);
    Open();
  }

  // Runs before the members are destroyed, so the tree goes before the pool it was allocated from.
  // It also closes the tree that a failed read-only pass leaves open; after a failed file check
  // the pointer is null and nothing happens.
  ~RandomRun() { delete tree_; }

  // A new BTREE starts on index 0 before its first entry, so the model's selection and cursor are
  // reset with it. The record length function belongs to the object, not to the file, and must be
  // set again on every opening.
  void Open() {
    // A cache smaller than the tree's height makes every level go through the file.
    const uint16_t slots = static_cast<uint16_t>(1 + random_() % 4);
    tree_ = new (&pool_) BTREE(&pool_, "random.idx", kOpenUpdate, slots, kCacheStandardFlags);
    tree_->SetKeyFunctions(nullptr, SxrefRecordLength);
    index_ = 0;
    cursor_ = Cursor{};
  }

  // Closes the file (the header is written), checks it against the models, reopens it.
  ::testing::AssertionResult CloseCheckReopen() {
    // The checker reads the file itself, so the tree has to be closed first for its changes to be
    // there.
    delete tree_;
    tree_ = nullptr;
    const BtreeFileCheck check = CheckBtreeFile("random.idx", SxrefRecordLength, true);
    if (!check.problem.empty()) return ::testing::AssertionFailure() << check.problem;
    for (int16_t i = 0; i < kIndexes; ++i) {
      const std::vector<CheckedEntry>& entries = check.entries[static_cast<size_t>(i)];
      // Equal sizes are established first because the loop below indexes the checked entries by
      // the model's count.
      if (entries.size() != models_[static_cast<size_t>(i)].size()) {
        return ::testing::AssertionFailure()
               << "index " << i << " holds " << entries.size() << " entries, model "
               << models_[static_cast<size_t>(i)].size();
      }
      size_t n = 0;
      // A multimap keeps equal keys in the order they were inserted, so this comparison also
      // proves the order of duplicates in the file.
      for (const auto& [key, value] : models_[static_cast<size_t>(i)]) {
        if (entries[n].key != Record(key, value.value) || entries[n].index != value.index) {
          return ::testing::AssertionFailure() << "index " << i << " entry " << n << " differs";
        }
        ++n;
      }
      // Kept over all batches, since the last check sees empty trees of height 0.
      maxHeight_ = std::max(maxHeight_, check.heights[static_cast<size_t>(i)]);
    }
    lastCheck_ = check;
    ::testing::AssertionResult read = ReadOnlyPass();
    if (!read) return read;
    Open();
    return ::testing::AssertionSuccess();
  }

  // Finds and walks on the closed file opened read-only, which is then read from memory.
  ::testing::AssertionResult ReadOnlyPass() {
    tree_ = new (&pool_) BTREE(&pool_, "random.idx", kOpenRead, 1, kCacheStandardFlags);
    tree_->SetKeyFunctions(nullptr, SxrefRecordLength);
    if (!tree_->HoldsWholeFile()) return ::testing::AssertionFailure() << "not held whole";
    index_ = 0;
    cursor_ = Cursor{};
    for (int i = 0; i < kReadOnlySteps; ++i) {
      // Half finds, four tenths walks, one tenth selects: only operations that leave the file and
      // the models unchanged.
      const int roll = static_cast<int>(random_() % 10);
      ::testing::AssertionResult step = roll < 5   ? Find()
                                        : roll < 9 ? Walk()
                                                   : Select(static_cast<int16_t>(random_() % kIndexes));
      if (!step) return ::testing::AssertionFailure() << "read-only: " << step.message();
    }
    delete tree_;
    tree_ = nullptr;
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult Step(bool growing) {
    // While growing, rolls 0-44 insert, 45-59 delete, 60-74 find, 75-84 walk, 85-92 replace and
    // 93-99 select. While shrinking, inserts end at 21 and deletes at 61, so deletes outnumber
    // inserts almost two to one.
    const int roll = static_cast<int>(random_() % 100);
    const int insertShare = growing ? 45 : 22;
    const int deleteShare = growing ? 15 : 40;
    if (roll < insertShare) return Insert();
    if (roll < insertShare + deleteShare) return Delete();
    if (roll < insertShare + deleteShare + 15) return Find();
    if (roll < insertShare + deleteShare + 25) return Walk();
    if (roll < insertShare + deleteShare + 33) return Replace();
    return Select(static_cast<int16_t>(random_() % kIndexes));
  }

  // Deletes every entry of every index, checking the position after each delete.
  ::testing::AssertionResult DeleteEverything() {
    for (int16_t i = 0; i < kIndexes; ++i) {
      Select(i);
      while (!model().empty()) {
        const std::string key = RandomKey();
        FindInBoth(key, static_cast<int16_t>(random_() % 3));
        // The random search can end before the first or after the last entry. The empty text sorts
        // below every generated key, so mode 1 then lands on the first entry; the model is not
        // empty here, so each pass removes one entry and the loop ends.
        if (!cursor_.valid) FindInBoth("", 1);
        ::testing::AssertionResult deleted = DeleteCurrent();
        if (!deleted) return deleted;
      }
    }
    return ::testing::AssertionSuccess();
  }

  const BtreeFileCheck& LastCheck() const { return lastCheck_; }
  int32_t MaxHeight() const { return maxHeight_; }
  size_t Entries() const {
    size_t total = 0;
    for (const Model& m : models_) total += m.size();
    return total;
  }

 private:
  Model& model() { return models_[static_cast<size_t>(index_)]; }

  // Never produces a zero byte, which would end the key or value early inside a record.
  // std::string compares characters as unsigned, so the model puts the high byte after 'd' even
  // where char is signed.
  std::string RandomText(int32_t length, bool key) {
    // A small alphabet makes equal keys common; the high byte checks unsigned ordering.
    static const char kKeyChars[] = {'a', 'b', 'c', 'd', '\xe9'};
    std::string text;
    for (int32_t i = 0; i < length; ++i) {
      text.push_back(key ? kKeyChars[random_() % 5] : static_cast<char>('A' + random_() % 26));
    }
    return text;
  }

  // A third of the maximum leaves room for a value and both zeros. For 1,024-byte blocks the
  // maximum is 247, and 82 is capped to 24; a maximum of 7 gives 2.
  int32_t KeyLengthLimit() const { return std::min<int32_t>(maxKey_ / 3, 24); }

  // One key in four may use the whole limit, the others at most 3 characters. Five letters make
  // only 5 + 25 + 125 = 155 such keys, so duplicates pile up quickly.
  std::string RandomKey() {
    const int32_t limit = KeyLengthLimit();
    // Mostly short keys, for duplicates.
    const int32_t length = 1 + static_cast<int32_t>(random_() % (random_() % 4 == 0 ? limit
                                                                  : std::min(limit, 3)));
    return RandomText(length, true);
  }

  std::string RandomValue(const std::string& key) {
    // The 2 covers the zeros after key and value. With a maximum of 247 and a 3-byte key the room
    // is 242, and case 1 below makes a record of exactly 3 + 1 + 242 + 1 = 247 bytes.
    const int32_t room = maxKey_ - static_cast<int32_t>(key.size()) - 2;
    int32_t length;
    switch (random_() % 4) {
      case 0: length = 0; break;
      case 1: length = room; break;
      default: length = static_cast<int32_t>(random_() % (std::min(room, 12) + 1)); break;
    }
    return RandomText(length, false);
  }

  // Zero and INT32_MAX are the ends of the accepted range. Negative values are refused by Insert,
  // as they would look like the position states.
  int32_t RandomIndex() {
    switch (random_() % 8) {
      case 0: return 0;
      case 1: return INT32_MAX;
      default: return static_cast<int32_t>(random_() % 1000000);
    }
  }

  ::testing::AssertionResult ExpectPosition(const char* what) {
    // Without a current entry the tree must give a null key, and GetIndex must tell which end it
    // stands at.
    if (!cursor_.valid) {
      if (tree_->GetKey() != nullptr) {
        return ::testing::AssertionFailure() << what << ": an entry is current, none expected";
      }
      if (tree_->GetIndex() != cursor_.state) {
        return ::testing::AssertionFailure()
               << what << ": state " << tree_->GetIndex() << ", expected " << cursor_.state;
      }
      return ::testing::AssertionSuccess();
    }
    const char* record = tree_->GetKey();
    if (record == nullptr) {
      return ::testing::AssertionFailure() << what << ": no current entry, expected "
                                           << cursor_.at->first;
    }
    // Comparing with the char pointer stops at the record's first zero and so covers the key
    // alone; the value behind it is compared separately. Value and index are what tell equal keys
    // apart.
    if (cursor_.at->first != record || cursor_.at->second.value != SxrefRecordValue(record) ||
        cursor_.at->second.index != tree_->GetIndex()) {
      return ::testing::AssertionFailure()
             << what << ": current " << record << "/" << SxrefRecordValue(record) << "/"
             << tree_->GetIndex() << ", expected " << cursor_.at->first << "/"
             << cursor_.at->second.value << "/" << cursor_.at->second.index;
    }
    return ::testing::AssertionSuccess();
  }

  // Positions the model as BTREE::Find does and answers what Find must answer.
  int16_t ModelFind(const std::string& key, int16_t mode) {
    Model& m = model();
    cursor_.valid = false;
    // Mode 1 takes the first entry not below the key. With entries a, c, c, searching "b" stops on
    // the first c and answers 1, while "c" stops there and answers 0. An empty model ends after
    // the last entry.
    if (mode == 1) {
      const auto at = m.lower_bound(key);
      if (at == m.end()) {
        cursor_.state = BTREE::kAfterLast;
        return 1;
      }
      cursor_.valid = true;
      cursor_.at = at;
      return at->first == key ? 0 : 1;
    }
    auto at = m.upper_bound(key);
    if (at == m.begin()) {
      cursor_.state = BTREE::kBeforeFirst;
      return 1;
    }
    // Modes 0 and 2 step back from the first greater entry, to the last equal one or else the
    // greatest smaller one. With a, c, c, searching "c" gives the second c and "b" gives a.
    --at;
    cursor_.valid = true;
    cursor_.at = at;
    return at->first == key ? 0 : 1;
  }

  ::testing::AssertionResult FindInBoth(const std::string& key, int16_t mode) {
    // Neither a valid index value nor a state, so a Find that fails to store its result is
    // noticed.
    int32_t index = -99;
    const int16_t found = tree_->Find(key.c_str(), mode, &index);
    const int16_t expected = ModelFind(key, mode);
    if (found != expected) {
      return ::testing::AssertionFailure()
             << "Find(" << key << ", " << mode << ") answered " << found;
    }
    const int32_t expectedIndex = cursor_.valid ? cursor_.at->second.index : cursor_.state;
    if (index != expectedIndex) {
      return ::testing::AssertionFailure()
             << "Find(" << key << ", " << mode << ") index " << index << ", expected "
             << expectedIndex;
    }
    return ExpectPosition("Find");
  }

  ::testing::AssertionResult Insert() {
    const std::string key = RandomKey();
    const std::string value = RandomValue(key);
    const int32_t index = RandomIndex();
    const int16_t mode = static_cast<int16_t>(random_() % 3);
    tree_->Insert(Record(key, value).c_str(), index, mode);
    Model& m = model();
    cursor_.valid = true;
    // With lower_bound as the hint, the multimap puts the new entry before all equal keys; without
    // a hint it goes behind them. These are the two placements the insert modes must produce.
    cursor_.at = mode == 1 ? m.insert(m.lower_bound(key), {key, {value, index}})
                           : m.insert({key, {value, index}});
    return ExpectPosition("Insert");
  }

  ::testing::AssertionResult Find() {
    return FindInBoth(RandomKey(), static_cast<int16_t>(random_() % 3));
  }

  ::testing::AssertionResult Walk() {
    const bool forward = random_() % 2 == 0;
    const int steps = 1 + static_cast<int>(random_() % 8);
    Model& m = model();
    for (int i = 0; i < steps; ++i) {
      const int32_t answer = forward ? tree_->Next() : tree_->Previous();
      if (forward) {
        // Stepping off the last entry gives the after-last state, from which further Next calls do
        // not move. From before the first, Next enters at the first entry, or goes straight to
        // after-last when the index is empty. The backward branch mirrors this.
        if (cursor_.valid) {
          ++cursor_.at;
          if (cursor_.at == m.end()) {
            cursor_.valid = false;
            cursor_.state = BTREE::kAfterLast;
          }
        } else if (cursor_.state == BTREE::kBeforeFirst && !m.empty()) {
          cursor_.valid = true;
          cursor_.at = m.begin();
        } else {
          cursor_.state = BTREE::kAfterLast;
        }
      } else {
        if (cursor_.valid) {
          if (cursor_.at == m.begin()) {
            cursor_.valid = false;
            cursor_.state = BTREE::kBeforeFirst;
          } else {
            --cursor_.at;
          }
        } else if (cursor_.state == BTREE::kAfterLast && !m.empty()) {
          cursor_.valid = true;
          cursor_.at = std::prev(m.end());
        } else {
          cursor_.state = BTREE::kBeforeFirst;
        }
      }
      // The call's own answer is checked here and the stored position separately below, so the two
      // cannot drift apart unseen.
      const int32_t expected = cursor_.valid ? cursor_.at->second.index : cursor_.state;
      if (answer != expected) {
        return ::testing::AssertionFailure()
               << (forward ? "Next" : "Previous") << " answered " << answer << ", expected "
               << expected;
      }
      ::testing::AssertionResult position = ExpectPosition(forward ? "Next" : "Previous");
      if (!position) return position;
    }
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult DeleteCurrent() {
    tree_->Delete();
    // With no current entry Delete must change nothing, so the model keeps its state. Otherwise
    // the entry after the deleted one becomes current, or after-last if there was none.
    if (cursor_.valid) {
      Model& m = model();
      cursor_.at = m.erase(cursor_.at);
      if (cursor_.at == m.end()) {
        cursor_.valid = false;
        cursor_.state = BTREE::kAfterLast;
      }
    }
    return ExpectPosition("Delete");
  }

  ::testing::AssertionResult Delete() {
    // Half of the deletes use the position left by the previous operation, which also tests
    // deleting right after an insert, a walk or another delete.
    if (random_() % 2 == 0 || !cursor_.valid) {
      ::testing::AssertionResult found =
          FindInBoth(RandomKey(), static_cast<int16_t>(random_() % 3));
      if (!found) return found;
    }
    return DeleteCurrent();
  }

  ::testing::AssertionResult Replace() {
    // Mode 1 can still end past the last key, so the cursor has to be tested again below.
    if (!cursor_.valid) {
      ::testing::AssertionResult found = FindInBoth(RandomKey(), 1);
      if (!found) return found;
    }
    const int32_t index = RandomIndex();
    if (!cursor_.valid) {
      // Without a current entry nothing is replaced.
      tree_->Replace(Record("a", "").c_str(), index, 0);
      return ExpectPosition("Replace without an entry");
    }
    if (random_() % 3 != 0) {
      // The same key with a longer or shorter value: rewritten where it stands.
      const std::string value = RandomValue(cursor_.at->first);
      tree_->Replace(Record(cursor_.at->first, value).c_str(), index, 0);
      // Assigned in place, so the entry keeps its rank among equal keys.
      cursor_.at->second = {value, index};
      return ExpectPosition("Replace in place");
    }
    const std::string key = RandomKey();
    const std::string value = RandomValue(key);
    const int16_t mode = static_cast<int16_t>(random_() % 3);
    tree_->Replace(Record(key, value).c_str(), index, mode);
    Model& m = model();
    // The random key may equal the current one, and then the entry stays where it is, whatever the
    // mode.
    if (key == cursor_.at->first) {
      cursor_.at->second = {value, index};
    } else {
      // Erased before the new place is looked up: lower_bound could otherwise return the very
      // entry being removed, and the hint would be invalid.
      m.erase(cursor_.at);
      cursor_.at = mode == 1 ? m.insert(m.lower_bound(key), {key, {value, index}})
                             : m.insert({key, {value, index}});
    }
    return ExpectPosition("Replace with another key");
  }

  ::testing::AssertionResult Select(int16_t index) {
    // Selecting resets the position to before the first entry, even when the index is already the
    // selected one.
    tree_->Select(index);
    index_ = index;
    cursor_ = Cursor{};
    return ExpectPosition("Select");
  }

  int32_t blockSize_;
  int32_t maxKey_;
  // Shared by all block sizes, so what one size does depends on the numbers drawn by the sizes
  // before it.
  std::mt19937& random_;
  POOL pool_;
  BTREE* tree_ = nullptr;
  std::vector<Model> models_;
  int16_t index_ = 0;
  Cursor cursor_;
  BtreeFileCheck lastCheck_;
  int32_t maxHeight_ = 0;
};

TEST(BtreeRandomTest, MatchesOrderedModelsOnEveryBlockSize) {
  std::printf("seed %u, %d operations\n", kSeed, kTotalOperations);
  std::mt19937 random(kSeed);
  const std::vector<int32_t> blockSizes = {64, 128, 256, 512, 1024, 2048};
  const int perSize = kTotalOperations / static_cast<int>(blockSizes.size());
  for (const int32_t blockSize : blockSizes) {
    SCOPED_TRACE("block size " + std::to_string(blockSize));
    ScratchDirectory directory;
    RandomRun run(blockSize, random);
    size_t peak = 0;
    // Batches start at 0, 850 and so on. Two thirds of 17,000 is 11,333, so the 14 batches
    // starting up to 11,050 grow the trees and the last 6 shrink them.
    for (int done = 0; done < perSize; done += kBatch) {
      // The tree grows for the first two thirds of the run and shrinks afterwards.
      const bool growing = done < perSize * 2 / 3;
      for (int i = 0; i < kBatch; ++i) {
        ::testing::AssertionResult step = run.Step(growing);
        ASSERT_TRUE(step) << "operation " << done + i;
      }
      peak = std::max(peak, run.Entries());
      ASSERT_TRUE(run.CloseCheckReopen()) << "after operation " << done + kBatch;
    }
    ASSERT_TRUE(run.DeleteEverything());
    ASSERT_TRUE(run.CloseCheckReopen());
    const BtreeFileCheck& check = run.LastCheck();
    for (int32_t root : check.roots) EXPECT_EQ(root, 0);
    // With all trees empty, every block except the header block must have come back to the free
    // chain; a smaller count means a block was lost.
    EXPECT_EQ(check.freeBlocks, check.blocks - 1);
    std::printf("block size %d: peak %zu entries, %d levels, %d blocks\n", blockSize, peak,
                run.MaxHeight(), check.blocks);
    // The smallest blocks must really give deep trees, or splits and merges that pass through
    // several levels would go untested.
    if (blockSize == 64) {
      EXPECT_GE(run.MaxHeight(), 4);
    }
  }
}

}  // namespace
