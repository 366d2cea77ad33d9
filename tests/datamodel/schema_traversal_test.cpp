/*
 * Checks that three ways of enumerating a schema agree: the traverser visiting fields,
 * CountInfoNodes counting from descriptors alone, and EXPLODED_SCHEMA numbering the fields. One
 * record with arrays, lists and a link is walked, and its expected visit order is the measure for
 * all three. The other tests go to the limits: counts beyond 16 bits, the largest possible index,
 * and a type code that has to end in a fatal error.
 */
#include "datamodel/schema_traversal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/field_paths.h"
#include "tests/datamodel/list_record_fixture.h"
#include "tests/support/expect_fatal.h"

namespace {

constexpr const char* kRecord = R"(
table T
  string Name max=5
  array Pair count=2
    aggregate Point
      digits X max=3
      digits Y max=3
  list Items
    aggregate Item
      alpha A max=5
  listarray Slots count=2
    string Slot max=5
  link Ref
    bool Flag
)";

// The full names of the visited fields, in visit order.
class NAME_COLLECTOR : public SCHEMA_TRAVERSER {
 public:
  void Visit(SCHEMA_FIELD* field) override {
    char text[128];
    // The name is written into the local buffer and copied into a string here, before the buffer
    // goes away.
    names.push_back(GetFieldFullName(field, text, sizeof text));
  }
  std::vector<std::string> names;
};

TEST(SchemaTraversalTest, WalkCountAndExplodedIndexAgree) {
  LIST_RECORD record(kRecord);
  ASSERT_NE(record.Root(), nullptr);
  // Stored rows do not change what the walk visits.
  auto* items = record.As<SCHEMA_LIST_FIELD>("Items");
  for (const char* a : {"a", "b", "c"}) {
    // Storing a row takes three steps in this order: append, fill the current element, save.
    ASSERT_EQ(items->AppendRow(), 0);
    SetChild(items->CurrentElement(), "A", a);
    ASSERT_EQ(items->SaveRow(), 0);
  }
  NAME_COLLECTOR collector;
  collector.Traverse(record.Root());
  // Parents come before their children. Array elements go by the element's name, T.Point[0] and
  // not T.Pair[0]. A list shows one current element, T.Items[], whatever it stores; a list array
  // shows such an element and then its numbered slots.
  const std::vector<std::string> expected = {
      "T",          "T.Name",       "T.Pair",       "T.Point[0]", "T.Point[0].X", "T.Point[0].Y",
      "T.Point[1]", "T.Point[1].X", "T.Point[1].Y", "T.Items",    "T.Items[]",    "T.Items[].A",
      "T.Slots",    "T.Slots[]",    "T.Slots[0]",   "T.Slots[1]", "T.Ref",        "T.Ref->Flag"};
  EXPECT_EQ(collector.names, expected);
  EXPECT_EQ(CountInfoNodes(record.Root()->GetFieldInfo()), expected.size());
  EXPECT_EQ(CountInfoNodes(nullptr), 0u);

  EXPLODED_SCHEMA* index = new (record.Pool()) EXPLODED_SCHEMA(record.Root());
  // The index leaves out the root, so its node 0 is the second name of the walk, and the root
  // itself has no index.
  ASSERT_EQ(index->NodeCount(), expected.size() - 1);
  for (uint16_t i = 0; i < index->NodeCount(); ++i) {
    char text[128];
    EXPECT_EQ(std::string(GetFieldFullName(index->Node(i), text, sizeof text)), expected[i + 1u]);
    EXPECT_EQ(index->IndexOf(index->Node(i)), i);
  }
  EXPECT_EQ(index->IndexOf(record.Root()), kNoFieldIndex);
  EXPECT_EQ(index->Node(index->NodeCount()), nullptr);
  delete index;
}

TEST(SchemaTraversalTest, CountsAreKeptIn32Bits) {
  POOL pool(4096);
  SCHEMA_FIELD_INFO* byte = new (&pool) SCHEMA_BYTE_FIELD_INFO();
  SCHEMA_FIELD_INFO* inner = new (&pool) SCHEMA_ARRAY_FIELD_INFO(byte, 300);
  SCHEMA_FIELD_INFO* outer = new (&pool) SCHEMA_ARRAY_FIELD_INFO(inner, 300);
  SCHEMA_FIELD_INFO* wide = new (&pool) SCHEMA_ARRAY_FIELD_INFO(byte, 65535);
  SCHEMA_FIELD_INFO* wider = new (&pool) SCHEMA_LIST_ARRAY_FIELD_INFO(wide, 65534);
  SCHEMA_FIELD_INFO* widest = new (&pool) SCHEMA_ARRAY_FIELD_INFO(wider, 65535);
  SCHEMA_FIELD_INFO* list = new (&pool) SCHEMA_LIST_FIELD_INFO(outer);
  struct Case {
    SCHEMA_FIELD_INFO* info;
    uint32_t count;
  };
  // An array counts itself plus its elements: 1 + 300 * 301 = 90,301. A list adds one element. A
  // list array has its current element besides the slots, so 65,534 slots count 65,535 times. The
  // last case exceeds 32 bits and stays at the maximum instead of wrapping.
  const Case cases[] = {
      {byte, 1},
      {inner, 301},
      // 90,301 fields: a 16-bit count would wrap to 24,765.
      {outer, 90301},
      {list, 90302},
      {wider, 65536u * 65535u + 1u},
      {widest, UINT32_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(CountInfoNodes(c.info), c.count);
}

TEST(SchemaTraversalTest, TooManyFieldsForTheIndexIsFatal) {
  // 65,533 elements and their array: exactly the largest index.
  LIST_RECORD largest("table T\n  array A count=65533\n    byte B\n", 0, 8000000);
  ASSERT_NE(largest.Root(), nullptr);
  EXPLODED_SCHEMA* index = new (largest.Pool()) EXPLODED_SCHEMA(largest.Root());
  EXPECT_EQ(index->NodeCount(), 65534);
  delete index;
  ExpectFatal(
      [] {
        // One element more makes 65,535 fields with the array; the table is not counted.
        LIST_RECORD tooMany("table T\n  array A count=65534\n    byte B\n", 0, 8000000);
        new (tooMany.Pool()) EXPLODED_SCHEMA(tooMany.Root());
      },
      "Too many fields (65535) - unable to build the field index");
}

// A field whose descriptor has a type code beyond the known ones.
class ODD_INFO : public SCHEMA_FIELD_INFO {
 public:
  uint16_t GetType() const override { return 22; }
};

class ODD_FIELD : public SCHEMA_DATALESS_FIELD {
 public:
  // The class exists to lead the walk to the odd descriptor through GetFieldInfo; the other
  // overrides have nothing to do.
  explicit ODD_FIELD(const SCHEMA_FIELD_INFO* info) : SCHEMA_DATALESS_FIELD(nullptr), info_(info) {}
  int16_t SetBlank() override { return 0; }
  void Reset() override {}
  void SetBlankQuiet() override {}
  int16_t IsModified() override { return 0; }
  const SCHEMA_FIELD_INFO* GetFieldInfo() const override { return info_; }

 private:
  const SCHEMA_FIELD_INFO* info_;
};

TEST(SchemaTraversalTest, AnUnknownTypeIsFatal) {
  const char* text = "Unknown field type (22) - unable to determine count";
  ExpectFatal(
      [] {
        POOL pool(1024);
        ODD_FIELD* field = new (&pool) ODD_FIELD(new (&pool) ODD_INFO);
        SCHEMA_TRAVERSER walker;
        walker.Traverse(field);
      },
      text);
  // The count from descriptors meets the same type code without any field and must end with the
  // same message.
  ExpectFatal(
      [] {
        POOL pool(1024);
        CountInfoNodes(new (&pool) ODD_INFO);
      },
      text);
}

TEST(SchemaTraversalTest, FindPointerIndex) {
  int a = 0;
  int b = 0;
  // The integers only lend two distinct addresses to compare; they are not fields and must not be
  // used as such. The first address appears twice, and the lower position is expected.
  SCHEMA_FIELD* fields[] = {reinterpret_cast<SCHEMA_FIELD*>(&a),
                            reinterpret_cast<SCHEMA_FIELD*>(&b),
                            reinterpret_cast<SCHEMA_FIELD*>(&a)};
  EXPECT_EQ(FindPointerIndex(fields, 3, fields[0]), 0);
  EXPECT_EQ(FindPointerIndex(fields, 3, fields[1]), 1);
  // With a count of 1 the search must stop before the entry that would match.
  EXPECT_EQ(FindPointerIndex(fields, 1, fields[1]), kNoFieldIndex);
  EXPECT_EQ(FindPointerIndex(fields, 3, nullptr), kNoFieldIndex);
}

}  // namespace
