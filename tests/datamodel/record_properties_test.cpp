// The record's named surface: external types and widths, the four kinds of properties with
// their fallback to the properties file, and the methods, in both builds.
#include "datamodel/record_properties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "build_variant.h"
#include "datamodel/blob_fields.h"
#include "datamodel/list_fields.h"
#include "tests/datamodel/list_record_fixture.h"
#include "tests/datamodel/record_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

// True in the build whose record answers the change-notification names itself; it selects the
// expected values in BoolProperties.
constexpr bool kSilences = build_variant::kRecordSilencesFields;

// A key is the field's Id, a point and the property name. The Id is the full path joined by
// underscores, with CURRENT for the open row, so "Diagnoses[].Code" is found under
// "Rec_Diagnoses_CURRENT_Code". Some pairs use names the record also knows, to show when the file
// is asked and when it is not.
RECORD_OPTIONS Properties() {
  RECORD_OPTIONS options;
  options.properties = {
      {"Rec_Name.Min", "7"},
      {"Rec_Name.Mask", "AAA"},
      {"Rec_Name.HasRange", "Yes"},
      {"Rec_Name.contains:Z", "Y"},
      {"Rec_Code.Popup", "CodeMenu"},
      {"Rec_Count.Popularity", "42"},
      {"Rec_Ratio.Weight", "2.5"},
      {"Rec_Flag.IsChangeNotificationEnabled", "No"},
      {"Rec_Flag.IsFieldChangeNotificationEnabled", "No"},
      {"Rec_Diagnoses_CURRENT_Code.Popup", "Icd"},
  };
  return options;
}

// Every test gets a new record with these properties, so values set in one test do not reach the
// next.
class RecordPropertiesTest : public ::testing::Test {
 protected:
  std::string String(const char* path, const char* name, int16_t expected = 0,
                     uint16_t size = 256) {
    // The starting text shows whether a failed lookup has left the caller's buffer alone. A size
    // passed in must not exceed the 256 bytes held here.
    char buffer[256] = "untouched";
    EXPECT_EQ(record_->GetStringPropertyAt(Index(path), name, buffer, size), expected)
        << path << " " << name;
    return buffer;
  }
  // "" names the root.
  uint16_t Index(const char* path) { return path[0] == 0 ? kRootFieldIndex : record_.Index(path); }

  TEST_MEM_RECORD record_{kTestRecordSource, Properties()};
};

TEST_F(RecordPropertiesTest, ExternalTypesAndWidths) {
  struct Case {
    const char* path;
    int16_t type;
    uint16_t width;
  };
  // A type of -1 marks arrays and aggregates, which have no external type; lists have one, but
  // their width is 0 as well. The width of Phone is the length of its mask, 14. Integer widths do
  // not follow the bounds: Count has max=50 and still answers 5. The blob's 100000 bytes are
  // reported as 64000.
  const Case cases[] = {
      {"Name", 1, 20},        {"Phone", 6, 14},   {"Input", 1, 60},     {"Folder", 1, 40},
      {"Flag", 5, 1},         {"Code", 2, 3},     {"Count", 2, 5},      {"Big", 2, 10},
      {"Ratio", 3, 32},       {"Money", 4, 32},   {"Born", 7, 8},       {"Clock", 8, 6},
      {"Stamp", 9, 14},       {"Notes", 0, 100},  {"Data", 10, 64000},  {"Triple", -1, 0},
      {"Triple[0]", 2, 3},    {"Address", -1, 0}, {"Diagnoses", 11, 0}, {"Slots", 11, 0},
      {"Diagnoses[]", -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(record_->GetFieldMdmType(record_.Index(c.path)), c.type) << c.path;
    EXPECT_EQ(record_->GetFieldTextWidth(record_.Index(c.path)), c.width) << c.path;
  }
  // The index just past the last field must give the answer for no type instead of being read.
  EXPECT_EQ(record_->GetFieldMdmType(record_->NumFields()), -1);
  EXPECT_EQ(record_->GetFieldTextWidth(kRootFieldIndex), 0);
  EXPECT_EQ(RecordMdmType(kLastFieldType + 1), -1);
}

TEST_F(RecordPropertiesTest, StringProperties) {
  ASSERT_EQ(record_.Field("Name")->SetText("Ann"), 0);
  struct Case {
    const char* path;
    const char* name;
    const char* text;
    int16_t result;
  };
  // Names the record knows match in any case, so "NAME" works like "Name". The properties file is
  // searched with the name exactly as written, which is why "popup" fails for Code where "Popup"
  // is found. Name reads back without the table's own name, FullName with it, and Id with
  // underscores in place of the points.
  const Case cases[] = {
      {"Address.State", "Name", "Address.State", 0},
      {"Address.State", "NAME", "Address.State", 0},
      {"", "Name", "", 0},
      {"", "FullName", "Rec", 0},
      {"Address.State", "fullname", "Rec.Address.State", 0},
      {"Address.State", "Id", "Rec_Address_State", 0},
      {"Diagnoses[].Code", "Level1Id", "Rec_Diagnoses_CURRENT_Code", 0},
      {"Diagnoses[].Code", "Name", "Diagnoses[].Code", 0},
      {"Name", "Value", "Ann", 0},
      {"Address.Zip", "value", "", 0},
      {"Phone", "Mask", "(999) 999-9999", 0},
      // Names not in the table, and names that do not apply, come from the properties file.
      {"Name", "Mask", "AAA", 0},
      {"Code", "Popup", "CodeMenu", 0},
      {"Diagnoses[].Code", "Popup", "Icd", 0},
      {"Code", "popup", "untouched", -1},
      {"Name", "Popup", "untouched", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(String(c.path, c.name, c.result), c.text);
  // At most size - 1 characters.
  EXPECT_EQ(String("Address.State", "Name", 0, 5), "Addr");
  // The limit holds for texts from the properties file too: three bytes leave room for "Co" and
  // the closing zero.
  EXPECT_EQ(String("Code", "Popup", 0, 3), "Co");
  // A name the record knows is never looked up, even when the file has it.
  EXPECT_EQ(String("Phone", "Mask"), "(999) 999-9999");
}

TEST_F(RecordPropertiesTest, LongProperties) {
  ASSERT_EQ(record_.Field("Name")->SetText("abc"), 0);
  ASSERT_EQ(record_.Field("Count")->SetText("12"), 0);
  ASSERT_EQ(record_.Field("Notes")->SetText("hello"), 0);
  SCHEMA_LIST_FIELD* list = record_.As<SCHEMA_LIST_FIELD>("Diagnoses");
  // A row counts once it is appended, filled and saved; the two rows made here are the 2 that
  // NumItems gives below.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(list->AppendRow(), 0);
    ASSERT_EQ(record_.Field("Diagnoses[].Code")->SetText("X"), 0);
    ASSERT_EQ(list->SaveRow(), 0);
  }
  struct Case {
    const char* path;
    const char* name;
    int32_t value;
  };
  // A name that is neither known for the field nor in the file gives 0, which cannot be told from
  // a real zero. The MDMType property is numbered differently from GetFieldMdmType: Born gives 10
  // here and 7 there. SubType and MDMSubType differ as well, with 1 and 2 for Address.State.
  // CurrentSize follows the stored text, 3 for "abc", while MaxSize comes from the schema.
  const Case cases[] = {
      {"Name", "MaxSize", 20},
      {"Name", "maxsize", 20},
      {"Name", "CurrentSize", 3},
      {"Name", "NumItems", 1},
      {"Name", "MDMType", 0},
      {"Name", "SubType", 0},
      {"Name", "Min", 7},  // from the properties file
      {"Name", "Max", 0},  // nowhere: 0
      {"Name", "NumFields", record_->NumFields()},
      {"", "NumFields", record_->NumFields()},
      {"Phone", "MaxSize", 14},
      {"Phone", "SubType", 0},
      {"Input", "SubType", 7},
      {"Folder", "SubType", 8},
      {"Address.State", "SubType", 1},
      {"Address.State", "MDMSubType", 2},
      {"Address.Zip", "SubType", 6},
      {"Diagnoses[].Code", "SubType", 0},
      {"Diagnoses[].Code", "MDMSubType", 1},
      {"Count", "Value", 12},
      {"Count", "Min", -5},
      {"Count", "minvalue", -5},
      {"Count", "Max", 50},
      {"Count", "MaxValue", 50},
      {"Count", "Decimal", 0},
      {"Count", "Popularity", 42},
      {"Count", "popularity", 0},
      {"Ratio", "Decimal", 2},
      {"Money", "Precision", 3},
      {"Ratio", "Min", 0},
      {"Born", "MDMType", 10},
      {"Notes", "MaxLines", 5},
      {"Notes", "MaxColumns", 40},
      {"Notes", "MaxSize", 100},
      {"Notes", "CurrentSize", 5},
      {"Name", "MaxLines", 0},
      {"Data", "MaxSize", 100000},
      {"Data", "CurrentSize", 0},
      {"Triple", "MaxItems", 3},
      {"Triple", "NumItems", 3},
      {"Diagnoses", "MaxItems", 20},
      {"Diagnoses", "NumItems", 2},
      {"Slots", "MaxItems", 3},
      {"Slots", "NumItems", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(record_->GetLongPropertyAt(Index(c.path), c.name), c.value)
        << c.path << " " << c.name;
  }
  // NumFields gives the same count for a field and for the root, yet an index past the end must
  // still answer 0.
  EXPECT_EQ(record_->GetLongPropertyAt(record_->NumFields(), "NumFields"), 0);
}

TEST_F(RecordPropertiesTest, DoubleProperties) {
  ASSERT_EQ(record_.Field("Ratio")->SetText("0.75"), 0);
  struct Case {
    const char* path;
    const char* name;
    double value;
  };
  // Only the float's bounds are given as doubles: Count has min=-5 but answers 0.0 here, and its
  // bound must be read as a long property. Weight is no name of the record, so the file's text
  // "2.5" is converted; Money has no such pair and gives 0.0.
  const Case cases[] = {
      {"Ratio", "Value", 0.75}, {"Ratio", "Min", 0.5},      {"Ratio", "minvalue", 0.5},
      {"Ratio", "MAX", 1.5},    {"Ratio", "MaxValue", 1.5}, {"Ratio", "Weight", 2.5},
      {"Count", "Min", 0.0},    {"Born", "Min", 0.0},       {"Name", "Value", 0.0},
      {"Money", "Weight", 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(record_->GetDoublePropertyAt(Index(c.path), c.name), c.value)
        << c.path << " " << c.name;
  }
}

TEST_F(RecordPropertiesTest, BoolProperties) {
  ASSERT_EQ(record_.Field("Name")->SetText("ABC"), 0);
  ASSERT_EQ(record_.Field("Flag")->SetBool(1), 0);
  // Setting the value marks the field modified, so the mark is taken away to let Flag answer 0
  // while Name still answers 1.
  record_.Field("Flag")->SetModified(0);
  struct Case {
    const char* path;
    const char* name;
    int16_t value;
  };
  // The substring test respects case, and an empty substring is found in "ABC" but not in the
  // blank Zip. With a small first letter the whole name goes to the file instead, so "contains:Z"
  // answers 1 from its pair although "ABC" has no Z. Both "Y" and "Yes" in the file count as true.
  // HasRange is 0 for Code, which is a number without bounds, and is not looked up there.
  const Case cases[] = {
      {"Name", "Contains:B", 1},
      {"Name", "Contains:b", 0},
      {"Name", "Contains:", 1},
      {"Name", "Contains:ABCD", 0},
      {"Address.Zip", "Contains:", 0},
      // Only the prefix written as is starts the substring test.
      {"Name", "contains:B", 0},
      {"Name", "contains:Z", 1},
      {"Flag", "Value", 1},
      {"Flag", "IsValued", 1},
      {"Flag", "ismodified", 0},
      {"Name", "IsModified", 1},
      {"Count", "HasRange", 1},
      {"Count", "HasMin", 1},
      {"Count", "HasMax", 1},
      {"Big", "HasMin", 1},
      {"Big", "HasMax", 0},
      {"Ratio", "HasMax", 1},
      {"Code", "HasRange", 0},
      {"Born", "HasRange", 0},
      {"Name", "HasRange", 1},  // not a range type: the properties file says Yes
      {"Code", "SupportsIU", 1},
      {"Name", "supportsiu", 0},
      {"Input", "MustExist", 1},
      {"Folder", "MustExist", 0},
      {"Folder", "OverwriteWarning", 1},
      {"Input", "OverwriteWarning", 0},
      {"Name", "MustExist", 0},
      {"Name", "Unheard", 0},
      // The file says No; the build that has these names answers for itself.
      {"Flag", "IsChangeNotificationEnabled", kSilences ? 1 : 0},
      {"Flag", "IsFieldChangeNotificationEnabled", kSilences ? 1 : 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(record_->GetBoolPropertyAt(Index(c.path), c.name), c.value)
        << c.path << " " << c.name;
  }
  // This is no template, so the branch must compile in both builds even though it runs in only
  // one.
  if constexpr (kSilences) {
    const uint16_t name = record_.Index("Name");
    record_->ExecuteMethod(name, "DisableFieldChangeNotification");
    EXPECT_EQ(record_->GetBoolPropertyAt(name, "IsFieldChangeNotificationEnabled"), 0);
    // The field's own switch is tested first, while the record as a whole still notifies; this
    // call then turns the whole record off.
    record_->DisableChangeNotification();
    EXPECT_EQ(record_->GetBoolPropertyAt(name, "ISCHANGENOTIFICATIONENABLED"), 0);
  }
}

TEST(RecordWithoutPropertiesTest, UnknownNamesAnswerTheNotFoundValues) {
  RECORD_OPTIONS options;
  options.withProperties = false;
  // Without a properties file there is no server to ask, and each kind of property must give its
  // not-found answer by itself.
  TEST_MEM_RECORD record(kTestRecordSource, options);
  EXPECT_EQ(record->PropertyServer(), nullptr);
  const uint16_t code = record.Index("Code");
  char buffer[8] = "keep";
  EXPECT_EQ(record->GetStringPropertyAt(code, "Popup", buffer, sizeof buffer), -1);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(record->GetLongPropertyAt(code, "Popup"), 0);
  EXPECT_EQ(record->GetDoublePropertyAt(code, "Popup"), 0.0);
  EXPECT_EQ(record->GetBoolPropertyAt(code, "Popup"), 0);
  EXPECT_EQ(record->GetStringPropertyAt(code, "Id", buffer, sizeof buffer), 0);
  // "Rec_Code" has eight characters, and the buffer of eight keeps seven of them and the closing
  // zero.
  EXPECT_STREQ(buffer, "Rec_Cod");
}

TEST_F(RecordPropertiesTest, ClearAndModifiedMarks) {
  const uint16_t name = record_.Index("Name");
  ASSERT_EQ(record_.Field("Name")->SetText("x"), 0);
  ASSERT_EQ(record_.Field("Address.Zip")->SetText("12345"), 0);
  ASSERT_EQ(record_.Field("Slots[1].Label")->SetText("y"), 0);
  EXPECT_EQ(record_->ExecuteMethod(name, "Clear"), 0);
  EXPECT_EQ(record_.Field("Name")->IsBlank(), 1);
  EXPECT_EQ(record_.Field("Address.Zip")->IsBlank(), 0);
  // On the root the method reaches every field below it, including the Zip that clearing Name
  // alone had left.
  EXPECT_EQ(record_->ExecuteMethod(kRootFieldIndex, "clear"), 0);
  EXPECT_EQ(record_->GetRootField()->IsBlank(), 1);

  EXPECT_EQ(record_->ExecuteMethod(kRootFieldIndex, "MarkAsUnmodified"), 0);
  EXPECT_EQ(record_.Field("Name")->IsModified(), 0);
  EXPECT_EQ(record_.Field("Address.Zip")->IsModified(), 0);
  EXPECT_EQ(record_->ExecuteMethod(name, "markasmodified"), 0);
  EXPECT_EQ(record_.Field("Name")->IsModified(), 1);
  // The mark on one field is also seen from the root, which was unmodified a moment ago.
  EXPECT_EQ(record_->GetRootField()->IsModified(), 1);
}

// A method name must match as a whole: a longer word, a trailing blank or a bare "Debug." is
// refused, and so are an index past the end and a null name.
TEST_F(RecordPropertiesTest, UnknownMethodsAndIndexes) {
  for (const char* method :
       {"", "Frobnicate", "ClearAll", "Clear ", "Save", "Debug.", "Contains:"}) {
    EXPECT_EQ(record_->ExecuteMethod(0, method), -1) << method;
  }
  EXPECT_EQ(record_->ExecuteMethod(record_->NumFields(), "Clear"), -1);
  EXPECT_EQ(record_->ExecuteMethod(0, nullptr), -1);
}

TEST_F(RecordPropertiesTest, SaveToFileAndLoadFromFile) {
  const uint16_t notes = record_.Index("Notes");
  const uint16_t name = record_.Index("Name");
  ASSERT_EQ(record_.Field("Notes")->SetText("memo text"), 0);
  ScratchDirectory::WriteFile("in.txt", "loaded");
  using namespace std::string_literals;
  // The first build reads the file name one character after the method's name; the second
  // knows only the bare name, and reads the file name behind its terminating zero.
  struct Case {
    uint16_t index;
    std::string method;
    int16_t inlineName;
    int16_t behindZero;
  };
  // The s suffix keeps the text behind the inner zero, which a plain literal turned into a
  // std::string would lose. A file name placed there must not begin with a digit from 0 to 7, or
  // the compiler reads it as part of the octal escape. The two numbers are the results for the
  // inline build and for the other one. Name is a plain string field, so saving it is refused in
  // both forms.
  const Case cases[] = {
      {notes, "SaveToFile:new.txt", 0, -1},
      {notes, "savetofile new2.txt", 0, -1},
      {notes, "SaveToFile\0old.txt"s, -1, 0},
      {notes, "savetofile\0old2.txt"s, -1, 0},
      // Nothing after the name, or an empty name, is refused instead of read past.
      {notes, "SaveToFile\0\0"s, -1, -1},
      {notes, "SaveToFile:", -1, -1},
      {notes, "LoadFromFile\0\0"s, -1, -1},
      {name, "SaveToFile:name.txt", -1, -1},
      {name, "SaveToFile\0name.txt"s, -1, -1},
      {notes, "LoadFromFile:missing.txt", -1, -1},
      {notes, "LoadFromFile\0missing.txt"s, -1, -1},
  };
  constexpr bool inline_name = build_variant::kRecordFileMethodsTakeInlineName;
  for (const Case& c : cases) {
    EXPECT_EQ(record_->ExecuteMethod(c.index, c.method.c_str()),
              inline_name ? c.inlineName : c.behindZero)
        << c.method.c_str() << " " << c.method.c_str() + std::strlen(c.method.c_str()) + 1;
  }
  const std::vector<std::string> written =
      inline_name ? std::vector<std::string>{"new.txt", "new2.txt"}
                  : std::vector<std::string>{"old.txt", "old2.txt"};
  // Looking for all four files also shows that the form this build refuses has written nothing.
  for (const char* file : {"new.txt", "new2.txt", "old.txt", "old2.txt"}) {
    const bool expected = std::find(written.begin(), written.end(), file) != written.end();
    ASSERT_EQ(ScratchDirectory::Exists(file), expected) << file;
    if (expected) {
      EXPECT_EQ(ScratchDirectory::ReadFile(file), "memo text") << file;
    }
  }
  // Loading uses the form this build understands and replaces the "memo text" that was saved
  // above.
  const std::string load = inline_name ? "LoadFromFile:in.txt"s : "LoadFromFile\0in.txt"s;
  EXPECT_EQ(record_->ExecuteMethod(notes, load.c_str()), 0);
  char text[16];
  EXPECT_EQ(record_->GetFieldText(notes, text, sizeof text), 0);
  EXPECT_STREQ(text, "loaded");
  // The refused save of the string field must not leave a file behind.
  EXPECT_FALSE(ScratchDirectory::Exists("name.txt"));
}

TEST_F(RecordPropertiesTest, DebugMethodsWriteToTheLibraryHandler) {
  CAPTURED_MESSAGES messages;
  constexpr bool has = build_variant::kRecordHasDebugMethods;
  // The text behind the separator is passed on as it stands, so the "%s" of the next call must
  // arrive unchanged and not be taken as a format.
  EXPECT_EQ(record_->ExecuteMethod(0, "Debug.Error:broken"), has ? 0 : -1);
  EXPECT_EQ(record_->ExecuteMethod(0, "debug.msg:note %s"), has ? 0 : -1);
  // The argument starts right after "Debug.Warn": a colon is part of the message.
  EXPECT_EQ(record_->ExecuteMethod(kRootFieldIndex, "Debug.Warn:careful"), has ? 0 : -1);
  // The messages arrive joined in call order, each with its letter and a colon. The second colon
  // in "W::careful" is the one from the method text. The build without these methods refuses all
  // three calls and writes nothing.
  EXPECT_EQ(messages.Text(), has ? "E:brokenI:note %sW::careful" : "");
}

TEST_F(RecordPropertiesTest, DebugMethodsMakeAHandlerWhenThereIsNone) {
  // The test clears a process-wide handler pointer, so it runs in a child process and leaves the
  // handler of the other tests untouched.
  const ChildResult result = RunInChild([&] {
    DefaultMessageHandler = nullptr;
    const int16_t answer = record_->ExecuteMethod(0, "Debug.Msg:x");
    // Exit code 3 needs both an accepted call and a handler made on the way. A build without the
    // methods answers -1 and so ends with 4.
    std::exit(answer == 0 && DefaultMessageHandler != nullptr ? 3 : 4);
  });
  EXPECT_EQ(result.exitCode, build_variant::kRecordHasDebugMethods ? 3 : 4);
}

}  // namespace
