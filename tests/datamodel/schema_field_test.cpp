/*
 * Pins down what setting, blanking, resetting, marking and copying do to a field's state byte, its
 * value and the change callback of its table. The fixture compiles small schemas: TEST_SCALAR
 * gives one field in a table of its own, TEST_RECORD a whole tree. The state test runs rows of a
 * table: Prepare sets the starting state, the report count is cleared, the operation runs, and
 * result, state byte and count are compared. The last two tests cover copying between kinds of
 * field, where two builds differ for a floating source, and the conversions of the bool field.
 */
#include "datamodel/schema_field.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "build_variant.h"
#include "datamodel/bool_field.h"
#include "datamodel/container_fields.h"
#include "tests/datamodel/schema_fixture.h"

namespace {

// Counts the change reports that reach the table holding the field.
struct REPORTS {
  // The callback hands back one integer word, in which Watch has stored the address of the REPORTS
  // object to count in.
  static void Record(MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER*, SCHEMA_FIELD*, uintptr_t user) {
    ++reinterpret_cast<REPORTS*>(user)->count;
  }
  int count = 0;
};

// The cast is unchecked, so the field passed must really be a modification tracking container. The
// callback keeps the address of the counter, not a copy, so the counter has to exist while changes
// are reported.
void Watch(SCHEMA_FIELD* table, REPORTS& reports) {
  auto* tracking = static_cast<MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER*>(table);
  tracking->changeCallback.function = REPORTS::Record;
  tracking->changeCallback.userWord = reinterpret_cast<uintptr_t>(&reports);
}

// Brings a text field into a state byte through the operations themselves.
void Prepare(SCHEMA_FIELD* field, uint8_t state) {
  // Reset leaves a blank, unmarked field (0x01), which is why that state needs no case of its own.
  // The low bits hold the value state: 0 valued, 1 blank, 2 inappropriate, 3 unknown. The bit 0x80
  // is the modified mark.
  field->Reset();
  switch (state) {
    case 0x00:
      field->SetTextQuiet("abc");
      break;
    case 0x80:
      field->SetTextNoNotify("abc");
      break;
    case 0x81:
      field->SetModified(1);
      break;
    case 0x03:
      field->SetSpecialQuiet(kSpecialUnknown);
      break;
    case 0x83:
      field->SetSpecialQuiet(kSpecialUnknown);
      field->SetModified(1);
      break;
    default:
      break;
  }
  // A failed ASSERT leaves only this helper; the caller goes on with its row.
  ASSERT_EQ(field->GetStateByte(), state);
}

TEST(BasicSchemaFieldTest, StateByteAndReportsAfterEachOperation) {
  struct Case {
    const char* what;
    uint8_t start;
    std::function<int16_t(SCHEMA_FIELD*)> operation;
    int16_t result;
    uint8_t state;
    int reports;
  };
  // Wraps a member function without a result so that it fits the table's int16_t signature, with 0
  // as the answer. Functions such as SetBlank already return int16_t and go in as plain member
  // pointers.
  auto call = [](void (SCHEMA_FIELD::*operation)()) {
    return [operation](SCHEMA_FIELD* field) {
      (field->*operation)();
      return int16_t{0};
    };
  };
  // SetBlank and SetUnknown report nothing when the field is already in that state, while SetText
  // reports even for an unchanged text. Going blank quietly drops the mark (0x80 to 0x01), but a
  // field that is already blank keeps it (0x81).
  const Case cases[] = {
      {"SetBlank on a valued field", 0x00, &SCHEMA_FIELD::SetBlank, 0, 0x81, 1},
      {"SetBlank when blank", 0x01, &SCHEMA_FIELD::SetBlank, 0, 0x01, 0},
      {"SetBlank when blank and modified", 0x81, &SCHEMA_FIELD::SetBlank, 0, 0x81, 0},
      {"Reset of a modified value", 0x80, call(&SCHEMA_FIELD::Reset), 0, 0x01, 0},
      {"Reset of a modified unknown", 0x83, call(&SCHEMA_FIELD::Reset), 0, 0x01, 0},
      {"SetBlankQuiet when blank keeps the mark", 0x81, call(&SCHEMA_FIELD::SetBlankQuiet), 0, 0x81,
       0},
      {"SetBlankQuiet of a modified value", 0x80, call(&SCHEMA_FIELD::SetBlankQuiet), 0, 0x01, 0},
      {"SetInappropriate", 0x00, &SCHEMA_FIELD::SetInappropriate, 0, 0x82, 1},
      {"SetUnknown keeps the mark", 0x80, &SCHEMA_FIELD::SetUnknown, 0, 0x83, 1},
      {"SetUnknown when unknown", 0x03, &SCHEMA_FIELD::SetUnknown, 0, 0x03, 0},
      {"SetSpecialQuiet 1", 0x00, [](SCHEMA_FIELD* f) { return f->SetSpecialQuiet(1); }, 0, 0x02,
       0},
      {"SetSpecialQuiet 2", 0x80, [](SCHEMA_FIELD* f) { return f->SetSpecialQuiet(2); }, 0, 0x83,
       0},
      {"SetSpecialQuiet 3", 0x80, [](SCHEMA_FIELD* f) { return f->SetSpecialQuiet(3); }, 0, 0x01,
       0},
      {"SetSpecialQuiet 4", 0x00, [](SCHEMA_FIELD* f) { return f->SetSpecialQuiet(4); }, -1, 0x00,
       0},
      {"SetText", 0x01, [](SCHEMA_FIELD* f) { return f->SetText("xy"); }, 0, 0x80, 1},
      {"SetText of the same value reports again", 0x80,
       [](SCHEMA_FIELD* f) { return f->SetText("abc"); }, 0, 0x80, 1},
      {"SetTextQuiet", 0x01, [](SCHEMA_FIELD* f) { return f->SetTextQuiet("xy"); }, 0, 0x00, 0},
      {"SetTextQuiet keeps the mark", 0x83, [](SCHEMA_FIELD* f) { return f->SetTextQuiet("xy"); },
       0, 0x80, 0},
      {"SetTextNoNotify", 0x03, [](SCHEMA_FIELD* f) { return f->SetTextNoNotify("xy"); }, 0, 0x80,
       0},
      {"SetModified 0", 0x80,
       [](SCHEMA_FIELD* f) {
         // Taking the mark away is silent.
         f->SetModified(0);
         return int16_t{0};
       },
       0, 0x00, 0},
      {"SetModified 1", 0x00,
       [](SCHEMA_FIELD* f) {
         // Raising the mark counts as a change and is reported, although the value stays the same.
         f->SetModified(1);
         return int16_t{0};
       },
       0, 0x80, 1},
  };
  // Without biu=1 the rows for inappropriate and unknown would be refused with -1.
  TEST_SCALAR field("string S max=10 biu=1");
  REPORTS reports;
  Watch(field.Table(), reports);
  for (const Case& c : cases) {
    Prepare(field.Get(), c.start);
    // Cleared after Prepare, because SetModified(1) in there may itself have reported.
    reports.count = 0;
    EXPECT_EQ(c.operation(field.Get()), c.result) << c.what;
    EXPECT_EQ(field->GetStateByte(), c.state) << c.what;
    EXPECT_EQ(reports.count, c.reports) << c.what;
    // A field that is not valued holds the empty value.
    if ((c.state & kValueStateMask) != kStateValued) {
      EXPECT_EQ(field.Text(), "") << c.what;
    }
  }
}

TEST(BasicSchemaFieldTest, SpecialStatesNeedTheDescriptorsPermission) {
  TEST_SCALAR field("string S max=10");
  REPORTS reports;
  Watch(field.Table(), reports);
  // A valued and unmarked start (0x00), so that a refused call that still touched text, state or
  // mark would show.
  ASSERT_EQ(field->SetTextQuiet("kept"), 0);
  for (uint16_t kind : {kSpecialInappropriate, kSpecialUnknown}) {
    EXPECT_EQ(field->SetSpecialQuiet(kind), -1);
  }
  EXPECT_EQ(field->SetInappropriate(), -1);
  EXPECT_EQ(field->SetUnknown(), -1);
  EXPECT_EQ(field->GetStateByte(), 0x00);
  EXPECT_EQ(field.Text(), "kept");
  EXPECT_EQ(reports.count, 0);

  TEST_SCALAR unknown("string U max=10 biu=1");
  ASSERT_EQ(unknown->SetUnknown(), 0);
  // Assign carries the special state over, so the target's own permission decides. This target
  // lacks it and keeps both its state and its text.
  EXPECT_EQ(field->Assign(unknown.Get()), -1);
  EXPECT_EQ(field.Text(), "kept");
}

TEST(BasicSchemaFieldTest, ModifiedMarkRisesToTheRootAndClearingStaysLocal) {
  TEST_RECORD record(R"(
union Root
  member 1
table Visit
  aggregate Group
    string Name max=10
)");
  SCHEMA_FIELD* name = record.Field("Visit.Group.Name");
  ASSERT_NE(name, nullptr);
  // The name needs a value first, since blanking a blank field changes nothing. The quiet setter
  // leaves the containers unmarked, which the next line makes sure of.
  ASSERT_EQ(name->SetTextQuiet("Ann"), 0);
  ASSERT_EQ(record.Root()->IsModified(), 0);
  ASSERT_EQ(name->SetBlank(), 0);
  EXPECT_EQ(name->GetStateByte(), 0x81);
  // Climbs from the aggregate through the table to the union; the root ends the loop with its null
  // parent.
  for (SCHEMA_FIELD* field = name->GetParent(); field != nullptr; field = field->GetParent()) {
    EXPECT_EQ(field->IsModified(), 1);
  }
  // The marks above do not follow, so an unmarked field below a marked container is a normal
  // combination.
  name->SetModified(0);
  EXPECT_EQ(name->IsModified(), 0);
  EXPECT_EQ(name->GetParent()->IsModified(), 1);
}

TEST(BasicSchemaFieldTest, AssignCopiesInItsFixedOrder) {
  TEST_RECORD record(R"(
table T
  string Target max=20 biu=1
  long Number biu=1
  string Source max=20 biu=1
  float Real places=2
  date Day
  bool Yes
  aggregate Empty
    bool Unset
)");
  SCHEMA_FIELD* target = record.Field("Target");
  SCHEMA_FIELD* number = record.Field("Number");
  SCHEMA_FIELD* source = record.Field("Source");

  // A source without a value passes on its state instead of a text. The target takes over unknown,
  // inappropriate and blank in turn.
  ASSERT_EQ(source->SetUnknown(), 0);
  EXPECT_EQ(target->Assign(source), 0);
  EXPECT_EQ(target->IsUnknown(), 1);
  ASSERT_EQ(source->SetInappropriate(), 0);
  EXPECT_EQ(target->Assign(source), 0);
  EXPECT_EQ(target->IsInappropriate(), 1);
  ASSERT_EQ(source->SetBlank(), 0);
  EXPECT_EQ(target->Assign(source), 0);
  EXPECT_EQ(target->GetStateByte(), 0x81);
  ASSERT_EQ(source->SetText("123"), 0);
  EXPECT_EQ(number->Assign(source), 0);
  EXPECT_EQ(number->GetLong(), 123);

  ASSERT_EQ(record.Field("Day")->SetText("20170304"), 0);
  EXPECT_EQ(target->Assign(record.Field("Day")), 0);
  EXPECT_EQ(std::string(target->GetTextBuffer().Text()), "20170304");
  // The target receives the field's own word "True", not the "y" that was typed.
  ASSERT_EQ(record.Field("Yes")->SetText("y"), 0);
  EXPECT_EQ(target->Assign(record.Field("Yes")), 0);
  EXPECT_EQ(std::string(target->GetTextBuffer().Text()), "True");
  // A blank container copies as a blank value.
  ASSERT_EQ(target->SetText("x"), 0);
  EXPECT_EQ(target->Assign(record.Field("Empty")), 0);
  EXPECT_EQ(target->IsBlank(), 1);

  // A floating source: its value in the newer build, its text in the older one.
  SCHEMA_FIELD* real = record.Field("Real");
  ASSERT_EQ(real->SetDouble(3.75), 0);
  // Through text, the long field refuses "3.75" and keeps the 123 from above. Through the value,
  // 3.75 is cut to 3.
  if constexpr (build_variant::kAssignCopiesThroughTextOnly) {
    EXPECT_EQ(number->Assign(real), -1);
    EXPECT_EQ(number->GetLong(), 123);
  } else {
    EXPECT_EQ(number->Assign(real), 0);
    EXPECT_EQ(number->GetLong(), 3);
  }
  // The text route keeps the source's two places, while a double written into a string field gets
  // eight decimals.
  EXPECT_EQ(target->Assign(real), 0);
  EXPECT_EQ(std::string(target->GetTextBuffer().Text()),
            build_variant::kAssignCopiesThroughTextOnly ? "3.75" : "3.75000000");
}

TEST(SchemaBoolFieldTest, WordsNumbersAndStates) {
  struct Case {
    const char* text;
    int16_t result;
    uint16_t value;
  };
  // Letter case does not matter, but the whole text must match: an extra letter or a leading blank
  // is refused. The empty text is refused as well, unlike in text fields, where it blanks the
  // field.
  const Case cases[] = {{"yes", 0, 1}, {"T", 0, 1},     {"TRUE", 0, 1}, {"1", 0, 1},
                        {"n", 0, 0},   {"False", 0, 0}, {"0", 0, 0},    {"", -1, 0},
                        {"2", -1, 0},  {"yess", -1, 0}, {" yes", -1, 0}};
  TEST_SCALAR field("bool B biu=1");
  EXPECT_EQ(field.Text(), "False");
  for (const Case& c : cases) {
    // Starting from unknown shows both outcomes: an accepted text replaces the state, a refused
    // one leaves it.
    ASSERT_EQ(field->SetSpecialQuiet(kSpecialUnknown), 0);
    EXPECT_EQ(field->SetText(c.text), c.result) << c.text;
    if (c.result == 0) {
      EXPECT_EQ(field->GetBool(), c.value) << c.text;
      EXPECT_EQ(field.Text(), c.value ? "True" : "False") << c.text;
      EXPECT_EQ(field->GetStateByte(), 0x80) << c.text;
    } else {
      EXPECT_EQ(field->IsUnknown(), 1) << c.text;
    }
  }
  // Numbers are reduced to 0 or 1, so -5 reads back as 1, whereas the text "2" was refused above.
  EXPECT_EQ(field->SetLong(-5), 0);
  EXPECT_EQ(field->GetLong(), 1);
  EXPECT_EQ(field->SetDouble(0.0), 0);
  EXPECT_EQ(field->GetDouble(), 0.0);
  // SetBool keeps the number as given.
  EXPECT_EQ(field->SetBool(7), 0);
  EXPECT_EQ(field->GetBool(), 7);
  EXPECT_EQ(field.Text(), "True");
  EXPECT_EQ(field->SetDateTime(1.0), -1);
  EXPECT_EQ(field->GetDateTime(), 0.0);
  field->SetBlankQuiet();
  EXPECT_EQ(field->GetBool(), 0);
  EXPECT_EQ(field->SetTextNoNotify("N"), 0);
  EXPECT_EQ(field->GetStateByte(), 0x80);

  TEST_SCALAR copy("bool C");
  // The whole state byte comes along: the new field ends up marked as modified like its source.
  EXPECT_EQ(copy->CopyFrom(field.Get()), 0);
  EXPECT_EQ(copy->GetStateByte(), 0x80);
  EXPECT_EQ(copy.Text(), "False");
}

}  // namespace
