// PERSISTENT_STORE's lifecycle checks and STRING_STORE: records, partitions, the cursor and the
// cut rules of both foundations.
#include "foundation/string_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "build_variant.h"
#include "foundation/pool.h"
#include "foundation/sxref_record.h"
#include "tests/foundation/btree_file_check.h"
#include "tests/support/expect_fatal.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr int32_t kPoolSize = 1 << 20;

// Returns a store that is created and open, so the caller must Close it before deleting it.
// Failures are recorded with EXPECT because ASSERT cannot be used in a function that returns a
// value.
STRING_STORE* NewStore(POOL& pool, const char* name) {
  STRING_STORE* store = new (&pool) STRING_STORE();
  EXPECT_EQ(store->Create(name), 0);
  EXPECT_EQ(store->Open(name, 0), 0);
  return store;
}

TEST(PersistentStoreTest, MisuseIsFatal) {
  ScratchDirectory directory;
  // Each misuse receives a store that NewStore has already created and opened, so a single further
  // call is enough to break the rule, except for the double Close.
  struct Case {
    const char* text;
    void (*misuse)(STRING_STORE* store);
  };
  const Case cases[] = {
      {"Persistent store already created", [](STRING_STORE* s) { s->Create("s.dat"); }},
      {"Persistent store already opened", [](STRING_STORE* s) { s->Open("s.dat", 0); }},
      {"Persistent store not opened",
       [](STRING_STORE* s) {
         s->Close();
         s->Close();
       }},
      {"Persistent store not closed", [](STRING_STORE* s) { delete s; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectFatal(
        [&] {
          // The pool is made inside the fatal body, so the store and the misuse belong wholly to
          // the run that is expected to die.
          POOL pool(kPoolSize);
          c.misuse(NewStore(pool, "s.dat"));
        },
        c.text);
  }
}

TEST(StringStoreTest, KeepsRecordsInPartitions) {
  ScratchDirectory directory;
  POOL pool(kPoolSize);
  STRING_STORE* store = NewStore(pool, "s.dat");
  EXPECT_EQ(store->Insert("b", "two"), 0);
  EXPECT_EQ(store->Insert("a", "one"), 0);
  // Insert refuses a key that is present and Update one that is absent; neither replaces the
  // other.
  EXPECT_EQ(store->Insert("a", "again"), -1);
  EXPECT_EQ(store->Update("c", "three"), -1);
  EXPECT_EQ(store->Update("b", "zwei"), 0);
  char buffer[16];
  EXPECT_EQ(store->Get("b", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "zwei");
  // The size counts the terminator, so 3 bytes take "zw" from "zwei" and the cut still answers 0.
  EXPECT_EQ(store->Get("b", buffer, 3), 0);
  EXPECT_STREQ(buffer, "zw");
  EXPECT_EQ(store->Get("b", buffer, 0), -1);
  EXPECT_EQ(store->Get("c", buffer, sizeof buffer), -1);

  EXPECT_EQ(store->SelectPartition(63), 0);
  // Partitions run from 0 to 63. The refused 64 leaves 63 selected, which is why the record
  // inserted below is later found in partition 63.
  EXPECT_EQ(store->SelectPartition(64), -1);
  EXPECT_EQ(store->Get("a", buffer, sizeof buffer), -1);
  EXPECT_EQ(store->Seek(nullptr), -1);
  EXPECT_EQ(store->Insert("a", "in 63"), 0);

  EXPECT_EQ(store->SelectPartition(0), 0);
  // Selecting a partition leaves no current record; Seek has to place the cursor first.
  EXPECT_EQ(store->GetCurrentKey(buffer, sizeof buffer), -1);
  EXPECT_EQ(store->Seek(nullptr), 0);
  EXPECT_EQ(store->GetCurrentKey(buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "a");
  EXPECT_EQ(store->GetCurrentKey(buffer, 0), -1);
  // Seek stops at the first key not below the given one: "aa" is absent, so the cursor lands on
  // "b".
  EXPECT_EQ(store->Seek("aa"), 0);
  EXPECT_EQ(store->GetCurrentValue(buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "zwei");
  EXPECT_EQ(store->SetCurrentValue("deux"), 0);
  // Stepping past the last record fails and also leaves the cursor without a record, so the
  // SetCurrentValue that follows has nothing to change.
  EXPECT_EQ(store->Next(), -1);
  EXPECT_EQ(store->SetCurrentValue("none"), -1);
  EXPECT_EQ(store->Seek("c"), -1);
  EXPECT_EQ(store->Close(), 0);
  delete store;

  // Records "key\0value\0" with index 0 in a file of 1,024-byte blocks and 242-byte keys.
  const BtreeFileCheck check = CheckBtreeFile("s.dat", SxrefRecordLength, true);
  ASSERT_EQ(check.problem, "");
  EXPECT_EQ(check.blockSize, 1024);
  EXPECT_EQ(check.maxKey, 242);
  ASSERT_EQ(check.entries[0].size(), 2u);
  EXPECT_EQ(check.entries[0][0].key, Record("a", "one"));
  EXPECT_EQ(check.entries[0][1].key, Record("b", "deux"));
  EXPECT_EQ(check.entries[0][1].index, 0);
  ASSERT_EQ(check.entries[63].size(), 1u);

  // A new object opens the existing file without Create, showing that the records outlive the
  // store that wrote them.
  store = new (&pool) STRING_STORE();
  EXPECT_EQ(store->Open("s.dat", 1), 0);
  EXPECT_EQ(store->Get("a", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "one");
  EXPECT_EQ(store->Close(), 0);
  delete store;
  EXPECT_EQ(pool.Used(), 0);
}

TEST(StringStoreTest, CutsRecordsByTheFoundationsRules) {
  // Lengths given, then the answer and stored lengths expected from each foundation. The older one
  // has no answer column because it answers 0 even when it cuts.
  struct Case {
    size_t key;
    size_t value;
    int16_t newAnswer;
    size_t newKey;
    size_t newValue;
    size_t oldKey;
    size_t oldValue;
  };
  // The newer foundation cuts only when key, value and two terminators exceed 242 bytes: first the
  // key to 220, then the value to the room left. For 221 and 21 the sum is 244, so the key becomes
  // 220 and the value 20. The older one limits the key to 48 and the value to 192 separately,
  // whatever the sum.
  const Case cases[] = {
      {230, 20, 1, 220, 20, 48, 20},
      {10, 240, 1, 10, 230, 10, 192},
      {48, 192, 0, 48, 192, 48, 192},
      {49, 100, 0, 49, 100, 48, 100},
      {100, 140, 0, 100, 140, 48, 140},
      {241, 0, 1, 220, 0, 48, 0},
      {221, 21, 1, 220, 20, 48, 21},
      {60, 181, 1, 60, 180, 48, 181},
  };
  ScratchDirectory directory;
  POOL pool(kPoolSize);
  STRING_STORE* store = NewStore(pool, "cut.dat");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + "+" + std::to_string(c.value));
    // A partition for each case keeps its record alone, so Seek(nullptr) finds it and the final
    // Next must fail. The table must not outgrow the 64 partitions.
    store->SelectPartition(static_cast<int16_t>(n++));
    const std::string key(c.key, 'k');
    const std::string value(c.value, 'v');
    const int16_t answer = store->Insert(key.c_str(), value.c_str());
    // The key is looked up as it was stored, cut or not: a second insert meets the first, and
    // an update by the given key finds it.
    EXPECT_EQ(store->Insert(key.c_str(), value.c_str()), -1);
    EXPECT_EQ(store->Update(key.c_str(), value.c_str()), answer);
    ASSERT_EQ(store->Seek(nullptr), 0);
    char stored[256];
    store->GetCurrentKey(stored, sizeof stored);
    const size_t storedKey = std::strlen(stored);
    store->GetCurrentValue(stored, sizeof stored);
    const size_t storedValue = std::strlen(stored);
    if constexpr (build_variant::kNewerFoundation) {
      EXPECT_EQ(answer, c.newAnswer);
      EXPECT_EQ(storedKey, c.newKey);
      EXPECT_EQ(storedValue, c.newValue);
    } else {
      EXPECT_EQ(answer, 0);
      EXPECT_EQ(storedKey, c.oldKey);
      EXPECT_EQ(storedValue, c.oldValue);
    }
    // Composed again from the stored key, the record is cut only if it still does not fit.
    const bool stillLong = storedKey + c.value + 2 > STRING_STORE::kRecordSize;
    // The value is given in full again, but the key is already cut. For 230 and 20 the stored key
    // makes 220 + 20 + 2 = 242, which fits and answers 0; for 10 and 240 the sum is 252, so the
    // value is cut again and the answer is 1.
    EXPECT_EQ(store->SetCurrentValue(value.c_str()),
              build_variant::kNewerFoundation && stillLong ? 1 : 0);
    // Found again by the stored key (the given one when nothing was cut).
    store->GetCurrentKey(stored, sizeof stored);
    // The one-byte value always fits beside the stored key, so this answers 0 in both foundations.
    EXPECT_EQ(store->Update(stored, "u"), 0);
    ASSERT_EQ(store->Seek(nullptr), 0);
    EXPECT_EQ(store->Next(), -1) << "one record only";
  }
  EXPECT_EQ(store->Close(), 0);
  delete store;
}

}  // namespace
