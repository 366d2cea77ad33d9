// The in-memory record: fields by path and index, texts and states by index, the change walk
// and its notices (observed through the record's observer), silenced fields and derivations.
#include "datamodel/mem_dm_schema.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "build_variant.h"
#include "datamodel/array_fields.h"
#include "datamodel/blob_fields.h"
#include "datamodel/list_fields.h"
#include "tests/datamodel/record_fixture.h"
#include "tests/support/expect_fatal.h"

namespace {

constexpr bool kSilences = build_variant::kRecordSilencesFields;

class MemDmSchemaTest : public ::testing::Test {
 protected:
  TEST_MEM_RECORD record_{kTestRecordSource};
};

TEST_F(MemDmSchemaTest, FindsFieldsByPathAndIndex) {
  SCHEMA_FIELD* root = record_->GetRootField();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetType(), kTypeTable);
  EXPECT_EQ(root->GetParent(), nullptr);
  EXPECT_EQ(record_->FieldAt(0), record_.Field("Name"));

  // Every field of the exploded index is found again by its own name, at its own index.
  const uint16_t count = record_->NumFields();
  ASSERT_GT(count, 20);
  for (uint16_t i = 0; i < count; ++i) {
    char name[256];
    ASSERT_EQ(record_->GetStringPropertyAt(i, "Name", name, sizeof name), 0);
    EXPECT_EQ(record_->GetFieldIndexByName(name), i) << name;
    EXPECT_EQ(record_->GetField(name), record_->FieldAt(i)) << name;
  }

  EXPECT_EQ(record_->FindField("Nope"), nullptr);
  EXPECT_EQ(record_->FindField("Address."), nullptr);
  EXPECT_EQ(record_->FindField(nullptr), nullptr);
  EXPECT_EQ(record_->GetFieldIndexByName("Nope"), kRootFieldIndex);
  EXPECT_EQ(record_->FieldOrRootAt(kRootFieldIndex), root);
  EXPECT_EQ(record_->FieldAt(count), nullptr);
  EXPECT_EQ(record_->FieldAt(kRootFieldIndex), nullptr);
}

TEST_F(MemDmSchemaTest, GetFieldOfAnUnknownPathIsFatal) {
  ExpectFatal([&] { record_->GetField("Address.Town"); }, "Unknown field name Address.Town");
}

TEST_F(MemDmSchemaTest, SetsAndGetsTextsByIndex) {
  const uint16_t name = record_.Index("Name");
  char buffer[10] = "garbage";

  // A blank field gives the empty text; a size of 0 receives nothing and fails.
  EXPECT_EQ(record_->GetFieldText(name, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  std::strcpy(buffer, "keep");
  EXPECT_EQ(record_->GetFieldText(name, buffer, 0), -1);
  EXPECT_STREQ(buffer, "keep");

  EXPECT_EQ(record_->SetFieldText(name, "Jonathan Smith"), 0);
  EXPECT_EQ(record_->GetFieldText(name, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "Jonathan ");  // size - 1 characters

  // The field's own refusal is passed on and changes nothing.
  const uint16_t zip = record_.Index("Address.Zip");
  EXPECT_LT(record_->SetFieldText(zip, "12a45"), 0);
  EXPECT_EQ(record_->GetFieldText(zip, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");

  // An empty text blanks the field.
  EXPECT_EQ(record_->SetFieldText(name, ""), 0);
  EXPECT_EQ(record_.Field("Name")->IsBlank(), 1);

  // Indexes outside the record are refused instead of read.
  const uint16_t outside = record_->NumFields();
  EXPECT_EQ(record_->SetFieldText(outside, "x"), -1);
  EXPECT_EQ(record_->GetFieldText(outside, buffer, sizeof buffer), -1);
  EXPECT_EQ(record_->GetFieldText(kRootFieldIndex, buffer, sizeof buffer), -1);
  EXPECT_EQ(record_->IsFieldUnknown(outside), 0);
  EXPECT_EQ(record_->SetFieldUnknown(outside), -1);
  EXPECT_EQ(record_->SetFieldInappropriate(kRootFieldIndex), -1);
}

TEST_F(MemDmSchemaTest, MemoTextsAreItsBytesEndedInTheBuffer) {
  const uint16_t notes = record_.Index("Notes");
  ASSERT_EQ(record_->SetFieldText(notes, "line one"), 0);
  char buffer[16];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(record_->GetFieldText(notes, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "line one");
  // A value exactly the buffer's size ends at the last position.
  char exact[8];
  EXPECT_EQ(record_->GetFieldText(notes, exact, sizeof exact), 0);
  EXPECT_STREQ(exact, "line on");
  // A larger value does not fit at all.
  char small[4] = "abc";
  EXPECT_EQ(record_->GetFieldText(notes, small, sizeof small), -1);
}

TEST_F(MemDmSchemaTest, SpecialStatesByIndex) {
  const uint16_t code = record_.Index("Code");
  const uint16_t name = record_.Index("Name");
  EXPECT_EQ(record_->SetFieldUnknown(code), 0);
  EXPECT_EQ(record_->IsFieldUnknown(code), 1);
  EXPECT_EQ(record_->IsFieldInappropriate(code), 0);
  EXPECT_EQ(record_->SetFieldInappropriate(code), 0);
  EXPECT_EQ(record_->IsFieldInappropriate(code), 1);
  char buffer[8] = "x";
  EXPECT_EQ(record_->GetFieldText(code, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  // A field without the BIU-allowed flag refuses.
  EXPECT_EQ(record_->SetFieldUnknown(name), -1);
  EXPECT_EQ(record_->IsFieldUnknown(name), 0);
}

TEST_F(MemDmSchemaTest, InstallsItsCallbackInTheRoot) {
  MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER* root =
      static_cast<MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER*>(record_->GetRootField());
  EXPECT_EQ(root->changeCallback.function, &MEM_DM_SCHEMA::OnFieldChanged);
  EXPECT_EQ(root->changeCallback.userWord, reinterpret_cast<uintptr_t>(record_.Get()));
  EXPECT_EQ(record_->SavedRootCallback().function, nullptr);
  // The senders exist and, the channels being switched off, deliver nothing.
  EXPECT_EQ(record_->OnChangeSender()->ChannelId(), kNoChannel);
  EXPECT_EQ(record_->OnChangeSender()->Send(0), -1);
  EXPECT_NE(record_->OnDataUpdateSender(), nullptr);
  EXPECT_NE(record_->OnBackendUpdateSender(), nullptr);
}

class ChangeNoticeTest : public MemDmSchemaTest {
 protected:
  NOTICE_LOG log_{record_.Get()};
};

TEST_F(ChangeNoticeTest, LeafEditsReportTheLeafItsContainersAndOneUpdate) {
  ASSERT_EQ(record_.Field("Address.State")->SetText("NY"), 0);
  EXPECT_EQ(log_.Take(), (NOTICES{"Address.State", "Address", "*"}));
  ASSERT_EQ(record_->SetFieldText(record_.Index("Name"), "A"), 0);
  EXPECT_EQ(log_.Take(), (NOTICES{"Name", "*"}));
  // The index sent for a field is the one its path answers.
  ASSERT_EQ(record_->SetFieldText(record_.Index("Triple[1]"), "4"), 0);
  EXPECT_EQ(log_.Take(), (NOTICES{"Triple[1]", "Triple", "*"}));
  // A refused edit changes nothing and sends nothing.
  EXPECT_LT(record_.Field("Address.Zip")->SetText("abc"), 0);
  EXPECT_EQ(log_.Take(), NOTICES{});
}

TEST_F(ChangeNoticeTest, AListEndsTheWalk) {
  ASSERT_EQ(record_.Field("Diagnoses[].Code")->SetText("S06.0"), 0);
  EXPECT_EQ(log_.Take(), (NOTICES{"Diagnoses[].Code", "Diagnoses[]", "*"}));
  // Storing the row is the list's own change.
  SCHEMA_LIST_FIELD* list = record_.As<SCHEMA_LIST_FIELD>("Diagnoses");
  ASSERT_EQ(list->SaveRow(), 0);
  EXPECT_EQ(log_.Take(), (NOTICES{"Diagnoses", "*"}));
}

TEST_F(ChangeNoticeTest, AnIdleListArrayEndsTheWalkOnlyForItsCurrentRow) {
  ASSERT_EQ(record_.Field("Slots[].Label")->SetText("first"), 0);
  EXPECT_EQ(log_.Take(), (NOTICES{"Slots[].Label", "Slots[]", "*"}));
  // An element is a stored row: the list-array and everything above it are reported.
  ASSERT_EQ(record_.Field("Slots[2].Label")->SetText("third"), 0);
  EXPECT_EQ(log_.Take(), (NOTICES{"Slots[2].Label", "Slots[2]", "Slots", "*"}));
}

TEST_F(ChangeNoticeTest, ABusyListArrayKeepsTheUpdateBack) {
  SCHEMA_LIST_ARRAY_FIELD* slots = record_.As<SCHEMA_LIST_ARRAY_FIELD>("Slots");
  ASSERT_EQ(slots->AppendRow(), 0);
  ASSERT_EQ(record_.Field("Slots[].Label")->SetText("first"), 0);
  log_.Take();
  ASSERT_EQ(slots->SaveRow(), 0);
  if constexpr (build_variant::kListArrayReportsRows) {
    // The stored row's fields are reported while the list-array is busy storing it; only its
    // own change, once it is idle again, sends the update.
    EXPECT_EQ(log_.Take(), (NOTICES{"Slots[0].Label", "Slots[0]", "Slots[0]", "Slots", "*"}));
  } else {
    EXPECT_EQ(log_.Take(), (NOTICES{"Slots", "*"}));
  }
}

TEST_F(ChangeNoticeTest, TheRecordSwitchSilencesEverything) {
  EXPECT_EQ(record_->ExecuteMethod(kRootFieldIndex, "DisableChangeNotification"), 0);
  EXPECT_FALSE(record_->IsChangeNotificationEnabled());
  ASSERT_EQ(record_.Field("Address.State")->SetText("NY"), 0);
  ASSERT_EQ(record_.Field("Diagnoses[].Code")->SetText("X"), 0);
  EXPECT_EQ(log_.Take(), NOTICES{});
  // A flag, not a counter.
  EXPECT_EQ(record_->ExecuteMethod(0, "disablechangenotification"), 0);
  EXPECT_EQ(record_->ExecuteMethod(0, "EnableChangeNotification"), 0);
  ASSERT_EQ(record_.Field("Address.State")->SetText("NJ"), 0);
  EXPECT_EQ(log_.Take(), (NOTICES{"Address.State", "Address", "*"}));
}

TEST_F(ChangeNoticeTest, SilencedFieldsSendNothing) {
  const uint16_t state = record_.Index("Address.State");
  const int16_t place = record_->ExecuteMethod(state, "DisableFieldChangeNotification");
  if constexpr (!kSilences) {
    // This build has no such method; edits are reported as ever.
    EXPECT_EQ(place, -1);
    ASSERT_EQ(record_.Field("Address.State")->SetText("NY"), 0);
    EXPECT_EQ(log_.Take(), (NOTICES{"Address.State", "Address", "*"}));
    return;
  }
  EXPECT_EQ(place, 0);
  ASSERT_EQ(record_.Field("Address.State")->SetText("NY"), 0);
  EXPECT_EQ(log_.Take(), NOTICES{});
  ASSERT_EQ(record_.Field("Address.Zip")->SetText("10001"), 0);
  EXPECT_EQ(log_.Take(), (NOTICES{"Address.Zip", "Address", "*"}));

  // A silenced container stops the walk at itself, after the fields below it.
  const uint16_t address = record_.Index("Address");
  EXPECT_EQ(record_->ExecuteMethod(address, "DisableFieldChangeNotification"), 1);
  ASSERT_EQ(record_.Field("Address.Zip")->SetText("10002"), 0);
  EXPECT_EQ(log_.Take(), NOTICES{"Address.Zip"});

  EXPECT_EQ(record_->ExecuteMethod(state, "EnableFieldChangeNotification"), 0);
  EXPECT_EQ(record_->ExecuteMethod(address, "enablefieldchangenotification"), 0);
  ASSERT_EQ(record_.Field("Address.State")->SetText("NJ"), 0);
  EXPECT_EQ(log_.Take(), (NOTICES{"Address.State", "Address", "*"}));
}

TEST_F(MemDmSchemaTest, AtMostTenFieldsAreSilenced) {
  if constexpr (!kSilences) GTEST_SKIP() << "no silenced fields in this build";
  for (uint16_t i = 0; i < kMaxSilencedFields; ++i) {
    EXPECT_EQ(record_->DisableFieldChangeNotification(record_->FieldAt(i)), i);
  }
  SCHEMA_FIELD* eleventh = record_->FieldAt(kMaxSilencedFields);
  EXPECT_EQ(record_->DisableFieldChangeNotification(eleventh), -1);
  EXPECT_TRUE(record_->IsFieldChangeNotificationEnabled(eleventh));
  // Taking one out makes room again, and later entries keep their order.
  record_->EnableFieldChangeNotification(record_->FieldAt(3));
  EXPECT_TRUE(record_->IsFieldChangeNotificationEnabled(record_->FieldAt(3)));
  EXPECT_FALSE(record_->IsFieldChangeNotificationEnabled(record_->FieldAt(4)));
  EXPECT_EQ(record_->DisableFieldChangeNotification(eleventh), 9);
}

TEST(SchemaFieldListManagerTest, KeepsInsertionOrderAndDuplicates) {
  POOL pool(1024);
  SCHEMA_FIELD_LIST_MANAGER* list = new (&pool) SCHEMA_FIELD_LIST_MANAGER(3);
  SCHEMA_FIELD* a = reinterpret_cast<SCHEMA_FIELD*>(0x10);
  SCHEMA_FIELD* b = reinterpret_cast<SCHEMA_FIELD*>(0x20);
  EXPECT_EQ(list->Find(a), -1);
  EXPECT_EQ(list->Add(a), 0);
  EXPECT_EQ(list->Add(b), 1);
  EXPECT_EQ(list->Add(a), 2);
  EXPECT_EQ(list->Add(b), -1);
  list->Remove(a);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Find(b), 0);
  EXPECT_EQ(list->Find(a), 1);
  list->Remove(reinterpret_cast<SCHEMA_FIELD*>(0x30));
  EXPECT_EQ(list->Count(), 2);
  delete list;
  EXPECT_EQ(pool.Used(), 0);
}

// A derivation manager attached by the test: the system itself never attaches one.
class DerivationTest : public ChangeNoticeTest {
 protected:
  void SetUp() override {
    manager_ =
        new (&managerPool_) MEM_DM_DERIVATION_MANAGER(&provider_, record_->GetExplodedSchema());
    record_->SetDerivationManager(manager_);
  }
  void TearDown() override {
    record_->SetDerivationManager(nullptr);
    delete manager_;
  }

  POOL managerPool_{20000};
  RECORDING_PROVIDER provider_{3};
  MEM_DM_DERIVATION_MANAGER* manager_ = nullptr;
};

TEST_F(DerivationTest, EditsDeriveTheirDependentsBeforeTheirNotice) {
  ASSERT_EQ(manager_->AddDependency(record_.Index("Count"), 2), 0);
  ASSERT_EQ(manager_->AddDependency(record_.Index("Count"), 0), 0);
  ASSERT_EQ(manager_->AddDependency(record_->NumFields(), 1), -1);
  // Derivation 2 writes Big; its notices come while the depth is above 0, so only the edit
  // that started it sends the update.
  provider_.context = &record_;
  provider_.action = [](RECORDING_PROVIDER* self, uint16_t number) {
    if (number == 2) static_cast<TEST_MEM_RECORD*>(self->context)->Field("Big")->SetText("7");
  };
  ASSERT_EQ(record_.Field("Count")->SetText("5"), 0);
  EXPECT_EQ(provider_.calls, (NOTICES{"D2", "D0"}));
  EXPECT_EQ(log_.Take(), (NOTICES{"Big", "Count", "*"}));
  EXPECT_EQ(record_->DerivationDepth(), 0);
  EXPECT_EQ(record_.Field("Big")->GetLong(), 7);
}

TEST_F(DerivationTest, DeriveAllRunsEveryDerivationThenTheListRows) {
  ASSERT_EQ(manager_->AddDependency(record_.Index("Diagnoses[].Severity"), 1), 0);
  SCHEMA_LIST_FIELD* list = record_.As<SCHEMA_LIST_FIELD>("Diagnoses");
  for (const char* code : {"A", "B"}) {
    ASSERT_EQ(list->AppendRow(), 0);
    ASSERT_EQ(record_.Field("Diagnoses[].Code")->SetText(code), 0);
    ASSERT_EQ(list->SaveRow(), 0);
  }
  provider_.calls.clear();
  const int32_t used = managerPool_.Used();
  EXPECT_EQ(record_->ExecuteMethod(kRootFieldIndex, "DeriveAll"), 0);
  EXPECT_EQ(provider_.calls, (NOTICES{"D0", "D1", "D2", "D1", "D1"}));
  EXPECT_EQ(managerPool_.Used(), used);
  provider_.calls.clear();
  EXPECT_EQ(record_->ExecuteMethod(0, "calcall"), 0);
  EXPECT_EQ(provider_.calls, (NOTICES{"D0", "D1", "D2", "D1", "D1"}));
}

TEST_F(MemDmSchemaTest, WithoutAManagerNothingIsDerived) {
  EXPECT_EQ(record_->GetDerivationManager(), nullptr);
  record_->DeriveAll();
  EXPECT_EQ(record_->ExecuteMethod(kRootFieldIndex, "DeriveAll"), 0);
}

}  // namespace
