// The fields of the rule rows' paths kept for a run: the record's own answers for every record,
// a path through a fixed array's cursor looked up each time, other paths and records in a kept
// place answered afresh, an unknown path fatal at its lookup, and the answers' heap memory given
// back with the cache's pool.
#include "engine/rule_field_cache.h"

#include <gtest/gtest.h>

#include "datamodel/schema_repeating_field.h"
#include "tests/engine/engine_test_fixture.h"
#include "tests/support/expect_fatal.h"
#include "tests/support/heap_in_use.h"

namespace {

constexpr const char* kSource = R"(
table Rec
  string Name max=20
  string Other max=20
  array Triple count=3
    string "" max=5
  list Items rows=3
    aggregate item
      string Code max=10
)";

class RuleFieldCacheTest : public ENGINE_TEST {};

TEST_F(RuleFieldCacheTest, AnswersAsTheRecordDoesForEveryRecordOfTheRun) {
  ENGINE_TEST_RECORD record(kSource);
  ENGINE_TEST_RECORD other(kSource);
  RULE_FIELD_CACHE cache;
  auto* triple = static_cast<SCHEMA_REPEATING_FIELD*>(record.Field("Triple"));
  for (int32_t round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    cache.BeginRow(2, 4);
    EXPECT_EQ(cache.Field(record.Get(), "Name"), record.Field("Name"));
    EXPECT_EQ(cache.Field(record.Get(), "Items[].Code"), record.Field("Items[].Code"));
    ASSERT_EQ(triple->Goto(round), 0);
    EXPECT_EQ(cache.Field(record.Get(), "Triple[]"), triple->CurrentElement());
    cache.EndRow();
    // The same places, taken by another path and another record's field.
    cache.BeginRow(2, 4);
    EXPECT_EQ(cache.Field(record.Get(), "Other"), record.Field("Other"));
    EXPECT_EQ(cache.Field(other.Get(), "Items[].Code"), other.Field("Items[].Code"));
    cache.EndRow();
    // Outside a row, and past the lookups a row keeps.
    EXPECT_EQ(cache.Field(record.Get(), "Name"), record.Field("Name"));
    cache.BeginRow(0, 0);
    for (uint16_t lookup = 0; lookup < RULE_FIELD_CACHE::kSlotsPerRow + 2; ++lookup) {
      EXPECT_EQ(cache.Field(record.Get(), lookup % 2 == 0 ? "Name" : "Other"),
                record.Field(lookup % 2 == 0 ? "Name" : "Other"));
    }
    cache.EndRow();
  }
  cache.Clear();
  cache.BeginRow(2, 4);
  EXPECT_EQ(cache.Field(record.Get(), "Name"), record.Field("Name"));
}

TEST_F(RuleFieldCacheTest, AnUnknownPathEndsTheProcessAtItsLookup) {
  ExpectFatal(
      [] {
        ENGINE_TEST_RECORD record(kSource);
        RULE_FIELD_CACHE cache;
        cache.BeginRow(1, 0);
        cache.Field(record.Get(), "Name");
        cache.EndRow();
        cache.BeginRow(1, 0);
        cache.Field(record.Get(), "Nome");
      },
      "Unknown field name Nome");
}

// A cache that lies in a pool (a member of the checks runner) and is given back without its
// destructor, as a run's runner is at the library's unload, takes its answers with it. The
// second round is the one measured: the first settles the pool table's own blocks.
TEST_F(RuleFieldCacheTest, ACacheDroppedWithItsPoolLeavesNoHeapMemory) {
  struct HOLDER : NEW_VIA_POOL {
    RULE_FIELD_CACHE cache;
  };
  ENGINE_TEST_RECORD record(kSource);
  POOL pool(4096);
  for (int round = 0; round < 2; ++round) {
    auto* first = new (&pool) HOLDER;
    const auto before = HeapInUse();
    auto* held = new (&pool) HOLDER;
    held->cache.BeginRow(3, 40);
    ASSERT_EQ(held->cache.Field(record.Get(), "Name"), record.Field("Name"));
    delete first;
    EXPECT_EQ(pool.Used(), 0);
    if (round == 1) {
      EXPECT_EQ(HeapInUse(), before);
    }
  }
}

}  // namespace
