/*
 * Drives the fixed array and the list-array field through cursor moves, assignment, appending,
 * deleting and blanking, and compares both the stored elements and the current row after each
 * step. The fixture builds one record from a schema text, and AddRows fills a list by append, edit
 * and save, the order in which a row reaches storage. A list-array shows its current row in a
 * field apart from its elements, so many tests edit that field and then move to see the edit
 * stored. Where builds differ, the build_variant constants choose the expected result.
 */
#include "datamodel/array_fields.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "build_variant.h"
#include "datamodel/mem_blob_data.h"
#include "tests/datamodel/list_record_fixture.h"
#include "tests/datamodel/schema_fixture.h"
#include "tests/support/scratch_directory.h"

namespace {

using Rows = std::vector<std::string>;

// The counts matter to the tests: Rows has four elements, so three rows leave one free and a fifth
// row is refused. Kept and KeptDigits differ from Fixed and Digits by keep=1, which decides what
// happens to blank source rows. Entries has a table as its row because the busy test hooks that
// table's change callback.
constexpr const char* kRecord = R"(
table T
  array Fixed count=3
    digits D max=3
  array Kept count=4 keep=1
    digits K max=3
  array Empty count=0
    digits E max=3
  listarray Rows count=4
    aggregate Row
      alpha A max=10
      digits B max=5
  listarray Copy count=4
    aggregate Row
      alpha A max=10
      digits B max=5
  listarray Entries count=3
    table Entry
      alpha A max=10
  list Source
    digits S max=3
  list RowSource
    aggregate Row
      alpha A max=10
      digits B max=5
  listarray Digits count=4
    digits N max=3
  listarray KeptDigits count=4 keep=1
    digits N max=3
)";

// GoogleTest makes a new fixture for each test, so every test starts with a blank record. rows_
// points into record_ and is not owned.
class ArrayFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests may use the record
    // without checking it again.
    ASSERT_NE(record_.Root(), nullptr);
    rows_ = record_.As<SCHEMA_LIST_ARRAY_FIELD>("Rows");
  }

  // Appends and saves one row per text "A,B".
  void AddRows(SCHEMA_BASE_LIST_FIELD* list, const Rows& rows) {
    // An ASSERT here leaves only AddRows; the calling test goes on with the rows saved so far.
    for (const std::string& row : rows) {
      ASSERT_EQ(list->AppendRow(), 0);
      SCHEMA_FIELD* current = list->CurrentElement();
      if (IsContainerType(current->GetType())) {
        // "A" alone, or "A,B" with either part empty.
        const size_t comma = row.find(',');
        // Without a comma, substr takes the whole text as A. For "," neither part is set, yet the
        // row is still saved, which is how the tests make a blank stored row.
        const std::string a = row.substr(0, comma);
        if (!a.empty()) SetChild(current, "A", a.c_str());
        if (comma != std::string::npos && comma + 1 < row.size()) {
          SetChild(current, "B", row.substr(comma + 1).c_str());
        }
      } else if (!row.empty()) {
        ASSERT_EQ(current->SetText(row.c_str()), 0);
      }
      ASSERT_EQ(list->SaveRow(), 0);
    }
  }

  LIST_RECORD record_{kRecord};
  SCHEMA_LIST_ARRAY_FIELD* rows_ = nullptr;
};

TEST_F(ArrayFieldsTest, FixedArrayCursor) {
  auto* array = record_.As<SCHEMA_ARRAY_FIELD>("Fixed");
  struct Step {
    const char* what;
    std::function<int16_t()> move;
    int16_t result;
    int32_t cursor;
  };
  // The steps share one array and build on each other. A refused move returns -1 and must leave
  // the cursor alone: Goto(3) on three elements stays at 2.
  const Step steps[] = {
      {"first", [&] { return array->First(); }, 0, 0},
      {"prev at 0", [&] { return array->Prev(); }, -1, 0},
      {"next", [&] { return array->Next(); }, 0, 1},
      {"next", [&] { return array->Next(); }, 0, 2},
      {"next on the last", [&] { return array->Next(); }, -1, 2},
      {"goto the count", [&] { return array->Goto(3); }, -1, 2},
      {"goto -1", [&] { return array->Goto(-1); }, -1, 2},
      {"goto 1", [&] { return array->Goto(1); }, 0, 1},
      {"last", [&] { return array->Last(); }, 0, 2},
  };
  EXPECT_EQ(array->CurrentIndex(), 0);
  for (const Step& step : steps) {
    EXPECT_EQ(step.move(), step.result) << step.what;
    EXPECT_EQ(array->CurrentIndex(), step.cursor) << step.what;
    // A fixed array's current element is the element itself, not a separate field as in a
    // list-array.
    EXPECT_EQ(array->CurrentElement(), array->Element(static_cast<uint32_t>(step.cursor)));
  }
  // Blank elements count too.
  EXPECT_EQ(array->Count(), 3);
  EXPECT_EQ(array->IsBlank(), 1);
  EXPECT_EQ(array->IsValued(), 0);
}

TEST_F(ArrayFieldsTest, AnArrayWithoutElementsHasNoCurrentElement) {
  auto* empty = record_.As<SCHEMA_ARRAY_FIELD>("Empty");
  // With no element at all, even Goto(0) is refused, and the cursor reads -1 instead of 0.
  EXPECT_EQ(empty->Count(), 0);
  EXPECT_EQ(empty->First(), -1);
  EXPECT_EQ(empty->Last(), -1);
  EXPECT_EQ(empty->Goto(0), -1);
  EXPECT_EQ(empty->Next(), -1);
  EXPECT_EQ(empty->Prev(), -1);
  EXPECT_EQ(empty->CurrentIndex(), -1);
  EXPECT_EQ(empty->CurrentElement(), nullptr);
  EXPECT_EQ(empty->IsBlank(), 1);
  // Nothing fits, and an array source without elements gives nothing to take.
  auto* source = record_.As<SCHEMA_LIST_FIELD>("Source");
  AddRows(source, {"1"});
  EXPECT_EQ(empty->Assign(source), -1);
  auto* fixed = record_.As<SCHEMA_ARRAY_FIELD>("Fixed");
  EXPECT_EQ(fixed->Assign(empty), 0);
  EXPECT_EQ(ElementTexts(fixed), (Rows{"", "", ""}));
}

TEST_F(ArrayFieldsTest, AssignIntoFixedArrays) {
  struct Case {
    const char* target;
    Rows source;
    int16_t result;
    Rows expected;
  };
  // Only the Kept case depends on this. In either build, Fixed passes over blank source rows and
  // closes the gap.
  const bool keeps = build_variant::kArrayAssignKeepsPositions;
  const Case cases[] = {
      // More non-blank rows than elements: as many as fit, and -1.
      {"Fixed", {"1", "", "2", "3", "4"}, -1, {"1", "2", "3"}},
      {"Fixed", {"1", "", "2"}, 0, {"1", "2", ""}},
      // Keeping positions, a blank source row leaves its element blank.
      {"Kept", {"1", "", "2"}, 0, keeps ? Rows{"1", "", "2", ""} : Rows{"1", "2", "", ""}},
  };
  auto* source = record_.As<SCHEMA_LIST_FIELD>("Source");
  for (const Case& c : cases) {
    // Removes the previous case's rows and also the current row, which the position check at the
    // end of the loop relies on.
    source->Reset();
    AddRows(source, c.source);
    // The target is not reset between cases. The second case finds "1", "2", "3" in Fixed and
    // expects its third element blank, so Assign must also clear the elements it does not fill.
    auto* target = record_.As<SCHEMA_ARRAY_FIELD>(c.target);
    EXPECT_EQ(target->Assign(source), c.result) << c.target;
    EXPECT_EQ(ElementTexts(target), c.expected) << c.target;
    // The source had no current row: it is left on its last row.
    EXPECT_EQ(source->CurrentIndex(), static_cast<int32_t>(c.source.size()) - 1) << c.target;
  }
  // With a current row chosen beforehand, Assign walks the source and puts it back on that row.
  ASSERT_EQ(source->Goto(1), 0);
  record_.As<SCHEMA_ARRAY_FIELD>("Fixed")->Assign(source);
  EXPECT_EQ(source->CurrentIndex(), 1);
  // The root is a table and not a repeating field, so it is refused as a source.
  EXPECT_EQ(record_.As<SCHEMA_ARRAY_FIELD>("Fixed")->Assign(record_.Root()), -1);
}

TEST_F(ArrayFieldsTest, ArrayMarksAndReports) {
  CHANGE_LOG log;
  log.Watch(record_.Root());
  auto* array = record_.As<SCHEMA_ARRAY_FIELD>("Fixed");
  ASSERT_EQ(array->Element(1)->SetText("7"), 0);
  // The report names the element's field D, not the array Fixed, and arrives once.
  EXPECT_EQ(log.seen, Rows{"T>D"});
  EXPECT_EQ(array->IsModified(), 1);
  EXPECT_EQ(array->IsValued(), 1);
  // Clearing the mark on the array must reach down to the element that was edited.
  array->SetModified(0);
  EXPECT_EQ(array->Element(1)->IsModified(), 0);
  // Reset blanks the elements but does not detach them: element 1 still has the array as its
  // parent.
  array->Reset();
  EXPECT_EQ(array->GetStateByte(), 0);
  EXPECT_EQ(array->IsBlank(), 1);
  EXPECT_EQ(array->Element(1)->GetParent(), array);
}

TEST_F(ArrayFieldsTest, ListArrayRowsLiveInTheElements) {
  // The four elements exist from the start, but blank ones are not rows, and no row is pending
  // until one is appended.
  EXPECT_EQ(rows_->Count(), 0);
  EXPECT_FALSE(rows_->HasPendingRow());
  AddRows(rows_, {"a,1", "b,2", "c,3"});
  EXPECT_EQ(rows_->Count(), 3);
  // Three rows fill elements 0 to 2. The "," at the end is the free fourth element, which
  // StoredRows does not list.
  EXPECT_EQ(ElementTexts(rows_), (Rows{"a,1", "b,2", "c,3", ","}));
  // The last row appended is the current one.
  EXPECT_EQ(rows_->CurrentIndex(), 2);
  EXPECT_EQ(rows_->IsModified(), 1);
  ASSERT_EQ(rows_->Last(), 0);
  EXPECT_EQ(TextOf(rows_->CurrentElement()), "c,3");
  // A move stores the edited row first.
  SetChild(rows_->CurrentElement(), "A", "q");
  ASSERT_EQ(rows_->First(), 0);
  EXPECT_EQ(StoredRows(rows_), (Rows{"a,1", "b,2", "q,3"}));
  // Element 3 exists but holds no row, so with three rows position 3 is out of range and the
  // cursor stays at 0.
  EXPECT_EQ(rows_->Goto(3), -1);
  EXPECT_EQ(rows_->CurrentIndex(), 0);
}

// An edit of the row the list-array shows after rows were appended and saved is that row's edit:
// the next move stores it instead of throwing it away.
TEST_F(ArrayFieldsTest, ListArrayKeepsAnEditAfterSavedAppends) {
  AddRows(rows_, {"a,1", "b,2", "c,3"});
  // The last save left row 2 current, so this edit belongs to "c,3" and must reach element 2 on
  // the next move.
  SetChild(rows_->CurrentElement(), "A", "q");
  ASSERT_EQ(rows_->First(), 0);
  EXPECT_EQ(StoredRows(rows_), (Rows{"a,1", "b,2", "q,3"}));
  ASSERT_EQ(rows_->Last(), 0);
  EXPECT_EQ(TextOf(rows_->CurrentElement()), "q,3");
  // An append commits it too, before it finds every element taken.
  AddRows(rows_, {"d,4"});
  SetChild(rows_->CurrentElement(), "A", "r");
  // The refusal concerns only the new row. The edit of row 3 is stored first, so "r,4" is there
  // although the result is -1.
  EXPECT_EQ(rows_->AppendRow(), -1);
  EXPECT_EQ(StoredRows(rows_), (Rows{"a,1", "b,2", "q,3", "r,4"}));
}

TEST_F(ArrayFieldsTest, ListArrayCountsTheRowsAfterDirectEdits) {
  CAPTURED_MESSAGES messages;
  // Writing through Element bypasses AppendRow and SaveRow, so the count has to follow the last
  // nonblank element. With elements 0 and 2 filled it is 3, the blank one between included; once
  // element 2 is blank it falls to 1.
  SetChild(rows_->Element(0), "A", "a");
  SetChild(rows_->Element(2), "A", "c");
  EXPECT_EQ(rows_->Count(), 3);
  EXPECT_EQ(rows_->IsModified(), 1);
  ASSERT_EQ(Child(rows_->Element(2), "A")->SetBlank(), 0);
  EXPECT_EQ(rows_->Count(), 1);
  // Three edits give only two messages, so the rows are not recounted at each edit.
  EXPECT_EQ(messages.Text(),
            build_variant::kListArrayLogsRecount ? "I:LastNonblankRow\nI:LastNonblankRow\n" : "");
}

TEST_F(ArrayFieldsTest, ListArrayDeleteRowAtEachPosition) {
  struct Case {
    int32_t position;
    Rows after;
    int32_t index;
  };
  // Later rows move up by one. The cursor keeps its position if a row is still there, so deleting
  // at 1 shows "c,3" at 1; deleting the last row at 2 steps back to 1.
  const Case cases[] = {
      {0, {"b,2", "c,3"}, 0},
      {1, {"a,1", "c,3"}, 1},
      {2, {"a,1", "b,2"}, 1},
  };
  for (const Case& c : cases) {
    rows_->Reset();
    AddRows(rows_, {"a,1", "b,2", "c,3"});
    ASSERT_EQ(rows_->Goto(c.position), 0);
    EXPECT_EQ(rows_->DeleteRow(), 0);
    EXPECT_EQ(rows_->Count(), 2);
    EXPECT_EQ(StoredRows(rows_), c.after) << c.position;
    // The old last row's place is blank again.
    EXPECT_EQ(rows_->Element(2)->IsBlank(), 1) << c.position;
    EXPECT_EQ(rows_->CurrentIndex(), c.index) << c.position;
    // The current-row field must be loaded again after the delete, or it would still show the
    // deleted row.
    EXPECT_EQ(TextOf(rows_->CurrentElement()), c.after[static_cast<size_t>(c.index)]);
  }
  // The only row.
  rows_->Reset();
  AddRows(rows_, {"a,1"});
  ASSERT_EQ(rows_->First(), 0);
  // With no row left to show, the list-array offers a blank pending row, which Count does not
  // include.
  EXPECT_EQ(rows_->DeleteRow(), 0);
  EXPECT_EQ(rows_->Count(), 0);
  EXPECT_TRUE(rows_->HasPendingRow());
  EXPECT_EQ(rows_->CurrentElement()->IsBlank(), 1);
}

TEST_F(ArrayFieldsTest, ListArrayPendingRows) {
  AddRows(rows_, {"a,1", "b,2", "c,3", "d,4"});
  ASSERT_EQ(rows_->Goto(1), 0);
  // Every element holds a row.
  EXPECT_EQ(rows_->AppendRow(), -1);
  EXPECT_EQ(rows_->CurrentIndex(), 1);
  EXPECT_EQ(TextOf(rows_->CurrentElement()), "b,2");
  ASSERT_EQ(rows_->DeleteRow(), 0);
  ASSERT_EQ(rows_->AppendRow(), 0);
  // Three rows are stored, so the pending row stands at index 3, just past them.
  EXPECT_EQ(rows_->CurrentIndex(), 3);
  // Position 3 would be out of range for stored rows, but it is the pending row itself, so the
  // move succeeds and the row stays pending.
  EXPECT_EQ(rows_->Goto(3), 0);
  EXPECT_TRUE(rows_->HasPendingRow());
  SetChild(rows_->CurrentElement(), "A", "q");
  // Deleting a pending row throws away its edit "q" and touches no stored row. The cursor falls
  // back to the last stored row at index 2.
  ASSERT_EQ(rows_->DeleteRow(), 0);
  EXPECT_EQ(StoredRows(rows_), (Rows{"a,1", "c,3", "d,4"}));
  EXPECT_EQ(TextOf(rows_->CurrentElement()), "d,4");
  EXPECT_EQ(rows_->CurrentIndex(), 2);
}

TEST_F(ArrayFieldsTest, AStoredRowIsReportedFieldByField) {
  AddRows(rows_, {"a,1"});
  CHANGE_LOG log;
  log.Watch(record_.Root());
  ASSERT_EQ(rows_->AppendRow(), 0);
  SetChild(rows_->CurrentElement(), "A", "b");
  // The edit has reported already; clearing the log leaves only what SaveRow reports.
  log.seen.clear();
  ASSERT_EQ(rows_->SaveRow(), 0);
  // In builds that report rows, storing a row names each of its fields, then the row, then the
  // list-array. Otherwise only the list-array is named.
  if constexpr (build_variant::kListArrayReportsRows) {
    EXPECT_EQ(log.seen, (Rows{"T>A", "T>B", "T>Row", "T>Rows"}));
  } else {
    EXPECT_EQ(log.seen, Rows{"T>Rows"});
  }
  EXPECT_EQ(rows_->Count(), 2);
  log.seen.clear();
  // Moving only loads a row into the current-row field. The stored rows do not change, so Rows
  // itself is not reported.
  ASSERT_EQ(rows_->First(), 0);
  if constexpr (build_variant::kListArrayReportsRows) {
    EXPECT_EQ(log.seen, (Rows{"T>A", "T>B", "T>Row"}));
  } else {
    EXPECT_TRUE(log.seen.empty());
  }
}

// The change callback of a row's table runs while the list-array loads that row.
struct NAVIGATE_DURING_LOAD {
  static void Callback(MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER*, SCHEMA_FIELD*,
                       uintptr_t user) {
    auto* self = reinterpret_cast<NAVIGATE_DURING_LOAD*>(user);
    // Reports outside a row load are passed over. Setting `done` before navigating keeps the
    // callback from starting again if the moves below report changes themselves.
    if (self->done || self->listArray->BusyState() != kListArrayLoadingRow) return;
    self->done = true;
    self->next = self->listArray->Next();
    self->goTo = self->listArray->Goto(0);
  }
  SCHEMA_LIST_ARRAY_FIELD* listArray = nullptr;
  bool done = false;
  int16_t next = 0;
  int16_t goTo = 0;
};

TEST_F(ArrayFieldsTest, NavigationWhileARowLoadsIsRefused) {
  auto* entries = record_.As<SCHEMA_LIST_ARRAY_FIELD>("Entries");
  // Row 1 is current after this, so First has to load row 0 and thereby runs the callback.
  AddRows(entries, {"a", "b"});
  NAVIGATE_DURING_LOAD probe;
  probe.listArray = entries;
  auto* row = static_cast<MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER*>(entries->CurrentElement());
  row->changeCallback.function = NAVIGATE_DURING_LOAD::Callback;
  row->changeCallback.userWord = reinterpret_cast<uintptr_t>(&probe);
  CAPTURED_MESSAGES messages;
  ASSERT_EQ(entries->First(), 0);
  // Needed because goTo starts at 0, which is also the result expected in one build. Without this
  // check that expectation would hold even if the callback had never run.
  ASSERT_TRUE(probe.done);
  EXPECT_EQ(probe.next, -1);
  if constexpr (build_variant::kListArrayReportsRows) {
    EXPECT_EQ(probe.goTo, -1);
    EXPECT_EQ(messages.Text(), "E:ListArray Nav failed - busy\nE:ListArray Nav failed - busy\n");
  } else {
    // Goto is never refused in the older form, and there is no error text.
    EXPECT_EQ(probe.goTo, 0);
    EXPECT_EQ(messages.Text(), "");
  }
  // The refused moves must neither leave the list-array busy nor change its rows.
  EXPECT_EQ(entries->BusyState(), kListArrayIdle);
  EXPECT_EQ(StoredRows(entries), (Rows{"a", "b"}));
}

TEST_F(ArrayFieldsTest, ListArrayAssignFromAList) {
  auto* source = record_.As<SCHEMA_LIST_FIELD>("RowSource");
  // The middle row is saved blank; whether it survives is what the two builds differ in.
  AddRows(source, {"a,1", ",", "c,3"});
  EXPECT_EQ(rows_->Assign(source), 0);
  if constexpr (build_variant::kArrayAssignKeepsPositions) {
    // Every row of a list is taken, and the list-array stands on its first row.
    EXPECT_EQ(StoredRows(rows_), (Rows{"a,1", ",", "c,3"}));
    EXPECT_EQ(rows_->CurrentIndex(), 0);
    EXPECT_EQ(TextOf(rows_->CurrentElement()), "a,1");
  } else {
    // Here the blank row is passed over and "c,3" moves up to position 1.
    EXPECT_EQ(StoredRows(rows_), (Rows{"a,1", "c,3"}));
  }
  EXPECT_EQ(source->CurrentIndex(), 2);
  // Assigning a list-array to a list takes its rows.
  auto* list = record_.As<SCHEMA_LIST_FIELD>("RowSource");
  // `list` is the same field as `source`, so its three earlier rows are replaced. The blank row is
  // dropped in both builds.
  ASSERT_EQ(list->Assign(rows_), 0);
  EXPECT_EQ(StoredRows(list), (Rows{"a,1", "c,3"}));
}

TEST_F(ArrayFieldsTest, ListArrayAssignFromAFixedArray) {
  auto* fixed = record_.As<SCHEMA_ARRAY_FIELD>("Fixed");
  // Element 1 stays blank between the two values, giving "1", "", "2" as the source.
  ASSERT_EQ(fixed->Element(0)->SetText("1"), 0);
  ASSERT_EQ(fixed->Element(2)->SetText("2"), 0);
  struct Case {
    const char* target;
    Rows keeping;  // where Assign keeps positions
    Rows older;
  };
  // Without keep-positions a fixed array's blank elements are passed over even where Assign
  // keeps positions; with it they stay rows.
  const Case cases[] = {
      {"Digits", {"1", "2"}, {"1", "2"}},
      {"KeptDigits", {"1", "", "2"}, {"1", "2"}},
  };
  for (const Case& c : cases) {
    auto* target = record_.As<SCHEMA_LIST_ARRAY_FIELD>(c.target);
    EXPECT_EQ(target->Assign(fixed), 0) << c.target;
    EXPECT_EQ(StoredRows(target), build_variant::kArrayAssignKeepsPositions ? c.keeping : c.older)
        << c.target;
  }
}

TEST_F(ArrayFieldsTest, AssigningARepeatingFieldToItselfKeepsItsContent) {
  auto* fixed = record_.As<SCHEMA_ARRAY_FIELD>("Fixed");
  ASSERT_EQ(fixed->Element(1)->SetText("7"), 0);
  // An Assign that cleared its target before reading would lose everything here. The "7" also
  // stays at element 1, although an ordinary Assign into Fixed would close the gap and put it at
  // 0.
  EXPECT_EQ(fixed->Assign(fixed), 0);
  EXPECT_EQ(ElementTexts(fixed), (Rows{"", "7", ""}));
  AddRows(rows_, {"a,1", "b,2"});
  EXPECT_EQ(rows_->Assign(rows_), 0);
  EXPECT_EQ(StoredRows(rows_), (Rows{"a,1", "b,2"}));
}

TEST_F(ArrayFieldsTest, ListArrayCopyFromAndBlanking) {
  AddRows(rows_, {"a,1", "b,2"});
  auto* copy = record_.As<SCHEMA_LIST_ARRAY_FIELD>("Copy");
  // A row pending before the copy is gone: the copy stands on its first row.
  ASSERT_EQ(copy->AppendRow(), 0);
  EXPECT_EQ(copy->CopyFrom(rows_), 0);
  EXPECT_EQ(StoredRows(copy), (Rows{"a,1", "b,2"}));
  EXPECT_EQ(TextOf(copy->CurrentElement()), "a,1");
  EXPECT_FALSE(copy->HasPendingRow());
  EXPECT_EQ(copy->CurrentIndex(), 0);
  // A copied row is not an edit. If it were marked as one, the next move would store it again.
  EXPECT_EQ(copy->CurrentElement()->IsModified(), 0);
  ASSERT_EQ(copy->Next(), 0);
  EXPECT_EQ(TextOf(copy->CurrentElement()), "b,2");
  // CopyFrom refuses a fixed array, although Assign accepts one.
  EXPECT_EQ(copy->CopyFrom(record_.Field("Fixed")), -1);

  CHANGE_LOG log;
  log.Watch(record_.Root());
  // SetBlank empties every element, reports the change and leaves a pending row. Reset and
  // SetBlankQuiet below also bring the count to 0, but without any report.
  EXPECT_EQ(copy->SetBlank(), 0);
  EXPECT_EQ(copy->Count(), 0);
  EXPECT_EQ(ElementTexts(copy), (Rows{",", ",", ",", ","}));
  EXPECT_TRUE(copy->HasPendingRow());
  EXPECT_FALSE(log.seen.empty());

  log.seen.clear();
  rows_->Reset();
  EXPECT_EQ(rows_->Count(), 0);
  EXPECT_EQ(rows_->IsModified(), 0);
  EXPECT_TRUE(log.seen.empty());
  AddRows(rows_, {"a,1"});
  // AddRows has filled the log, so it is emptied before the quiet call is checked.
  log.seen.clear();
  rows_->SetBlankQuiet();
  EXPECT_EQ(rows_->Count(), 0);
  EXPECT_EQ(ElementTexts(rows_), (Rows{",", ",", ",", ","}));
  EXPECT_TRUE(log.seen.empty());
}

TEST_F(ArrayFieldsTest, ListArrayGetRowAtLeavesTheStorageExactlyWhereItWas) {
  AddRows(rows_, {"a,1", "b,2", "c,3"});
  ASSERT_EQ(rows_->CurrentIndex(), 2);
  POOL scratch(4096);
  // The target has the shape of a row but lives in its own pool, outside the list-array, so
  // reading into it cannot change the current row.
  SCHEMA_FIELD* target =
      record_.Factory()->CreateFieldInPool(&scratch, rows_->Element(0)->GetFieldInfo(), nullptr);
  ASSERT_EQ(rows_->GetRowAt(1, target), 0);
  EXPECT_EQ(TextOf(target), "b,2");
  // Reading row 1 must not move the cursor. Otherwise the edit below would be stored over "b,2"
  // instead of "c,3".
  EXPECT_EQ(rows_->CurrentIndex(), 2);
  // The current-row field holds the last stored row; its edit lands there, not on row 1.
  SetChild(rows_->CurrentElement(), "A", "q");
  ASSERT_EQ(rows_->First(), 0);
  EXPECT_EQ(StoredRows(rows_), (Rows{"a,1", "b,2", "q,3"}));
  EXPECT_EQ(rows_->GetRowAt(3, target), -1);
  // The current-row field is no target: the row read would be stored over the current row.
  ASSERT_EQ(rows_->CurrentIndex(), 0);
  for (SCHEMA_FIELD* into : {static_cast<SCHEMA_FIELD*>(nullptr), rows_->CurrentElement()}) {
    EXPECT_EQ(rows_->GetRowAt(2, into), -1);
    EXPECT_EQ(TextOf(rows_->CurrentElement()), "a,1");
    EXPECT_EQ(rows_->CurrentElement()->IsModified(), 0);
  }
  // A move stores an edited current row, so unchanged rows after it show that the refused reads
  // left nothing to store.
  ASSERT_EQ(rows_->Next(), 0);
  EXPECT_EQ(StoredRows(rows_), (Rows{"a,1", "b,2", "q,3"}));
  // The field lives in `scratch`, so it is deleted while that pool still exists.
  delete target;
}

// A record whose lists and memo fields get their storage from the in-memory factories.
class LIST_AND_MEMO_RECORD {
 public:
  explicit LIST_AND_MEMO_RECORD(const std::string& source) : pool_(200000) {
    ScratchDirectory scratch;
    blobFactory_ = new (&pool_) MEM_BLOB_DATA_INTERFACE_FACTORY();
    listFactory_ = new (&pool_) MEM_LIST_DATA_INTERFACE_FACTORY(nullptr, nullptr);
    factory_ = new (&pool_) STANDARD_SCHEMA_FACTORY(blobFactory_, listFactory_, &pool_);
    // The two factories need each other. The list factory is made first without a schema factory
    // and gets it here, before CreateField builds any list.
    listFactory_->SetSchemaFactory(factory_);
    SCHEMA_FIELD_INFO* info = LoadSource(&pool_, source);
    // If the source does not load, root_ stays null and the test has to check for it.
    if (info != nullptr) root_ = factory_->CreateField(info, nullptr);
  }
  ~LIST_AND_MEMO_RECORD() {
    // The fields take their storage from the factories, so the tree goes first. The pool that
    // holds them is a member and is destroyed after this body.
    delete root_;
    delete blobFactory_;
  }
  // A copy would delete the same root a second time.
  LIST_AND_MEMO_RECORD(const LIST_AND_MEMO_RECORD&) = delete;
  LIST_AND_MEMO_RECORD& operator=(const LIST_AND_MEMO_RECORD&) = delete;

  SCHEMA_FIELD* Root() const { return root_; }

 private:
  POOL pool_;
  MEM_BLOB_DATA_INTERFACE_FACTORY* blobFactory_ = nullptr;
  MEM_LIST_DATA_INTERFACE_FACTORY* listFactory_ = nullptr;
  STANDARD_SCHEMA_FACTORY* factory_ = nullptr;
  SCHEMA_FIELD* root_ = nullptr;
};

// A list of memos in a list-array's element blanks its first row while the list-array is being
// made, and that report climbs to the list-array before it has its storage.
TEST(ListArrayConstructionTest, ElementsHoldingListsOfMemos) {
  // The memo list is one level down in L, inside an aggregate, and is the element itself in M, so
  // the report climbs by paths of different length.
  LIST_AND_MEMO_RECORD record(R"(
table T
  listarray L count=2
    aggregate Row
      list Notes
        memo N
  listarray M count=2
    list Notes
      memo N
)");
  ASSERT_NE(record.Root(), nullptr);
  // The blanking during construction must leave no trace: nothing is modified, the list-arrays are
  // idle and no row is counted.
  EXPECT_EQ(record.Root()->IsModified(), 0);
  for (const char* name : {"L", "M"}) {
    auto* listArray = static_cast<SCHEMA_LIST_ARRAY_FIELD*>(Child(record.Root(), name));
    EXPECT_EQ(listArray->BusyState(), kListArrayIdle) << name;
    EXPECT_EQ(listArray->Count(), 0) << name;
    EXPECT_EQ(listArray->IsModified(), 0) << name;
    // The rows still work: a memo stored in the first row comes back.
    ASSERT_EQ(listArray->AppendRow(), 0) << name;
    SCHEMA_FIELD* row = listArray->CurrentElement();
    // In M the row is already the Notes list; in L it is a child of the row.
    auto* notes =
        static_cast<SCHEMA_LIST_FIELD*>(row->GetType() == kTypeList ? row : Child(row, "Notes"));
    ASSERT_EQ(notes->CurrentElement()->SetText("abc"), 0) << name;
    // Saving goes from the inside out: first the memo's row into Notes, then the row that holds
    // Notes into the list-array, which then counts one row.
    ASSERT_EQ(notes->SaveRow(), 0) << name;
    ASSERT_EQ(listArray->SaveRow(), 0) << name;
    EXPECT_EQ(listArray->Count(), 1) << name;
  }
}

}  // namespace
