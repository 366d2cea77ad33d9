// The field-status store: flags per field and list row, cleared per record, the upper-case "T"
// test, and keys of long paths that fit a record without ending the process.
#include "engine/field_status_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "datamodel/list_fields.h"
#include "tests/engine/engine_test_fixture.h"

namespace {

// Makes the plain key, "Rec." + 90 letters + ".First.failed", 107 characters long, more than a key
// may have.
const std::string kLongName(90, 'a');

std::string Source() {
  return "table Rec\n"
         "  string Name max=20\n"
         "  list Items rows=10\n"
         "    aggregate item\n"
         "      string Code max=10\n"
         "  aggregate " + kLongName + "\n"
         "    string First max=5\n"
         "    string Second max=5\n";
}

class FieldStatusTest : public ENGINE_TEST {
 protected:
  // Opened once the base has made SessionPool, and closed before the base destructor checks that
  // the pool is empty.
  FieldStatusTest() { OpenFieldStatusStore(SessionPool); }
  ~FieldStatusTest() override { CloseFieldStatusStore(); }

  ENGINE_TEST_RECORD record_{Source()};
};

TEST_F(FieldStatusTest, FlagsFieldsPerListRowUntilCleared) {
  SCHEMA_LIST_FIELD* items = static_cast<SCHEMA_LIST_FIELD*>(record_.Field("Items"));
  for (const char* code : {"a", "b", "c"}) {
    ASSERT_EQ(items->AppendRow(), 0);
    ASSERT_EQ(record_.Field("Items[].Code")->SetText(code), 0);
    ASSERT_EQ(items->SaveRow(), 0);
  }
  SCHEMA_FIELD* code = record_.Field("Items[].Code");
  // The third row, counted from 0. Its number goes into the key, so the same field object answers
  // 0 on row 0 and 1 again back here.
  ASSERT_EQ(items->Goto(2), 0);
  SetFieldFlag(code, kFlagFailed, kFlagSet);
  char key[kFlagKeySize];
  EXPECT_STREQ(FieldFlagKey(code, kFlagFailed, key), "Rec.Items[].Code.2.failed");
  EXPECT_EQ(IsFieldFailed(code), 1);
  ASSERT_EQ(items->Goto(0), 0);
  EXPECT_EQ(IsFieldFailed(code), 0);
  ASSERT_EQ(items->Goto(2), 0);
  EXPECT_EQ(IsFieldFailed(code), 1);

  SCHEMA_FIELD* name = record_.Field("Name");
  EXPECT_STREQ(FieldFlagKey(name, kFlagFailed, key), "Rec.Name.failed");
  // Set again: one record, the second value.
  SetFieldFlag(name, kFlagFailed, kFlagSet);
  SetFieldFlag(name, kFlagFailed, "F");
  EXPECT_EQ(IsFieldFailed(name), 0);
  EXPECT_EQ(FieldStatusStore->Exists("Rec.Name.failed"), 1);
  // Rec.Name sorts after Rec.Items, so this is the last record; a duplicate left by the second
  // SetFieldFlag would be found behind it.
  FieldStatusStore->Tree()->Find("Rec.Name.failed", 1, nullptr);
  EXPECT_EQ(FieldStatusStore->Tree()->Next(), BTREE::kAfterLast);
  // Only an upper-case T counts.
  SetFieldFlag(name, kFlagFailed, "true");
  EXPECT_EQ(IsFieldFailed(name), 0);
  SetFieldFlag(name, kFlagFailed, "True");
  EXPECT_EQ(IsFieldFailed(name), 1);
  EXPECT_EQ(IsFieldBiu3(name), 0);

  const int64_t flushesBefore = DeviceFlushes;
  ClearFieldStatusStore();
  // Clearing happens for each record, so it must not cost a device flush.
  EXPECT_EQ(DeviceFlushes, flushesBefore);
  EXPECT_EQ(IsFieldFailed(name), 0);
  // The list still stands on row 2, where the flag was set.
  EXPECT_EQ(IsFieldFailed(code), 0);
  // The next record's flags count again, and so do those of the next run.
  SetFieldFlag(name, kFlagFailed, kFlagSet);
  EXPECT_EQ(IsFieldFailed(name), 1);
  CloseFieldStatusStore();
  // Reopened empty; the destructor closes this second opening.
  OpenFieldStatusStore(SessionPool);
  EXPECT_EQ(IsFieldFailed(name), 0);
  SetFieldFlag(code, kFlagFailed, kFlagSet);
  EXPECT_EQ(IsFieldFailed(code), 1);
}

TEST_F(FieldStatusTest, LongPathsGetKeysThatFitAndStayApart) {
  SCHEMA_FIELD* first = record_.Field(kLongName + ".First");
  SCHEMA_FIELD* second = record_.Field(kLongName + ".Second");
  char firstKey[kFlagKeySize];
  char secondKey[kFlagKeySize];
  FieldFlagKey(first, kFlagFailed, firstKey);
  FieldFlagKey(second, kFlagFailed, secondKey);
  const std::string full = "Rec." + kLongName + ".First.failed";
  // A shortened key begins with the first kFlagKeyPrefix characters, '#' and 16 hexadecimal
  // digits. The two paths agree in their first 95 characters, so a mere cut there or earlier would
  // give both fields one key.
  EXPECT_EQ(std::strlen(firstKey), kMaxPlainFlagKey);
  EXPECT_EQ(std::string(firstKey, kFlagKeyPrefix), full.substr(0, kFlagKeyPrefix));
  EXPECT_EQ(firstKey[kFlagKeyPrefix], '#');
  EXPECT_EQ(std::strspn(firstKey + kFlagKeyPrefix + 1, "0123456789abcdef"), 16u);
  EXPECT_STRNE(firstKey, secondKey);

  // A long value is cut to the room the key leaves.
  SetFieldFlag(first, kFlagFailed, "True, and more text than any record could hold beside it");
  // The cut keeps the start of the value, so its leading T still counts.
  EXPECT_EQ(IsFieldFailed(first), 1);
  EXPECT_EQ(IsFieldFailed(second), 0);
  // The two flags of a field have separate keys: setting biu3 leaves failed unset.
  SetFieldFlag(second, kFlagBiu3, kFlagSet);
  EXPECT_EQ(IsFieldBiu3(second), 1);
  EXPECT_EQ(IsFieldFailed(second), 0);
}

TEST_F(FieldStatusTest, NothingIsKeptWhileTheStoreIsClosed) {
  CloseFieldStatusStore();
  SCHEMA_FIELD* name = record_.Field("Name");
  // Setting, asking and clearing are expected to do nothing without a store: the flag is dropped
  // and reads as 0.
  SetFieldFlag(name, kFlagFailed, kFlagSet);
  EXPECT_EQ(IsFieldFailed(name), 0);
  ClearFieldStatusStore();
  // Gives the fixture's destructor an open store to close.
  OpenFieldStatusStore(SessionPool);
}

}  // namespace
