/*
 * Checks field descriptors built by hand in a memory pool, with no schema file and no record:
 * child lookup by name, type codes and flags, the room check for containers, and the copying of
 * texts. Each test makes its own POOL and constructs descriptors in it with placement new. A
 * container's constructor takes only the slot count, so the tests fill the children slots
 * afterwards.
 */
#include "datamodel/schema_field_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/pool.h"

namespace {

TEST(SchemaFieldInfoTest, FindChildMatchesWholeNameWithLetterCase) {
  POOL pool(4096);
  SCHEMA_TABLE_INFO* table = new (&pool) SCHEMA_TABLE_INFO(4);
  const char* names[] = {"Age", nullptr, "AgeUnits"};
  for (uint16_t i = 0; i < 3; ++i) {
    SCHEMA_BOOL_FIELD_INFO* child = new (&pool) SCHEMA_BOOL_FIELD_INFO(0);
    child->SetName(names[i]);
    table->children[i] = child;
  }
  // Slot 3 stays empty and is passed over.
  EXPECT_EQ(table->FindChild("Age"), 0);
  EXPECT_EQ(table->FindChild("AgeUnits"), 2);
  EXPECT_EQ(table->FindChild("age"), -1);
  EXPECT_EQ(table->FindChild("Ag"), -1);
  // A child without a name compares as the empty text.
  EXPECT_EQ(table->FindChild(""), 1);
  // Only the table is deleted. It was the pool's first object, so giving it back takes the
  // children made after it along, and the level returns to 0.
  delete table;
  EXPECT_EQ(pool.Used(), 0);
}

// The search starts behind the last child found only where no name repeats; otherwise the first
// of equal names is found whatever was looked up before.
TEST(SchemaFieldInfoTest, FindChildInAnyOrderAndWithRepeatedNames) {
  POOL pool(4096);
  struct CASE {
    std::vector<const char*> names;
    std::vector<std::pair<const char*, int16_t>> lookups;
  } cases[] = {
      {{"A", "B", "C", "D"},
       {{"C", 2}, {"D", 3}, {"A", 0}, {"B", 1}, {"C", 2}, {"X", -1}, {"D", 3}}},
      {{"A", "B", "A", "C"}, {{"B", 1}, {"A", 0}, {"C", 3}, {"A", 0}}},
  };
  // The first list jumps ahead, back to the start and past a miss, so a remembered position must
  // not hide earlier children. In the second list "A" sits at 0 and 2: a search starting behind
  // "B" at 1 would answer 2, but 0 is expected.
  for (const CASE& c : cases) {
    SCHEMA_TABLE_INFO* table =
        new (&pool) SCHEMA_TABLE_INFO(static_cast<uint16_t>(c.names.size()));
    for (uint16_t i = 0; i < c.names.size(); ++i) {
      SCHEMA_BOOL_FIELD_INFO* child = new (&pool) SCHEMA_BOOL_FIELD_INFO(0);
      child->SetName(c.names[i]);
      table->children[i] = child;
    }
    for (const auto& [name, index] : c.lookups) EXPECT_EQ(table->FindChild(name), index) << name;
    delete table;
  }
  EXPECT_EQ(pool.Used(), 0);
}

TEST(SchemaFieldInfoTest, TypeSubtypeAndBiuOfEveryClass) {
  POOL pool(8192);
  struct Case {
    SCHEMA_FIELD_INFO* info;
    uint16_t type;
    uint16_t subType;
    uint16_t biu;
  };
  // This one descriptor is also the element of the array, list and list array below. Those must
  // answer subtype 0 and flag 0 for themselves, although their element has 3 and 1.
  SCHEMA_STRING_FIELD_INFO* alnum = new (&pool) SCHEMA_STRING_FIELD_INFO(10, kSubtypeAlphaNumeric);
  alnum->biuAllowed = 1;
  SCHEMA_SHORT_FIELD_INFO* ranged = new (&pool) SCHEMA_SHORT_FIELD_INFO();
  ranged->biuAllowed = 1;
  const Case cases[] = {
      {alnum, kTypeString, 3, 1},
      {new (&pool) SCHEMA_MASKED_FIELD_INFO("#####", 1), kTypeMasked, 0, 0},
      {new (&pool) SCHEMA_FILENAME_FIELD_INFO(20, 1, 0), kTypeFileName, 0, 0},
      {new (&pool) SCHEMA_DIRNAME_FIELD_INFO(20, 0, 1), kTypeDirName, 0, 0},
      {new (&pool) SCHEMA_BOOL_FIELD_INFO(1), kTypeBool, 0, 1},
      {new (&pool) SCHEMA_BYTE_FIELD_INFO(), kTypeByte, 0, 0},
      {ranged, kTypeShort, 0, 1},
      {new (&pool) SCHEMA_LONG_FIELD_INFO(), kTypeLong, 0, 0},
      {new (&pool) SCHEMA_FLOAT_FIELD_INFO(2), kTypeFloat, 0, 0},
      {new (&pool) SCHEMA_FIXED_FIELD_INFO(2), kTypeFixed, 0, 0},
      {new (&pool) SCHEMA_DATE_FIELD_INFO(), kTypeDate, 0, 0},
      {new (&pool) SCHEMA_TIME_FIELD_INFO(), kTypeTime, 0, 0},
      {new (&pool) SCHEMA_DATE_TIME_FIELD_INFO(), kTypeDateTime, 0, 0},
      {new (&pool) SCHEMA_MEMO_FIELD_INFO(100, 10, 5), kTypeMemo, 0, 0},
      {new (&pool) SCHEMA_BLOB_FIELD_INFO(100), kTypeBlob, 0, 0},
      {new (&pool) SCHEMA_ARRAY_FIELD_INFO(alnum, 3), kTypeArray, 0, 0},
      {new (&pool) SCHEMA_LIST_FIELD_INFO(alnum), kTypeList, 0, 0},
      {new (&pool) SCHEMA_LIST_ARRAY_FIELD_INFO(alnum, 3), kTypeListArray, 0, 0},
      {new (&pool) SCHEMA_LINK_FIELD_INFO(0), kTypeLink, 0, 0},
      {new (&pool) SCHEMA_AGGREGATE_FIELD_INFO(0), kTypeAggregate, 0, 0},
      {new (&pool) SCHEMA_TABLE_INFO(0), kTypeTable, 0, 0},
      {new (&pool) SCHEMA_UNION_INFO(0), kTypeUnion, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.info->GetType(), c.type);
    EXPECT_EQ(c.info->GetSubType(), c.subType) << c.type;
    EXPECT_EQ(c.info->IsBiuAllowed(), c.biu) << c.type;
  }
}

TEST(SchemaFieldInfoTest, FitsInPoolCountsHeadersAndPadding) {
  // Starting levels with every padding the object header can need.
  for (uint32_t start = 0; start < 8; ++start) {
    for (const uint16_t count : {uint16_t{0}, uint16_t{1}, uint16_t{100}}) {
      POOL probe(100000);
      if (start > 0) probe.Alloc(start);
      new (&probe) SCHEMA_TABLE_INFO(count);
      // The roomy pool measures the need: Used() now covers the start bytes, padding, header and
      // slots. A pool of just that size must pass the check, and one a single byte smaller must
      // fail it.
      const int32_t needed = probe.Used();
      POOL exact(needed);
      if (start > 0) exact.Alloc(start);
      EXPECT_TRUE(SCHEMA_FIELD_INFO_CONTAINER::FitsInPool(&exact, sizeof(SCHEMA_TABLE_INFO), count))
          << start << " " << count;
      new (&exact) SCHEMA_TABLE_INFO(count);
      POOL tooSmall(needed - 1);
      if (start > 0) tooSmall.Alloc(start);
      EXPECT_FALSE(
          SCHEMA_FIELD_INFO_CONTAINER::FitsInPool(&tooSmall, sizeof(SCHEMA_TABLE_INFO), count))
          << start << " " << count;
    }
  }
  // 65,535 slots take 524,280 bytes.
  POOL pool(500000);
  // The slots alone exceed the pool. A size cut to 16 bits would come out as 65,528 and seem to
  // fit.
  EXPECT_FALSE(SCHEMA_FIELD_INFO_CONTAINER::FitsInPool(&pool, sizeof(SCHEMA_TABLE_INFO), 65535));
  EXPECT_FALSE(SCHEMA_FIELD_INFO_CONTAINER::FitsInPool(nullptr, sizeof(SCHEMA_TABLE_INFO), 1));
}

TEST(SchemaFieldInfoTest, MaskLengthIsTheMaximumLengthAndNamesAreCopies) {
  POOL pool(1024);
  char mask[] = "##-##";
  SCHEMA_MASKED_FIELD_INFO* masked = new (&pool) SCHEMA_MASKED_FIELD_INFO(mask, 0);
  char name[] = "Zip";
  masked->SetName(name);
  // Changes both source arrays after they were handed over. A descriptor that kept the pointers
  // would now show "x#-##" and "xip".
  mask[0] = name[0] = 'x';
  EXPECT_EQ(masked->maxLength, 5);
  EXPECT_STREQ(masked->mask, "##-##");
  EXPECT_STREQ(masked->Name(), "Zip");
  // Passing null answers null and drops the earlier name; Name() then gives an empty text, not a
  // null pointer.
  EXPECT_EQ(masked->SetName(nullptr), nullptr);
  EXPECT_STREQ(masked->Name(), "");
}

}  // namespace
