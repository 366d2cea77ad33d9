// List processors: which lists the walk reaches, the handler calls per list, the derivation
// handler's collection of row derivations, and the two fatal paths.
#include "datamodel/list_processors.h"

#include <gtest/gtest.h>

#include <string>

#include "datamodel/array_fields.h"
#include "datamodel/list_fields.h"
#include "tests/datamodel/record_fixture.h"
#include "tests/support/expect_fatal.h"

namespace {

// The lists cover the cases the walk must tell apart: one left without rows, one with a further
// list inside its row, lists held by the elements of an array, and a list array.
constexpr const char* kListsSource = R"(
table P
  list Empty
    aggregate item
      text A max=5
  list Rows
    aggregate item
      text A max=5
      text B max=5
      list Inner
        text C max=5
  array Groups count=2
    aggregate Group
      list Codes
        text Code max=5
  listarray Slots count=3
    text S max=5
)";

// The name carries indexes: the list found by the path Groups[1].Codes is reported as
// Group[1].Codes.
std::string NameOf(MEM_DM_SCHEMA* record, SCHEMA_FIELD* field) {
  char name[256];
  record->GetStringProperty(field, "Name", name, sizeof name);
  return name;
}

// Logs the calls as "begin <list>", "row <index>" and "end".
class RECORDING_HANDLER : public MEM_DM_LIST_PROCESSOR_HANDLER {
 public:
  RECORDING_HANDLER(MEM_DM_SCHEMA* record, uint16_t more) : record_(record), more_(more) {}

  // Keeps the list because ProcessRow is given none. The value put in more decides what follows:
  // with 1 the walk reports the rows, with 0 it goes straight to EndList.
  void BeginRow(SCHEMA_BASE_LIST_FIELD* list, uint16_t& more) override {
    list_ = list;
    calls.push_back("begin " + NameOf(record_, list));
    more = more_;
  }
  void EndList() override { calls.push_back("end"); }
  // Needs the list from an earlier BeginRow. The index is read at the time of the call, so the log
  // shows that the walk had moved the list to that row.
  void ProcessRow() override { calls.push_back("row " + std::to_string(list_->CurrentIndex())); }
  void VisitField(SCHEMA_FIELD* field) override { visited.push_back(NameOf(record_, field)); }

  NOTICES calls;
  NOTICES visited;

 private:
  MEM_DM_SCHEMA* record_;
  uint16_t more_;
  SCHEMA_BASE_LIST_FIELD* list_ = nullptr;
};

class ListProcessorTest : public ::testing::Test {
 protected:
  // fieldPath goes through the current row, as in Rows[].A, so the text lands in the row that
  // AppendRow has just made pending, and SaveRow stores it.
  void AddRows(const char* listPath, const char* fieldPath, const NOTICES& texts) {
    SCHEMA_BASE_LIST_FIELD* list = record_.As<SCHEMA_BASE_LIST_FIELD>(listPath);
    for (const std::string& text : texts) {
      ASSERT_EQ(list->AppendRow(), 0);
      ASSERT_EQ(record_.Field(fieldPath)->SetText(text.c_str()), 0);
      ASSERT_EQ(list->SaveRow(), 0);
    }
  }
  // Handler and processor come from the record's pool and are deleted newest first. The calls are
  // copied out before that, since they live in the handler.
  NOTICES Walk(uint16_t more) {
    RECORDING_HANDLER* handler = new (record_.Pool()) RECORDING_HANDLER(record_.Get(), more);
    MEM_DM_LIST_PROCESSOR* processor = new (record_.Pool()) MEM_DM_LIST_PROCESSOR(handler);
    processor->Walk(record_->GetRootField());
    NOTICES calls = handler->calls;
    delete processor;
    delete handler;
    return calls;
  }

  TEST_MEM_RECORD record_{kListsSource};
};

TEST_F(ListProcessorTest, ReportsTheRowsOfEveryReachableList) {
  AddRows("Rows", "Rows[].A", {"r0", "r1", "r2"});
  // A list nested in a row is visited with the row, never processed itself.
  ASSERT_EQ(record_.As<SCHEMA_LIST_FIELD>("Rows")->Last(), 0);
  // Goes into the Inner list of row 2, the current one. Inner now has a row, so its absence from
  // the expected calls cannot come from being empty.
  AddRows("Rows[].Inner", "Rows[].Inner[]", {"c"});
  AddRows("Groups[1].Codes", "Groups[1].Codes[]", {"x", "y"});
  AddRows("Slots", "Slots[]", {"s"});
  const NOTICES calls = Walk(1);
  EXPECT_EQ(calls, (NOTICES{"begin Rows", "row 0", "row 1", "row 2", "end", "begin Group[1].Codes",
                            "row 0", "row 1", "end", "begin Slots", "row 0", "end"}));
  // Without more, a list gets its begin and end only; an empty list gets nothing at all.
  EXPECT_EQ(Walk(0),
            (NOTICES{"begin Rows", "end", "begin Group[1].Codes", "end", "begin Slots", "end"}));
}

TEST_F(ListProcessorTest, VisitTreeCoversRowsListsAndListArrayElements) {
  RECORDING_HANDLER handler(record_.Get(), 0);
  handler.VisitTree(record_.Field("Rows[]"));
  EXPECT_EQ(handler.visited,
            (NOTICES{"Rows[]", "Rows[].A", "Rows[].B", "Rows[].Inner", "Rows[].Inner[]"}));
  handler.visited.clear();
  // No rows were added to Slots here, yet its three elements are visited, after the current-row
  // field Slots[].
  handler.VisitTree(record_.Field("Slots"));
  EXPECT_EQ(handler.visited, (NOTICES{"Slots", "Slots[]", "Slots[0]", "Slots[1]", "Slots[2]"}));
}

class DerivationHandlerTest : public ListProcessorTest {
 protected:
  void SetUp() override {
    manager_ = new (&pool_) MEM_DM_DERIVATION_MANAGER(&provider_, record_->GetExplodedSchema());
    // The action below captures nothing and reaches the fixture through this pointer.
    provider_.context = this;
    // Each derivation also notes the text of the row the list stands on.
    provider_.action = [](RECORDING_PROVIDER* self, uint16_t) {
      DerivationHandlerTest* test = static_cast<DerivationHandlerTest*>(self->context);
      char text[8];
      test->record_->GetFieldText(test->record_.Index("Rows[].A"), text, sizeof text);
      // The text comes before the derivation's own entry, so the pair r1, D5 means that derivation
      // 5 ran while the list stood on row r1.
      self->calls.push_back(text);
    };
  }
  NOTICES Run() {
    provider_.calls.clear();
    MEM_DM_LIST_PROCESSOR_DERIVATION_HANDLER* handler =
        new (&pool_) MEM_DM_LIST_PROCESSOR_DERIVATION_HANDLER(manager_);
    MEM_DM_LIST_PROCESSOR* processor = new (&pool_) MEM_DM_LIST_PROCESSOR(handler);
    processor->Walk(record_->GetRootField());
    delete processor;
    delete handler;
    return provider_.calls;
  }

  POOL pool_{20000};
  RECORDING_PROVIDER provider_{9};
  MEM_DM_DERIVATION_MANAGER* manager_ = nullptr;
};

TEST_F(DerivationHandlerTest, RunsTheRowDerivationsOncePerRow) {
  AddRows("Rows", "Rows[].A", {"r0", "r1", "r2"});
  // 7 depends on two fields of the row and is still collected once.
  manager_->AddDependency(record_.Index("Rows[].A"), 5);
  manager_->AddDependency(record_.Index("Rows[].A"), 7);
  manager_->AddDependency(record_.Index("Rows[].B"), 7);
  // In the expected calls 0 runs once, before the derivations of the first row, and -1 shows up as
  // 8, one less than the provider's 9, once after those of the last row.
  manager_->SetListDerivations(0, -1);
  EXPECT_EQ(Run(), (NOTICES{"r0", "D0", "r0", "D5", "r0", "D7", "r1", "D5", "r1", "D7", "r2", "D5",
                            "r2", "D7", "r2", "D8"}));
}

TEST_F(DerivationHandlerTest, RowsWithoutDependentsDeriveNothing) {
  AddRows("Rows", "Rows[].A", {"r0"});
  // Even with these two set, a row without dependents leaves the log empty: neither 0 nor 1 runs.
  manager_->SetListDerivations(0, 1);
  // A dependent of a field outside the rows does not count for them.
  manager_->AddDependency(record_.Index("Groups[0].Codes[]"), 3);
  EXPECT_EQ(Run(), NOTICES{});
}

TEST_F(DerivationHandlerTest, AddDerivationAnswersPlaces) {
  MEM_DM_LIST_PROCESSOR_DERIVATION_HANDLER handler(manager_);
  EXPECT_EQ(handler.AddDerivation(40), 0);
  EXPECT_EQ(handler.AddDerivation(41), 1);
  EXPECT_EQ(handler.AddDerivation(40), 0);
  EXPECT_EQ(handler.Count(), 2);
  ExpectFatal(
      [&] {
        // Values from 100 up cannot match 40 or 41, so none is answered with a place already
        // given. Two places are taken before the loop, so the limit is passed inside it.
        for (uint16_t i = 0; i <= MEM_DM_LIST_PROCESSOR_DERIVATION_HANDLER::kMaxDerivations; ++i) {
          handler.AddDerivation(static_cast<uint16_t>(100 + i));
        }
      },
      "Too many derivations in list");
}

// A field whose type code no walk knows.
class ODD_INFO : public SCHEMA_FIELD_INFO {
 public:
  // One past the last known code, which the expected message shows as 22.
  uint16_t GetType() const override { return kLastFieldType + 1; }
};
class ODD_FIELD : public SCHEMA_DATALESS_FIELD {
 public:
  ODD_FIELD() : SCHEMA_DATALESS_FIELD(nullptr) {}
  int16_t SetBlank() override { return 0; }
  void Reset() override {}
  void SetBlankQuiet() override {}
  int16_t IsModified() override { return 0; }
  const SCHEMA_FIELD_INFO* GetFieldInfo() const override { return &info_; }

 private:
  ODD_INFO info_;
};

TEST(ListProcessorFatalTest, AnUnknownTypeCodeEndsTheWalk) {
  ODD_FIELD odd;
  // The handler can stay null: the walk ends at the type code of its root, before there is a list
  // to report.
  RECORDING_HANDLER* handler = nullptr;
  MEM_DM_LIST_PROCESSOR processor(handler);
  ExpectFatal([&] { processor.Walk(&odd); }, "Unknown field type (22) - unable to determine count");
}

}  // namespace
