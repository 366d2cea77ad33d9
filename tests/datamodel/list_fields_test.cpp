#include "datamodel/list_fields.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "build_variant.h"
#include "datamodel/array_fields.h"
#include "datamodel/field_paths.h"
#include "datamodel/mem_blob_data.h"
#include "tests/datamodel/list_record_fixture.h"
#include "tests/datamodel/schema_fixture.h"
#include "tests/support/expect_fatal.h"
#include "tests/support/heap_in_use.h"
#include "tests/support/scratch_directory.h"

namespace {

using Rows = std::vector<std::string>;

constexpr const char* kRecord = R"(
table T
  list Items
    aggregate Item
      alpha A max=10
      digits B max=5
  list Others
    aggregate Item
      alpha A max=10
      digits B max=5
  list Codes rows=2
    string Code max=5
  list Groups
    aggregate Group
      alpha Name max=10
      list Members
        digits Member max=3
  array Slots count=4
    aggregate Item
      alpha A max=10
      digits B max=5
  listarray Cells count=4
    aggregate Item
      alpha A max=10
      digits B max=5
)";

class ListFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(record_.Root(), nullptr);
    items_ = record_.As<SCHEMA_LIST_FIELD>("Items");
    others_ = record_.As<SCHEMA_LIST_FIELD>("Others");
  }

  // Appends and saves one row per text "A,B" ("" for a row saved blank).
  void AddRows(SCHEMA_LIST_FIELD* list, const Rows& rows) {
    for (const std::string& row : rows) {
      ASSERT_EQ(list->AppendRow(), 0);
      if (!row.empty()) {
        const size_t comma = row.find(',');
        SetChild(list->CurrentElement(), "A", row.substr(0, comma).c_str());
        SetChild(list->CurrentElement(), "B", row.substr(comma + 1).c_str());
      }
      ASSERT_EQ(list->SaveRow(), 0);
    }
  }
  std::string Current(SCHEMA_LIST_FIELD* list) { return TextOf(list->CurrentElement()); }

  LIST_RECORD record_{kRecord};
  SCHEMA_LIST_FIELD* items_ = nullptr;
  SCHEMA_LIST_FIELD* others_ = nullptr;
};

TEST_F(ListFieldTest, ANewListHoldsAPendingBlankRow) {
  EXPECT_EQ(items_->Count(), 0);
  EXPECT_EQ(items_->CurrentIndex(), 0);
  EXPECT_TRUE(items_->HasPendingRow());
  EXPECT_EQ(items_->CurrentElement()->IsBlank(), 1);
  EXPECT_EQ(items_->CurrentElement()->GetParent(), items_);
  EXPECT_EQ(items_->IsBlank(), 1);
  EXPECT_EQ(items_->IsValued(), 0);
  EXPECT_EQ(items_->First(), -1);
  EXPECT_EQ(items_->Last(), -1);
  EXPECT_TRUE(items_->HasPendingRow());
  EXPECT_EQ(items_->CurrentIndex(), 0);
  EXPECT_EQ(items_->IsModified(), 0);
}

TEST_F(ListFieldTest, RowsAreStoredBySaveRowAndMarkTheListOnlyThen) {
  CHANGE_LOG log;
  log.Watch(record_.Root());
  ASSERT_EQ(items_->AppendRow(), 0);
  SetChild(items_->CurrentElement(), "A", "x");
  // The edit travels up without marking the list or its table.
  EXPECT_EQ(log.seen, Rows{"T>A"});
  EXPECT_EQ(items_->IsModified(), 0);
  EXPECT_EQ(record_.Root()->IsModified(), 0);
  ASSERT_EQ(items_->SaveRow(), 0);
  EXPECT_EQ(items_->IsModified(), 1);
  EXPECT_EQ(record_.Root()->IsModified(), 1);
  EXPECT_EQ(log.seen, (Rows{"T>A", "T>Items"}));
  AddRows(items_, {"y,1", "z,2"});
  EXPECT_EQ(items_->Count(), 3);
  EXPECT_EQ(StoredRows(items_), (Rows{"x,", "y,1", "z,2"}));
  // The row appended last is the current one, which the current-row field shows.
  EXPECT_EQ(items_->CurrentIndex(), 2);
  EXPECT_EQ(Current(items_), "z,2");
  EXPECT_EQ(items_->IsValued(), 1);
  EXPECT_EQ(items_->IsBlank(), 0);
}

TEST_F(ListFieldTest, AMoveCommitsTheEditedRowFirst) {
  AddRows(items_, {"x,0", "y,1", "z,2"});
  ASSERT_EQ(items_->First(), 0);
  EXPECT_EQ(Current(items_), "x,0");
  EXPECT_EQ(items_->CurrentElement()->IsModified(), 0);
  SetChild(items_->CurrentElement(), "A", "q");
  ASSERT_EQ(items_->Next(), 0);
  EXPECT_EQ(Current(items_), "y,1");
  EXPECT_EQ(StoredRows(items_), (Rows{"q,0", "y,1", "z,2"}));
  // An unchanged row is not stored again.
  items_->SetModified(0);
  ASSERT_EQ(items_->Prev(), 0);
  EXPECT_EQ(items_->IsModified(), 0);
  EXPECT_EQ(Current(items_), "q,0");
  EXPECT_EQ(items_->Prev(), -1);
  EXPECT_EQ(items_->CurrentIndex(), 0);
}

TEST_F(ListFieldTest, CurrentIndexThroughASequenceOfOperations) {
  struct Step {
    const char* what;
    std::function<int16_t()> operation;
    int16_t result;
    int32_t index;
    int32_t count;
    bool pending;
  };
  auto edit = [this](const char* a) {
    return [this, a] { return Child(items_->CurrentElement(), "A")->SetText(a); };
  };
  const Step steps[] = {
      {"edit the first pending row", edit("a"), 0, 0, 0, true},
      {"save it", [this] { return items_->SaveRow(); }, 0, 0, 1, false},
      {"append", [this] { return items_->AppendRow(); }, 0, 1, 1, true},
      {"edit", edit("b"), 0, 1, 1, true},
      {"save", [this] { return items_->SaveRow(); }, 0, 1, 2, false},
      {"edit the row just saved", edit("B"), 0, 1, 2, false},
      {"first", [this] { return items_->First(); }, 0, 0, 2, false},
      {"next", [this] { return items_->Next(); }, 0, 1, 2, false},
      {"next past the end", [this] { return items_->Next(); }, -1, 1, 2, false},
      {"append", [this] { return items_->AppendRow(); }, 0, 2, 2, true},
      {"goto count keeps the pending row", [this] { return items_->Goto(2); }, 0, 2, 2, true},
      {"edit", edit("c"), 0, 2, 2, true},
      // The commit stores the row as row 2, the current one, past which there is no row.
      {"next commits the row, the last one now", [this] { return items_->Next(); }, -1, 2, 3,
       false},
      {"prev", [this] { return items_->Prev(); }, 0, 1, 3, false},
      {"next", [this] { return items_->Next(); }, 0, 2, 3, false},
      {"goto count without a pending row", [this] { return items_->Goto(3); }, -1, 2, 3, false},
      {"goto -1", [this] { return items_->Goto(-1); }, -1, 2, 3, false},
      {"goto 0", [this] { return items_->Goto(0); }, 0, 0, 3, false},
      {"last", [this] { return items_->Last(); }, 0, 2, 3, false},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(step.operation(), step.result) << step.what;
    EXPECT_EQ(items_->CurrentIndex(), step.index) << step.what;
    EXPECT_EQ(items_->Count(), step.count) << step.what;
    EXPECT_EQ(items_->HasPendingRow(), step.pending) << step.what;
  }
  EXPECT_EQ(StoredRows(items_), (Rows{"a,", "B,", "c,"}));
}

// A host that loads a record (rows appended and saved) and then corrects a field of the row the
// list shows: the edit belongs to that row, and nothing is locked by it.
TEST_F(ListFieldTest, AnEditAfterSavedAppendsGoesToTheLastRow) {
  struct Case {
    const char* what;
    std::function<int16_t(SCHEMA_LIST_FIELD*)> operation;
    int16_t result;
    Rows rows;
    const char* shown;
  };
  const Case cases[] = {
      {"First", [](SCHEMA_LIST_FIELD* l) { return l->First(); }, 0, {"x,0", "y,1", "q,2"}, "x,0"},
      {"Prev", [](SCHEMA_LIST_FIELD* l) { return l->Prev(); }, 0, {"x,0", "y,1", "q,2"}, "y,1"},
      // The edit is stored; there is no row after the last one.
      {"Next", [](SCHEMA_LIST_FIELD* l) { return l->Next(); }, -1, {"x,0", "y,1", "q,2"}, "q,2"},
      {"Last", [](SCHEMA_LIST_FIELD* l) { return l->Last(); }, 0, {"x,0", "y,1", "q,2"}, "q,2"},
      {"Goto", [](SCHEMA_LIST_FIELD* l) { return l->Goto(1); }, 0, {"x,0", "y,1", "q,2"}, "y,1"},
      {"RevertRow", [](SCHEMA_LIST_FIELD* l) { return l->RevertRow(); }, 0, {"x,0", "y,1", "z,2"},
       "z,2"},
      {"DeleteRow", [](SCHEMA_LIST_FIELD* l) { return l->DeleteRow(); }, 0, {"x,0", "y,1"}, "y,1"},
      {"AppendRow", [](SCHEMA_LIST_FIELD* l) { return l->AppendRow(); }, 0, {"x,0", "y,1", "q,2"},
       ","},
      {"SaveRow", [](SCHEMA_LIST_FIELD* l) { return l->SaveRow(); }, 0, {"x,0", "y,1", "q,2"},
       "q,2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LIST_RECORD record(kRecord);
    auto* items = record.As<SCHEMA_LIST_FIELD>("Items");
    AddRows(items, {"x,0", "y,1", "z,2"});
    SetChild(items->CurrentElement(), "A", "q");
    EXPECT_EQ(c.operation(items), c.result);
    EXPECT_EQ(StoredRows(items), c.rows);
    EXPECT_EQ(Current(items), c.shown);
    // And the list goes on working.
    ASSERT_EQ(items->First(), 0);
    ASSERT_EQ(items->AppendRow(), 0);
    SetChild(items->CurrentElement(), "A", "n");
    ASSERT_EQ(items->SaveRow(), 0);
    EXPECT_EQ(items->Count(), static_cast<int32_t>(c.rows.size()) + 1);
  }
}

TEST_F(ListFieldTest, CopiesOfAListEditedAfterSavedAppendsKeepEveryRow) {
  const Rows edited = {"x,0", "y,1", "q,2"};
  auto fill = [this](LIST_RECORD& record) {
    auto* items = record.As<SCHEMA_LIST_FIELD>("Items");
    AddRows(items, {"x,0", "y,1", "z,2"});
    SetChild(items->CurrentElement(), "A", "q");
    return items;
  };
  {
    LIST_RECORD source(kRecord);
    SCHEMA_LIST_FIELD* items = fill(source);
    EXPECT_EQ(others_->Assign(items), 0);
    EXPECT_EQ(StoredRows(others_), edited);
    EXPECT_EQ(others_->CopyFrom(items), 0);
    EXPECT_EQ(StoredRows(others_), edited);
    auto* slots = record_.As<SCHEMA_ARRAY_FIELD>("Slots");
    EXPECT_EQ(slots->Assign(items), 0);
    EXPECT_EQ(ElementTexts(slots), (Rows{"x,0", "y,1", "q,2", ","}));
    auto* cells = record_.As<SCHEMA_LIST_ARRAY_FIELD>("Cells");
    EXPECT_EQ(cells->Assign(items), 0);
    EXPECT_EQ(StoredRows(cells), edited);
  }
  // The copy of a whole record.
  for (const bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "CopyFrom" : "Assign");
    LIST_RECORD source(kRecord);
    fill(source);
    LIST_RECORD target(kRecord);
    const int16_t copied =
        raw ? target.Root()->CopyFrom(source.Root()) : target.Root()->Assign(source.Root());
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(StoredRows(target.Field("Items")), edited);
  }
}

// A row storage whose moves can be refused: a list with rows that cannot be walked.
class REFUSING_STORAGE : public MEM_LIST_DATA_INTERFACE {
 public:
  using MEM_LIST_DATA_INTERFACE::MEM_LIST_DATA_INTERFACE;
  int16_t First() override { return refuse ? -1 : MEM_LIST_DATA_INTERFACE::First(); }
  static inline bool refuse = false;
};

class REFUSING_STORAGE_FACTORY : public LIST_DATA_INTERFACE_FACTORY {
 public:
  LIST_DATA_INTERFACE* Create(SCHEMA_LIST_FIELD* list) override {
    return new (PoolOf(list)) REFUSING_STORAGE(list, schemaFactory);
  }
  SCHEMA_FACTORY* schemaFactory = nullptr;
};

TEST_F(ListFieldTest, EveryCopyOfASourceThatCannotBeWalkedFails) {
  POOL pool(400000);
  auto* storages = new (&pool) REFUSING_STORAGE_FACTORY();
  auto* factory = new (&pool) STANDARD_SCHEMA_FACTORY(nullptr, storages, &pool);
  storages->schemaFactory = factory;
  SCHEMA_FIELD* root = factory->CreateField(LoadSource(&pool, kRecord), nullptr);
  auto* source = static_cast<SCHEMA_LIST_FIELD*>(ResolveFieldPath("Items", root, &pool));
  AddRows(source, {"x,0", "y,1"});
  REFUSING_STORAGE::refuse = true;
  EXPECT_EQ(items_->Assign(source), -1);
  EXPECT_EQ(items_->CopyFrom(source), -1);
  EXPECT_EQ(record_.As<SCHEMA_ARRAY_FIELD>("Slots")->Assign(source), -1);
  EXPECT_EQ(record_.As<SCHEMA_LIST_ARRAY_FIELD>("Cells")->Assign(source), -1);
  EXPECT_EQ(record_.Root()->Assign(root), -1);
  EXPECT_EQ(record_.Root()->CopyFrom(root), -1);
  // An empty source copies nothing and fails nothing.
  source->SetBlank();
  EXPECT_EQ(items_->Assign(source), 0);
  EXPECT_EQ(items_->CopyFrom(source), 0);
  REFUSING_STORAGE::refuse = false;
  delete root;
  delete storages;
}

TEST_F(ListFieldTest, DeleteRowAtEachPosition) {
  struct Case {
    Rows rows;
    int32_t position;
    Rows after;
    int32_t index;
    const char* shown;
  };
  const Case cases[] = {
      {{"x,0", "y,1", "z,2"}, 0, {"y,1", "z,2"}, 0, "y,1"},
      {{"x,0", "y,1", "z,2"}, 1, {"x,0", "z,2"}, 1, "z,2"},
      {{"x,0", "y,1", "z,2"}, 2, {"x,0", "y,1"}, 1, "y,1"},
      // The only row: the list is empty again with a blank pending row.
      {{"x,0"}, 0, {}, 0, ","},
  };
  for (const Case& c : cases) {
    items_->Reset();
    AddRows(items_, c.rows);
    ASSERT_EQ(items_->Goto(c.position), 0);
    items_->SetModified(0);
    EXPECT_EQ(items_->DeleteRow(), 0) << c.position;
    EXPECT_EQ(StoredRows(items_), c.after) << c.position;
    EXPECT_EQ(items_->CurrentIndex(), c.index) << c.position;
    EXPECT_EQ(Current(items_), c.shown) << c.position;
    EXPECT_EQ(items_->HasPendingRow(), c.after.empty()) << c.position;
    EXPECT_EQ(items_->IsModified(), 1) << c.position;
    EXPECT_EQ(items_->CurrentElement()->IsModified(), 0) << c.position;
  }
}

TEST_F(ListFieldTest, DeletingAnEditedPendingRowStoresNothing) {
  AddRows(items_, {"x,0", "y,1"});
  ASSERT_EQ(items_->AppendRow(), 0);
  SetChild(items_->CurrentElement(), "A", "q");
  ASSERT_EQ(items_->DeleteRow(), 0);
  EXPECT_EQ(StoredRows(items_), (Rows{"x,0", "y,1"}));
  EXPECT_EQ(items_->CurrentIndex(), 1);
  EXPECT_EQ(Current(items_), "y,1");
  // On an empty list a fresh blank row is pending again.
  SetChild(others_->CurrentElement(), "A", "q");
  ASSERT_EQ(others_->DeleteRow(), 0);
  EXPECT_EQ(others_->Count(), 0);
  EXPECT_TRUE(others_->HasPendingRow());
  EXPECT_EQ(others_->CurrentElement()->IsBlank(), 1);
  // A pending row that was edited and reverted is blank and stays pending.
  SetChild(others_->CurrentElement(), "A", "r");
  ASSERT_EQ(others_->RevertRow(), 0);
  EXPECT_EQ(others_->CurrentElement()->IsBlank(), 1);
  EXPECT_TRUE(others_->HasPendingRow());
  // RevertRow of a stored row copies the stored row in again.
  ASSERT_EQ(items_->First(), 0);
  SetChild(items_->CurrentElement(), "A", "r");
  ASSERT_EQ(items_->RevertRow(), 0);
  EXPECT_EQ(Current(items_), "x,0");
  EXPECT_EQ(StoredRows(items_), (Rows{"x,0", "y,1"}));
}

TEST_F(ListFieldTest, ABoundedListRefusesARowPastItsMaximum) {
  SCHEMA_LIST_FIELD* codes = record_.As<SCHEMA_LIST_FIELD>("Codes");
  auto* storage = static_cast<MEM_LIST_DATA_INTERFACE*>(codes->Storage());
  EXPECT_EQ(storage->Capacity(), 2);
  for (const char* code : {"c1", "c2"}) {
    ASSERT_EQ(codes->AppendRow(), 0);
    ASSERT_EQ(codes->CurrentElement()->SetText(code), 0);
    ASSERT_EQ(codes->SaveRow(), 0);
  }
  ASSERT_EQ(codes->First(), 0);
  EXPECT_EQ(codes->AppendRow(), -1);
  EXPECT_EQ(codes->CurrentIndex(), 0);
  EXPECT_EQ(TextOf(codes->CurrentElement()), "c1");
  EXPECT_EQ(codes->Count(), 2);
  EXPECT_EQ(storage->Capacity(), 2);
}

TEST_F(ListFieldTest, AnUnboundedListGrowsSevenRowsAtATimeAndKeepsEveryRow) {
  auto* storage = static_cast<MEM_LIST_DATA_INTERFACE*>(items_->Storage());
  std::vector<int32_t> capacities{storage->Capacity()};
  constexpr int kRows = 1000;
  for (int i = 0; i < kRows; ++i) {
    ASSERT_EQ(items_->AppendRow(), 0);
    std::string letters;
    for (int n = i; n > 0 || letters.empty(); n /= 26) letters += static_cast<char>('a' + n % 26);
    SetChild(items_->CurrentElement(), "A", letters.c_str());
    SetChild(items_->CurrentElement(), "B", std::to_string(i).c_str());
    ASSERT_EQ(items_->SaveRow(), 0);
    if (storage->Capacity() != capacities.back()) capacities.push_back(storage->Capacity());
  }
  EXPECT_EQ(capacities[0], 5);
  EXPECT_EQ(capacities[1], 12);
  EXPECT_EQ(capacities[2], 19);
  EXPECT_EQ(items_->Count(), kRows);
  int i = 0;
  for (int16_t moved = items_->First(); moved >= 0; moved = items_->Next(), ++i) {
    ASSERT_EQ(TextOf(Child(items_->CurrentElement(), "B")), std::to_string(i));
  }
  EXPECT_EQ(i, kRows);
}

TEST_F(ListFieldTest, AssignTakesTheNonBlankRowsAndPutsTheSourceBack) {
  AddRows(others_, {"x,0", "", "z,2"});
  struct Case {
    int32_t sourcePosition;  // -1: left where the appends left it
    int32_t sourceAfter;
  };
  const Case cases[] = {{-1, 2}, {1, 1}};
  for (const Case& c : cases) {
    if (c.sourcePosition >= 0) {
      ASSERT_EQ(others_->Goto(c.sourcePosition), 0);
    }
    items_->SetModified(0);
    EXPECT_EQ(items_->Assign(others_), 0);
    EXPECT_EQ(StoredRows(items_), (Rows{"x,0", "z,2"}));
    EXPECT_EQ(items_->IsModified(), 1);
    EXPECT_EQ(others_->CurrentIndex(), c.sourceAfter);
  }
  // Only a repeating field is a source of rows.
  EXPECT_EQ(items_->Assign(record_.Root()), -1);
}

TEST_F(ListFieldTest, CopyFromCopiesRowsWithoutMarkingTheList) {
  AddRows(others_, {"x,0", "", "z,2"});
  AddRows(items_, {"q,9"});
  // An edited pending row is dropped by the copy, not stored as a blank row before the others.
  ASSERT_EQ(items_->AppendRow(), 0);
  items_->SetModified(0);
  SetChild(items_->CurrentElement(), "A", "r");
  EXPECT_EQ(items_->CopyFrom(others_), 0);
  EXPECT_EQ(StoredRows(items_), (Rows{"x,0", "z,2"}));
  // Without a raw copy of fields, the list's copy is its Assign.
  EXPECT_EQ(items_->IsModified(), build_variant::kListCopiesRowsRaw ? 0 : 1);
  // Quiet blanking leaves an unmarked blank row, which the next move does not store.
  ASSERT_EQ(items_->First(), 0);
  SetChild(items_->CurrentElement(), "A", "s");
  items_->SetBlankQuiet();
  EXPECT_EQ(items_->CurrentElement()->IsModified(), 0);
  ASSERT_EQ(items_->AppendRow(), 0);
  EXPECT_EQ(items_->Count(), 0);
}

TEST_F(ListFieldTest, CopyingAListOntoItselfKeepsItsRows) {
  AddRows(items_, {"x,0", "y,1"});
  ASSERT_EQ(items_->First(), 0);
  EXPECT_EQ(items_->Assign(items_), 0);
  EXPECT_EQ(items_->CopyFrom(items_), 0);
  EXPECT_EQ(StoredRows(items_), (Rows{"x,0", "y,1"}));
  EXPECT_EQ(Current(items_), "x,0");
}

TEST_F(ListFieldTest, GetRowAtReadsARowAndLeavesTheListWhereItWas) {
  AddRows(items_, {"x,0", "y,1", "z,2"});
  POOL scratch(4096);
  SCHEMA_FIELD* target =
      record_.Factory()->CreateFieldInPool(&scratch, items_->ElementInfo(), nullptr);
  ASSERT_EQ(items_->First(), 0);
  EXPECT_EQ(items_->GetRowAt(2, target), 0);
  EXPECT_EQ(TextOf(target), "z,2");
  EXPECT_EQ(items_->CurrentIndex(), 0);
  EXPECT_EQ(Current(items_), "x,0");
  EXPECT_EQ(items_->GetRowAt(3, target), -1);
  EXPECT_EQ(TextOf(target), "z,2");
  // The current-row field is no target: the row read would be stored over the current row.
  for (SCHEMA_FIELD* into : {static_cast<SCHEMA_FIELD*>(nullptr), items_->CurrentElement()}) {
    EXPECT_EQ(items_->GetRowAt(2, into), -1);
    EXPECT_EQ(Current(items_), "x,0");
    EXPECT_EQ(items_->CurrentElement()->IsModified(), 0);
  }
  ASSERT_EQ(items_->Next(), 0);
  EXPECT_EQ(StoredRows(items_), (Rows{"x,0", "y,1", "z,2"}));
  delete target;
}

TEST_F(ListFieldTest, GetRowAtAfterAppendsLeavesTheLastRowCurrent) {
  AddRows(items_, {"x,0", "y,1", "z,2"});
  ASSERT_EQ(items_->CurrentIndex(), 2);
  POOL scratch(4096);
  SCHEMA_FIELD* target =
      record_.Factory()->CreateFieldInPool(&scratch, items_->ElementInfo(), nullptr);
  ASSERT_EQ(items_->GetRowAt(1, target), 0);
  EXPECT_EQ(TextOf(target), "y,1");
  EXPECT_EQ(items_->CurrentIndex(), 2);
  // The current-row field holds the last appended row: its edit goes there, never to row 1.
  SetChild(items_->CurrentElement(), "A", "q");
  EXPECT_EQ(items_->First(), 0);
  EXPECT_EQ(StoredRows(items_), (Rows{"x,0", "y,1", "q,2"}));
  delete target;
}

TEST_F(ListFieldTest, ARowThatTheConvertingCopyRefusesStillMovesWhole) {
  // A row stored raw: SetTextNoNotify skips the letters-only check that Assign applies.
  AddRows(items_, {"x,0"});
  ASSERT_EQ(items_->AppendRow(), 0);
  ASSERT_EQ(Child(items_->CurrentElement(), "A")->SetTextNoNotify("12"), 0);
  SetChild(items_->CurrentElement(), "B", "1");
  if constexpr (!build_variant::kListCopiesRowsRaw) {
    // Rows are stored with Assign, which refuses the row; the refused append does not stay
    // armed, so a later delete still deletes.
    EXPECT_EQ(items_->SaveRow(), -1);
    EXPECT_EQ(items_->Count(), 1);
    ASSERT_EQ(items_->RevertRow(), 0);
    ASSERT_EQ(items_->Last(), 0);
    EXPECT_EQ(items_->DeleteRow(), 0);
    EXPECT_EQ(items_->Count(), 0);
    return;
  }
  ASSERT_EQ(items_->SaveRow(), 0);
  AddRows(items_, {"z,2"});
  ASSERT_EQ(items_->First(), 0);
  EXPECT_EQ(items_->Next(), 0);
  EXPECT_EQ(Current(items_), "12,1");
  ASSERT_EQ(items_->First(), 0);
  ASSERT_EQ(items_->DeleteRow(), 0);
  EXPECT_EQ(StoredRows(items_), (Rows{"12,1", "z,2"}));
  EXPECT_EQ(Current(items_), "12,1");
}

TEST_F(ListFieldTest, AnEditThatTheConvertingCopyRefusesLeavesTheStoredRowWhole) {
  AddRows(items_, {"x,0", "y,1"});
  ASSERT_EQ(items_->First(), 0);
  // A is copied before B, whose letters the digits-only check of Assign refuses.
  SetChild(items_->CurrentElement(), "A", "q");
  ASSERT_EQ(Child(items_->CurrentElement(), "B")->SetTextNoNotify("ab"), 0);
  if constexpr (build_variant::kListCopiesRowsRaw) {
    EXPECT_EQ(items_->SaveRow(), 0);
    EXPECT_EQ(StoredRows(items_), (Rows{"q,ab", "y,1"}));
    return;
  }
  EXPECT_EQ(items_->SaveRow(), -1);
  EXPECT_EQ(StoredRows(items_), (Rows{"x,0", "y,1"}));
  SetChild(items_->CurrentElement(), "B", "5");
  EXPECT_EQ(items_->SaveRow(), 0);
  EXPECT_EQ(StoredRows(items_), (Rows{"q,5", "y,1"}));
}

TEST_F(ListFieldTest, BlankingResettingAndTheirReports) {
  CHANGE_LOG log;
  log.Watch(record_.Root());
  AddRows(items_, {"x,0", "y,1"});
  ASSERT_EQ(items_->First(), 0);
  record_.Root()->SetModified(0);
  log.seen.clear();
  EXPECT_EQ(items_->SetBlank(), 0);
  EXPECT_EQ(items_->Count(), 0);
  EXPECT_TRUE(items_->HasPendingRow());
  EXPECT_EQ(items_->CurrentElement()->IsBlank(), 1);
  EXPECT_EQ(items_->CurrentElement()->IsModified(), 0);
  EXPECT_EQ(items_->IsModified(), 1);
  EXPECT_EQ(log.seen, (Rows{"T>A", "T>B", "T>Items"}));

  AddRows(items_, {"x,0"});
  log.seen.clear();
  items_->Reset();
  EXPECT_EQ(items_->Count(), 0);
  EXPECT_EQ(items_->IsModified(), 0);
  EXPECT_EQ(items_->CurrentElement()->IsBlank(), 1);
  EXPECT_TRUE(items_->HasPendingRow());
  AddRows(items_, {"x,0"});
  log.seen.clear();
  items_->SetBlankQuiet();
  EXPECT_EQ(items_->Count(), 0);
  EXPECT_EQ(items_->CurrentElement()->IsBlank(), 1);
  EXPECT_TRUE(log.seen.empty());
  // Blanking a list without stored rows blanks the pending row but does not mark the list.
  SetChild(items_->CurrentElement(), "A", "q");
  items_->SetModified(0);
  EXPECT_EQ(items_->SetBlank(), 0);
  EXPECT_EQ(items_->IsModified(), 0);
}

TEST_F(ListFieldTest, RowsMayHoldListsOfTheirOwn) {
  SCHEMA_LIST_FIELD* groups = record_.As<SCHEMA_LIST_FIELD>("Groups");
  // Enough rows for two growths of the outer storage, each row holding a list of its own.
  constexpr int kGroups = 14;
  for (int g = 0; g < kGroups; ++g) {
    ASSERT_EQ(groups->AppendRow(), 0);
    SCHEMA_FIELD* row = groups->CurrentElement();
    SetChild(row, "Name", std::string(1, static_cast<char>('a' + g)).c_str());
    auto* members = static_cast<SCHEMA_LIST_FIELD*>(Child(row, "Members"));
    for (int m = 0; m <= g % 3; ++m) {
      ASSERT_EQ(members->AppendRow(), 0);
      ASSERT_EQ(members->CurrentElement()->SetText(std::to_string(g * 10 + m).c_str()), 0);
      ASSERT_EQ(members->SaveRow(), 0);
    }
    ASSERT_EQ(groups->SaveRow(), 0);
  }
  int g = 0;
  for (int16_t moved = groups->First(); moved >= 0; moved = groups->Next(), ++g) {
    Rows expected;
    for (int m = 0; m <= g % 3; ++m) expected.push_back(std::to_string(g * 10 + m));
    auto* members = static_cast<SCHEMA_LIST_FIELD*>(Child(groups->CurrentElement(), "Members"));
    EXPECT_EQ(StoredRows(members), expected) << g;
  }
  EXPECT_EQ(g, kGroups);
}

TEST(ListFieldStorageTest, TheStorageComesFromTheFactoryAndItsPool) {
  POOL storagePool(100000);
  {
    LIST_RECORD record(kRecord, 0, 400000, &storagePool);
    ASSERT_NE(record.Root(), nullptr);
    auto* items = record.As<SCHEMA_LIST_FIELD>("Items");
    EXPECT_EQ(PoolOf(items->Storage()), &storagePool);
    EXPECT_EQ(PoolOf(items->CurrentElement()), record.Pool());
  }
  EXPECT_EQ(storagePool.Used(), 0);
  // A shared storage pool holds the storages of the rows made with a storage, but not those of
  // the rows of its growths, which would lie above the storages of the lists made after it.
  {
    LIST_RECORD record(R"(
table T
  list Groups
    aggregate Group
      list Members
        digits Member max=3
  list After
    digits A max=3
)",
                       0, 400000, &storagePool);
    ASSERT_NE(record.Root(), nullptr);
    auto* groups = record.As<SCHEMA_LIST_FIELD>("Groups");
    for (int g = 0; g < 13; ++g) {
      ASSERT_EQ(groups->AppendRow(), 0);
      auto* members = static_cast<SCHEMA_LIST_FIELD*>(Child(groups->CurrentElement(), "Members"));
      for (int m = 0; m < 2; ++m) {
        ASSERT_EQ(members->AppendRow(), 0);
        ASSERT_EQ(members->CurrentElement()->SetText(std::to_string(g * 10 + m).c_str()), 0);
        ASSERT_EQ(members->SaveRow(), 0);
      }
      ASSERT_EQ(groups->SaveRow(), 0);
    }
    auto* storage = static_cast<MEM_LIST_DATA_INTERFACE*>(groups->Storage());
    ASSERT_EQ(storage->Capacity(), 19);
    for (int32_t row : {0, 4, 5, 12, 18}) {
      auto* members =
          static_cast<SCHEMA_LIST_FIELD*>(Child(storage->RowField(row), "Members"));
      EXPECT_EQ(PoolOf(members->Storage()), row < 5 ? &storagePool : PoolOf(members)) << row;
    }
    EXPECT_EQ(StoredRows(Child(storage->RowField(12), "Members")), (Rows{"120", "121"}));
  }
  EXPECT_EQ(storagePool.Used(), 0);
  // A schema factory without a list storage factory cannot make a list.
  ExpectFatal(
      [] {
        POOL pool(8192);
        auto* info = new (&pool) SCHEMA_LIST_FIELD_INFO(new (&pool) SCHEMA_STRING_FIELD_INFO(5, 0));
        info->SetName("Items");
        auto* factory = new (&pool) STANDARD_SCHEMA_FACTORY(nullptr, nullptr, &pool);
        factory->CreateField(info, nullptr);
      },
      "No row storage for list Items");
}

// A record given back without its destructors (its pool dropped, or its first object given back)
// takes the heap memory of its lists with it: the heap block of row pointers, the growth pools
// with the rows in them, the spare row's pool, the lists inside rows and the memo values' private
// pools. The heap is checked where the build can count it; LeakSanitizer checks the rest at exit.
TEST(ListFieldStorageTest, ARecordGivenBackWithoutDestructorsLeavesNoHeapMemory) {
  constexpr const char* kSource = R"(
table T
  list Groups
    aggregate Group
      alpha Name max=10
      memo Note size=1000
      list Members
        digits Member max=3
)";
  ScratchDirectory scratch;
  for (const bool destroyPool : {false, true}) {
    SCOPED_TRACE(destroyPool ? "pool destroyed" : "stack release");
    // The second round is the one measured: the first settles the pool table's own blocks.
    for (int round = 0; round < 2; ++round) {
      const auto beforePool = HeapInUse();
      POOL* pool = new POOL(400000);
      auto* blobs = new (pool) MEM_BLOB_DATA_INTERFACE_FACTORY();
      auto* lists = new (pool) MEM_LIST_DATA_INTERFACE_FACTORY(nullptr, nullptr);
      auto* factory = new (pool) STANDARD_SCHEMA_FACTORY(blobs, lists, pool);
      lists->SetSchemaFactory(factory);
      SCHEMA_FIELD_INFO* info = LoadSource(pool, kSource);
      ASSERT_NE(info, nullptr);
      const auto before = HeapInUse();
      SCHEMA_FIELD* root = factory->CreateField(info, nullptr);
      auto* groups = static_cast<SCHEMA_LIST_FIELD*>(ChildField(root, "Groups"));
      // Two growths of the outer storage, one of each inner one.
      for (int g = 0; g < 14; ++g) {
        ASSERT_EQ(groups->AppendRow(), 0);
        SCHEMA_FIELD* row = groups->CurrentElement();
        SetChild(row, "Name", std::string(1, static_cast<char>('a' + g)).c_str());
        SetChild(row, "Note", std::string(300, static_cast<char>('a' + g)).c_str());
        auto* members = static_cast<SCHEMA_LIST_FIELD*>(Child(row, "Members"));
        for (int m = 0; m < 8; ++m) {
          ASSERT_EQ(members->AppendRow(), 0);
          ASSERT_EQ(members->CurrentElement()->SetText(std::to_string(m).c_str()), 0);
          ASSERT_EQ(members->SaveRow(), 0);
        }
        ASSERT_EQ(groups->SaveRow(), 0);
      }
      // An edit of a stored row, which the newer build takes into the spare row first.
      ASSERT_EQ(groups->First(), 0);
      SetChild(groups->CurrentElement(), "Name", "edited");
      ASSERT_EQ(groups->SaveRow(), 0);
      ASSERT_EQ(static_cast<MEM_LIST_DATA_INTERFACE*>(groups->Storage())->Capacity(), 19);
      if (destroyPool) {
        delete pool;
        if (round == 1) {
          EXPECT_EQ(HeapInUse(), beforePool);
        }
      } else {
        delete blobs;
        EXPECT_EQ(pool->Used(), 0);
        if (round == 1) {
          EXPECT_EQ(HeapInUse(), before);
        }
        delete pool;
      }
    }
  }
}

}  // namespace
