/*
 * Checks how container fields in a record tree derive their state from their children, pass
 * modification reports upward and copy whole subtrees. The fixture builds the record from a schema
 * text and registers one callback on three containers, all writing into a shared log. Tests then
 * change leaves or containers and compare the log, the modified marks and the state bytes. The log
 * keeps growing within a test, so it has to be cleared before each step whose reports are checked
 * separately.
 */
#include "datamodel/container_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/datamodel/schema_fixture.h"

namespace {

// Address and Ref have the same two children in the same order, which lets one be assigned to the
// other.
constexpr const char* kRecord = R"(
union Record
  member 1
  member 2
table Visit
  string Name max=10 biu=1
  aggregate Address
    digits Zip max=5
    alpha State max=2
  link Ref
    digits Zip max=5
    alpha State max=2
table Extra
  bool Flag
)";

// The callbacks in the order they ran: the tracking container's and the changed field's names.
struct CALLS {
  static void Record(MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER* container, SCHEMA_FIELD* field,
                     uintptr_t user) {
    // The user word carries the address of the CALLS object, so it must be registered as exactly
    // that pointer. A change of Zip seen by Visit is logged as "Visit>Zip".
    reinterpret_cast<CALLS*>(user)->seen.push_back(std::string(container->GetFieldInfo()->Name()) +
                                                   ">" + field->GetFieldInfo()->Name());
  }
  std::vector<std::string> seen;
};

class ContainerFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(record_.Root(), nullptr);
    Track(record_.Root());
    Track(record_.Field("Visit"));
    Track(record_.Field("Extra"));
  }
  void Track(SCHEMA_FIELD* field) {
    // The cast is unchecked, so only pass fields that really are tracking containers.
    auto* tracking = static_cast<MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER*>(field);
    tracking->changeCallback.function = CALLS::Record;
    tracking->changeCallback.userWord = reinterpret_cast<uintptr_t>(&calls_);
  }

  TEST_RECORD record_{kRecord};
  CALLS calls_;
};

TEST_F(ContainerFieldsTest, ValuedAndBlankFollowTheChildren) {
  SCHEMA_FIELD* visit = record_.Field("Visit");
  EXPECT_EQ(visit->IsValued(), 0);
  EXPECT_EQ(visit->IsBlank(), 1);
  ASSERT_EQ(record_.Field("Visit.Address.Zip")->SetText("12345"), 0);
  EXPECT_EQ(visit->IsValued(), 1);
  EXPECT_EQ(visit->IsBlank(), 0);
  EXPECT_EQ(record_.Root()->IsValued(), 1);
  // Ref has its own Zip, so filling the one under Address leaves it blank.
  EXPECT_EQ(record_.Field("Visit.Ref")->IsValued(), 0);
  // A container has no value of its own.
  EXPECT_EQ(visit->SetText("x"), -1);
  EXPECT_EQ(visit->SetLong(1), -1);
  EXPECT_EQ(visit->GetLong(), 0);
  EXPECT_EQ(std::string(visit->GetTextBuffer().Text()), "");
  EXPECT_EQ(visit->IsUnknown(), 0);
  EXPECT_EQ(visit->SetInappropriate(), -1);
}

TEST_F(ContainerFieldsTest, CallbacksRunOutermostFirstWithTheChangedField) {
  ASSERT_EQ(record_.Field("Visit.Address.Zip")->SetText("12345"), 0);
  // Address lies on the path and gets marked, but no callback was registered on it, so it adds no
  // entry.
  EXPECT_EQ(calls_.seen, (std::vector<std::string>{"Record>Zip", "Visit>Zip"}));
  EXPECT_EQ(record_.Field("Visit.Address")->IsModified(), 1);
  EXPECT_EQ(record_.Field("Visit")->IsModified(), 1);
  EXPECT_EQ(record_.Root()->IsModified(), 1);
  EXPECT_EQ(record_.Field("Extra")->IsModified(), 0);

  // Setting a state that is already there reports nothing.
  calls_.seen.clear();
  SCHEMA_FIELD* name = record_.Field("Visit.Name");
  ASSERT_EQ(name->SetUnknown(), 0);
  ASSERT_EQ(calls_.seen.size(), 2u);
  EXPECT_EQ(name->SetUnknown(), 0);
  EXPECT_EQ(calls_.seen.size(), 2u);

  // A tracking container that is marked itself reports itself as the changed field.
  calls_.seen.clear();
  record_.Field("Extra")->SetModified(1);
  EXPECT_EQ(calls_.seen, (std::vector<std::string>{"Record>Extra", "Extra>Extra"}));

  // A report with the flag clear still reaches the callbacks but marks nothing.
  calls_.seen.clear();
  record_.Root()->SetModified(0);
  record_.Field("Visit")->ChildModified(name, 0);
  EXPECT_EQ(calls_.seen, (std::vector<std::string>{"Record>Name", "Visit>Name"}));
  EXPECT_EQ(record_.Root()->IsModified(), 0);
}

TEST_F(ContainerFieldsTest, ClearingMarksAndResetReachTheWholeTree) {
  ASSERT_EQ(record_.Field("Visit.Address.Zip")->SetText("12345"), 0);
  ASSERT_EQ(record_.Field("Extra.Flag")->SetText("yes"), 0);
  // Clearing works downward only: Zip and Address lose their marks, while Extra's subtree and the
  // root above keep theirs.
  record_.Field("Visit")->SetModified(0);
  EXPECT_EQ(record_.Field("Visit.Address.Zip")->IsModified(), 0);
  EXPECT_EQ(record_.Field("Visit.Address")->IsModified(), 0);
  EXPECT_EQ(record_.Field("Extra.Flag")->IsModified(), 1);
  EXPECT_EQ(record_.Root()->IsModified(), 1);

  calls_.seen.clear();
  record_.Root()->Reset();
  EXPECT_TRUE(calls_.seen.empty());
  EXPECT_EQ(record_.Root()->IsModified(), 0);
  EXPECT_EQ(record_.Root()->IsBlank(), 1);
  // Blank without the modified mark; the same blank state with the mark reads 0x81.
  EXPECT_EQ(record_.Field("Visit.Address.Zip")->GetStateByte(), 0x01);
  EXPECT_EQ(record_.Field("Extra.Flag")->GetStateByte(), 0x01);
}

TEST_F(ContainerFieldsTest, BlankingNotifiesOrStaysQuiet) {
  SCHEMA_FIELD* zip = record_.Field("Visit.Address.Zip");
  ASSERT_EQ(zip->SetTextQuiet("12345"), 0);
  ASSERT_EQ(record_.Field("Visit.Name")->SetSpecialQuiet(kSpecialInappropriate), 0);
  EXPECT_EQ(record_.Root()->SetSpecialQuiet(kSpecialBlank), 0);
  EXPECT_TRUE(calls_.seen.empty());
  EXPECT_EQ(record_.Root()->IsBlank(), 1);
  // Blank is the one special state a container takes here; the other two are refused.
  EXPECT_EQ(record_.Root()->SetSpecialQuiet(kSpecialInappropriate), -1);
  EXPECT_EQ(record_.Root()->SetSpecialQuiet(kSpecialUnknown), -1);

  ASSERT_EQ(zip->SetTextQuiet("12345"), 0);
  EXPECT_EQ(record_.Field("Visit")->SetBlank(), 0);
  EXPECT_EQ(zip->GetStateByte(), 0x81);
  // Zip was the only valued field under Visit, and the fields already blank report nothing, so a
  // single change reaches the two callbacks.
  EXPECT_EQ(calls_.seen, (std::vector<std::string>{"Record>Zip", "Visit>Zip"}));
}

TEST_F(ContainerFieldsTest, AssignPairsChildrenByPosition) {
  ASSERT_EQ(record_.Field("Visit.Address.Zip")->SetText("12345"), 0);
  ASSERT_EQ(record_.Field("Visit.Address.State")->SetText("NY"), 0);
  SCHEMA_FIELD* ref = record_.Field("Visit.Ref");
  EXPECT_EQ(ref->Assign(record_.Field("Visit.Address")), 0);
  EXPECT_EQ(std::string(record_.Field("Visit.Ref.Zip")->GetTextBuffer().Text()), "12345");
  EXPECT_EQ(std::string(record_.Field("Visit.Ref.State")->GetTextBuffer().Text()), "NY");
  // A scalar source, and a source with more children, are refused.
  EXPECT_EQ(ref->Assign(record_.Field("Visit.Name")), -1);
  // Visit has three children and Ref only two, so the third would have no partner.
  EXPECT_EQ(ref->Assign(record_.Field("Visit")), -1);
  // A child that refuses its value stops the copy there.
  ASSERT_EQ(record_.Field("Visit.Address.Zip")->SetText("54321"), 0);
  ASSERT_EQ(record_.Field("Visit.Ref.State")->SetText("CA"), 0);
  TEST_RECORD other("table O\n  alpha Zip max=5\n  alpha State max=2\n");
  ASSERT_EQ(other.Field("State")->SetText("TX"), 0);
  EXPECT_EQ(other.Root()->Assign(record_.Field("Visit.Address")), -1);
  // Zip is paired first and refuses "54321", so State is never reached and keeps TX instead of
  // taking NY.
  EXPECT_EQ(std::string(other.Field("State")->GetTextBuffer().Text()), "TX");

  // CopyFrom copies states and values without a report.
  calls_.seen.clear();
  TEST_RECORD copy(kRecord);
  EXPECT_EQ(copy.Root()->CopyFrom(record_.Root()), 0);
  EXPECT_EQ(std::string(copy.Field("Visit.Address.Zip")->GetTextBuffer().Text()), "54321");
  // The source's modified mark is copied along with the state, yet the parents are not told, so a
  // marked Zip sits below an unmarked root.
  EXPECT_EQ(copy.Field("Visit.Address.Zip")->GetStateByte(), 0x80);
  EXPECT_EQ(copy.Root()->IsModified(), 0);
  EXPECT_EQ(copy.Root()->CopyFrom(record_.Field("Visit.Name")), -1);
}

}  // namespace
