// The answers a record keeps for the paths named in it: the same fields as a fresh resolution,
// whatever rows its lists hold and wherever an array's cursor stands, within a bounded store that
// a pool frees when it gives the record back unrun.
#include "datamodel/field_path_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "datamodel/array_fields.h"
#include "datamodel/field_paths.h"
#include "datamodel/list_fields.h"
#include "tests/datamodel/record_fixture.h"

namespace {

class FieldPathCacheTest : public ::testing::Test {
 protected:
  TEST_MEM_RECORD record_{kTestRecordSource};
};

std::string TextOf(SCHEMA_FIELD* field) {
  const STANDARD_READ_BUFFER text = field->GetTextBuffer();
  return text.Text() != nullptr ? text.Text() : "";
}

// Every answer equals a fresh resolution of the same path, asked twice so that the second comes
// from the store where the path is kept.
TEST_F(FieldPathCacheTest, AnswersAsAFreshResolutionDoes) {
  SCHEMA_FIELD* root = record_->GetRootField();
  FIELD_PATH_CACHE cache;
  for (const char* path : {"Name", "Address.Zip", ".Address.State", "Diagnoses[].Code",
                           "Diagnoses.item.Severity", "Slots[].Label", "Slots[2].Label",
                           "Triple[1]", "Triple[9]", "Nope", "Address.", "", "Name[]"}) {
    SCHEMA_FIELD* fresh = ResolveFieldPath(path, root, record_.Pool());
    EXPECT_EQ(cache.Resolve(path, root), fresh) << path;
    EXPECT_EQ(cache.Resolve(path, root), fresh) << path << ", again";
  }
}

// "Triple[]" is the element under the array's cursor: never kept, so that it follows the cursor.
TEST_F(FieldPathCacheTest, AnArraysCurrentElementFollowsItsCursor) {
  SCHEMA_ARRAY_FIELD* triple = record_.As<SCHEMA_ARRAY_FIELD>("Triple");
  FIELD_PATH_CACHE cache;
  SCHEMA_FIELD* root = record_->GetRootField();
  for (int32_t element = 0; element < 3; ++element) {
    ASSERT_EQ(triple->Goto(element), 0);
    EXPECT_EQ(cache.Resolve("Triple[]", root), triple->Element(element)) << element;
  }
  EXPECT_EQ(cache.Size(), 0u);
  // The record's own lookups, which go through its store, follow it too.
  for (int32_t element : {2, 0}) {
    ASSERT_EQ(triple->Goto(element), 0);
    EXPECT_EQ(record_->FindField("Triple[]"), triple->Element(element)) << element;
  }
}

// A path through a list's current row, looked up once, reads every row the list moves to, also
// after the rows were blanked and others appended, as a run's records change the lists.
TEST_F(FieldPathCacheTest, AListRowPathKeptForARunReadsEveryRecordsRows) {
  SCHEMA_LIST_FIELD* list = record_.As<SCHEMA_LIST_FIELD>("Diagnoses");
  SCHEMA_FIELD* code = record_->GetField("Diagnoses[].Code");
  for (const std::vector<std::string>& rows :
       {std::vector<std::string>{"S06.0", "T07"}, std::vector<std::string>{"S72.0"},
        std::vector<std::string>{}, std::vector<std::string>{"A", "B", "C"}}) {
    ASSERT_EQ(list->SetBlank(), 0);
    for (const std::string& row : rows) {
      ASSERT_EQ(list->AppendRow(), 0);
      ASSERT_EQ(record_->GetField("Diagnoses[].Code")->SetText(row.c_str()), 0);
      ASSERT_EQ(list->SaveRow(), 0);
    }
    ASSERT_EQ(list->Count(), static_cast<int32_t>(rows.size()));
    for (int32_t row = 0; row < list->Count(); ++row) {
      ASSERT_EQ(list->Goto(row), 0);
      EXPECT_EQ(record_->GetField("Diagnoses[].Code"), code);
      EXPECT_EQ(TextOf(record_->GetField("Diagnoses[].Code")), rows[static_cast<size_t>(row)]);
    }
  }
}

TEST_F(FieldPathCacheTest, KeepsABoundedNumberOfPathsAndForgetsThemForAnotherRoot) {
  SCHEMA_FIELD* root = record_->GetRootField();
  FIELD_PATH_CACHE cache;
  const std::string tooLong = "Address" + std::string(FIELD_PATH_CACHE::kMaxCachedPathLength, '.');
  EXPECT_EQ(cache.Resolve(tooLong.c_str(), root), nullptr);
  EXPECT_EQ(cache.Size(), 0u) << "a path longer than kept";
  // Index texts of many lengths: the first three name elements, the others nothing.
  for (size_t i = 0; i < FIELD_PATH_CACHE::kMaxCachedPaths + 100; ++i) {
    const std::string path = "Triple[" + std::to_string(i) + "]";
    EXPECT_EQ(cache.Resolve(path.c_str(), root), ResolveFieldPath(path.c_str(), root, nullptr))
        << path;
  }
  EXPECT_EQ(cache.Size(), FIELD_PATH_CACHE::kMaxCachedPaths);
  EXPECT_EQ(cache.Resolve("Triple[2]", root), record_.Field("Triple[2]"));
  // A field as the root: the paths are those below it.
  SCHEMA_FIELD* address = record_.Field("Address");
  EXPECT_EQ(cache.Resolve("Zip", address), record_.Field("Address.Zip"));
  EXPECT_EQ(cache.Size(), 1u);
  EXPECT_EQ(cache.Resolve("Zip", root), nullptr);
}

// Run under the leak checker: a record given back with its pool, its destructor never run,
// leaves none of its kept answers behind.
TEST(FieldPathCachePoolTest, ARecordDroppedWithItsPoolFreesItsAnswers) {
  POOL pool(1 << 16);
  struct HOLDER : NEW_VIA_POOL {
    FIELD_PATH_CACHE cache;
  };
  const TEST_MEM_RECORD record{kTestRecordSource};
  HOLDER* holder = new (&pool) HOLDER;
  for (const char* path : {"Name", "Address.Zip", "Diagnoses[].Code"}) {
    EXPECT_NE(holder->cache.Resolve(path, record->GetRootField()), nullptr) << path;
  }
  EXPECT_EQ(holder->cache.Size(), 3u);
  pool.ReleaseTo(0);
}

}  // namespace
