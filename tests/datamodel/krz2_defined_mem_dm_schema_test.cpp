// The compiled-schema record and its display texts: loading and giving back, the fatal load,
// "AsText" for every value state with and without a value menu, and the sample NTDS schema.
#include "datamodel/krz2_defined_mem_dm_schema.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "datamodel/as_text_reader.h"
#include "datamodel/list_fields.h"
#include "foundation/file_layer.h"
#include "tests/datamodel/record_fixture.h"
#include "tests/datamodel/schema_fixture.h"
#include "tests/support/expect_fatal.h"
#include "tests/support/scratch_directory.h"

namespace {

// The record and everything it builds live in the pool, so a use count of 0 after the delete shows
// that the destructor gives back the whole tree and not just the record itself.
TEST(Krz2DefinedMemDmSchemaTest, BuildsTheTreeAndGivesEverythingBack) {
  ScratchDirectory directory;
  ScratchDirectory::WriteFile("T.KRZ", CompileSource(kTestRecordSource));
  POOL pool(kRecordPoolSize);
  KRZ2_DEFINED_MEM_DM_SCHEMA* record = new (&pool) KRZ2_DEFINED_MEM_DM_SCHEMA("T.KRZ", 0, "");
  EXPECT_EQ(record->PropertyServer(), nullptr);
  ASSERT_NE(record->RootInfo(), nullptr);
  EXPECT_STREQ(record->RootInfo()->Name(), "Rec");
  EXPECT_EQ(record->GetRootField()->GetFieldInfo(), record->RootInfo());
  // CountInfoNodes counts the root too, while NumFields does not, hence the 1 taken off: a root
  // with four descriptors below it makes four fields.
  EXPECT_EQ(record->NumFields(), CountInfoNodes(record->RootInfo()) - 1);
  // A record without the display texts knows neither property.
  SCHEMA_FIELD* code = record->GetField("Code");
  char text[8] = "keep";
  EXPECT_EQ(record->GetStringProperty(code, "AsText", text, sizeof text), -1);
  EXPECT_EQ(record->GetBoolProperty(code, "IsSchemaWithAsText"), 0);
  delete record;
  EXPECT_EQ(pool.Used(), 0);
}

// BAD.KRZ has an entry 0 whose contents are refused. GOOD.KRZ is sound but holds entry 0 alone, so
// number 5 finds nothing. Both failures end in the same message, which names the entry number and
// the file.
TEST(Krz2DefinedMemDmSchemaTest, ATableThatCannotBeLoadedIsFatal) {
  ScratchDirectory directory;
  ScratchDirectory::WriteFile("GOOD.KRZ", CompileSource("table T\n  text A max=3\n"));
  // An entry whose end word is not 0.
  ScratchDirectory::WriteFile("BAD.KRZ", CompileSource("table T\n  text A max=3 end=1\n"));
  struct Case {
    const char* file;
    uint16_t table;
    const char* text;
  };
  const Case cases[] = {
      {"BAD.KRZ", 0, "Unable to load table 0 from BAD.KRZ"},
      {"GOOD.KRZ", 5, "Unable to load table 5 from GOOD.KRZ"},
  };
  for (const Case& c : cases) {
    ExpectFatal(
        [&] {
          POOL pool(kRecordPoolSize);
          new (&pool) KRZ2_DEFINED_MEM_DM_SCHEMA(c.file, c.table, nullptr);
        },
        c.text);
  }
}

// The fields stand for different menu situations: Code has entries for the special states, Other
// has a menu without them, Plain has no menu, Name has an entry for the blank value, and Severity
// sits inside a list row. Name carries no biu, so the cases below give it only a value or a blank.
constexpr const char* kMenuSource = R"(
table A
  byte Code biu=1
  byte Other biu=1
  byte Plain biu=1
  text Name max=10
  list Rows
    aggregate item
      byte Severity biu=1
)";

// A display text is found in two steps. The field's Popup property names a menu, then the menu
// name, a colon and the value form the key: A_Code.Popup gives CodeMenu, and value 1 gives
// "CodeMenu:1", which is "One". Behind the colon, "?" stands for unknown, "/" for inappropriate
// and nothing for blank. The row level of a list appears as CURRENT in the property key.
RECORD_OPTIONS MenuOptions() {
  RECORD_OPTIONS options;
  options.properties = {{"A_Code.Popup", "CodeMenu"},
                        {"A_Other.Popup", "Bare"},
                        {"A_Name.Popup", "Names"},
                        {"A_Rows_CURRENT_Severity.Popup", "Sev"}};
  options.withDisplayTexts = true;
  options.displayTexts = {{"CodeMenu:1", "One"},
                          {"CodeMenu:?", "Not Known/Not Recorded"},
                          {"CodeMenu:/", "Not Applicable"},
                          {"Bare:1", "Uno"},
                          {"Names:", "(none)"},
                          {"Sev:3", "Serious"}};
  return options;
}

// GoogleTest makes a new fixture for each test, so values set in one never reach another. On
// record_ the dot calls the fixture's helpers, such as Field and Reader, while the arrow reaches
// the schema record itself.
class AsTextTest : public ::testing::Test {
 protected:
  TEST_MEM_RECORD record_{kMenuSource, MenuOptions()};
};

TEST_F(AsTextTest, DisplayTextsForEveryValueState) {
  enum STATE { kValue, kBlank, kUnknown, kInappropriate };
  struct Case {
    const char* path;
    STATE state;
    const char* value;
    const char* text;
    // 0 means that a text was found, or that UNK or N/A stood in for a special state. -1 means
    // that the buffer received the plain value instead, so it does not mean that the buffer is
    // unset.
    int16_t result;
  };
  const Case cases[] = {
      {"Code", kValue, "1", "One", 0},
      {"Code", kValue, "7", "7", -1},
      {"Code", kUnknown, "", "Not Known/Not Recorded", 0},
      {"Code", kInappropriate, "", "Not Applicable", 0},
      {"Code", kBlank, "", "", -1},
      // A menu without the special entries.
      {"Other", kValue, "1", "Uno", 0},
      {"Other", kUnknown, "", "UNK", 0},
      {"Other", kInappropriate, "", "N/A", 0},
      // No menu at all.
      {"Plain", kValue, "5", "5", -1},
      {"Plain", kBlank, "", "", -1},
      {"Plain", kUnknown, "", "UNK", 0},
      {"Plain", kInappropriate, "", "N/A", 0},
      // A menu with an entry for the empty value.
      {"Name", kBlank, "", "(none)", 0},
      {"Name", kValue, "Bob", "Bob", -1},
      {"Rows[].Severity", kValue, "3", "Serious", 0},
  };
  for (const Case& c : cases) {
    SCHEMA_FIELD* field = record_.Field(c.path);
    switch (c.state) {
      case kValue:
        ASSERT_EQ(field->SetText(c.value), 0) << c.path;
        break;
      case kBlank:
        field->SetBlank();
        break;
      case kUnknown:
        ASSERT_EQ(field->SetUnknown(), 0) << c.path;
        break;
      case kInappropriate:
        ASSERT_EQ(field->SetInappropriate(), 0) << c.path;
        break;
    }
    // The filler makes the blank cases count: an expected empty text can only come from a write to
    // the buffer.
    char text[64] = "untouched";
    EXPECT_EQ(record_->GetStringProperty(field, "AsText", text, sizeof text), c.result)
        << c.path << " " << c.state;
    EXPECT_STREQ(text, c.text) << c.path << " " << c.state;
  }
}

TEST_F(AsTextTest, PropertyNamesAndBufferSizes) {
  const uint16_t code = record_.Index("Code");
  ASSERT_EQ(record_->SetFieldText(code, "1"), 0);
  for (const char* name : {"AsText", "ASTEXT", "astext"}) {
    char text[8] = "";
    EXPECT_EQ(record_->GetStringPropertyAt(code, name, text, sizeof text), 0) << name;
    EXPECT_STREQ(text, "One");
  }
  char text[8] = "keep";
  // Three bytes hold two characters and the terminator, so "One" is cut to "On". The cut does not
  // change the result, which tells only whether the text was found.
  EXPECT_EQ(record_->GetStringPropertyAt(code, "AsText", text, 3), 0);
  EXPECT_STREQ(text, "On");
  // A buffer of size 0 receives nothing, but the value is still found in its menu.
  std::strcpy(text, "keep");
  EXPECT_EQ(record_->GetStringPropertyAt(code, "AsText", text, 0), 0);
  EXPECT_STREQ(text, "keep");
  ASSERT_EQ(record_->SetFieldText(code, "7"), 0);
  // Value 7 is not in the menu, so the answer is -1 here too; the result follows the lookup and
  // not the room in the buffer.
  EXPECT_EQ(record_->GetStringPropertyAt(code, "AsText", text, 0), -1);
  EXPECT_STREQ(text, "keep");
  ASSERT_EQ(record_->SetFieldText(code, "1"), 0);
  // Other names still reach the record's own table and its properties file.
  EXPECT_EQ(record_->GetStringPropertyAt(code, "Popup", text, sizeof text), 0);
  // "CodeMenu" has eight characters and the buffer eight bytes, so seven characters and the
  // terminator fit.
  EXPECT_STREQ(text, "CodeMen");
  EXPECT_EQ(record_->GetBoolPropertyAt(code, "IsSchemaWithAsText"), 1);
  EXPECT_EQ(record_->GetBoolPropertyAt(kRootFieldIndex, "isschemawithastext"), 1);
  EXPECT_EQ(record_->GetBoolPropertyAt(code, "SupportsIU"), 1);

  // Without a reader "AsText" is not found, while the record still says it is one with texts.
  record_->SetAsTextReader(nullptr);
  std::strcpy(text, "keep");
  // Unlike a value that is missing from its menu, which also answers -1 but fills the buffer, a
  // missing reader leaves the buffer as it was.
  EXPECT_EQ(record_->GetStringPropertyAt(code, "AsText", text, sizeof text), -1);
  EXPECT_STREQ(text, "keep");
  EXPECT_EQ(record_->GetBoolPropertyAt(code, "IsSchemaWithAsText"), 1);
  record_->SetAsTextReader(record_.Reader());
}

TEST_F(AsTextTest, LookupAnswersTheValueWhenNotFound) {
  AS_TEXT_READER* reader = record_.Reader();
  char text[16];
  EXPECT_EQ(reader->Lookup("CodeMenu", "1", text, sizeof text), 0);
  EXPECT_STREQ(text, "One");
  // Twenty digits go into a buffer of 16 bytes: the first 15 are kept, followed by the terminator.
  EXPECT_EQ(reader->Lookup("CodeMenu", "12345678901234567890", text, sizeof text), -1);
  EXPECT_STREQ(text, "123456789012345");
  // A key beyond the key length is not looked up: cut, it could name another entry.
  const std::string longPopup(300, 'P');
  EXPECT_EQ(reader->Lookup(longPopup.c_str(), "1", text, sizeof text), -1);
  EXPECT_STREQ(text, "1");
}

// The sample data directory that the build makes from data/ntds.
const std::string kSampleData = NTDS_BINARY_DIR "/data/ntds";

TEST(SampleSchemaTest, LoadsResolvesEveryNamedPathAndFitsItsPool) {
  const std::string schema = kSampleData + "/NTDS.KRZ";
  const std::string properties = kSampleData + "/NTDS.IDX";
  const std::string texts = kSampleData + "/ASTEXT.IDX";
  // Checked before the load, because a table that cannot be loaded is fatal; this way an unbuilt
  // sample shows up as an ordinary test failure that names the file.
  for (const std::string& file : {schema, properties, texts}) {
    ASSERT_EQ(FileAccess(file.c_str(), 0), 0) << file << " is not built";
  }
  POOL pool(kRecordPoolSize);
  KRZ2_DEFINED_MEM_DM_SCHEMA_WITH_ASTEXT* record =
      new (&pool) KRZ2_DEFINED_MEM_DM_SCHEMA_WITH_ASTEXT(schema.c_str(), 0, properties.c_str());
  // The reader is given the record, so the record has to exist first, and the record finds display
  // texts only once the reader is set.
  AS_TEXT_READER* reader = new (&pool) AS_TEXT_READER(record, texts.c_str(), kOpenRead);
  record->SetAsTextReader(reader);
  const int32_t used = pool.Used();

  EXPECT_STREQ(record->RootInfo()->Name(), "NtdsRecord");
  std::ifstream paths(NTDS_SAMPLE_SOURCE_DIR "/paths.txt");
  ASSERT_TRUE(paths.good());
  int resolved = 0;
  for (std::string path; std::getline(paths, path);) {
    // getline strips only the line feed, so a file with CR LF line ends would leave a carriage
    // return on each path and none would resolve.
    if (!path.empty() && path.back() == '\r') path.pop_back();
    if (path.empty()) continue;
    EXPECT_NE(record->FindField(path.c_str()), nullptr) << path;
    EXPECT_NE(record->GetFieldIndexByName(path.c_str()), kRootFieldIndex) << path;
    ++resolved;
  }
  // Without this floor an empty or cut paths file would pass, as the loop would have nothing to
  // check.
  EXPECT_GT(resolved, 50);

  // The display texts of the sample, through the popups of its property index.
  struct Case {
    const char* path;
    const char* value;
    const char* text;
  };
  const Case cases[] = {
      {"Sex", "2", "Female"},
      {"Races[].Race", "6", "White"},
      {"Sex", "9", "9"},
  };
  for (const Case& c : cases) {
    SCHEMA_FIELD* field = record->GetField(c.path);
    ASSERT_EQ(field->SetText(c.value), 0) << c.path;
    char text[128];
    // The result is not compared, since the cases mix both outcomes: Sex 9 has no entry and comes
    // back as "9".
    record->GetStringProperty(field, "AsText", text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.path;
  }
  SCHEMA_FIELD* sex = record->GetField("Sex");
  ASSERT_EQ(sex->SetUnknown(), 0);
  char text[128];
  EXPECT_EQ(record->GetStringProperty(sex, "AsText", text, sizeof text), 0);
  EXPECT_STREQ(text, "Not Known/Not Recorded");

  std::printf("The sample record takes %d of its pool's %d bytes (%u fields)\n",
              static_cast<int>(used), static_cast<int>(kRecordPoolSize),
              static_cast<unsigned>(record->NumFields()));
  ::testing::Test::RecordProperty("RecordPoolBytesUsed", used);
  EXPECT_LT(used, kRecordPoolSize);

  // The reader was made with a pointer to the record, so it goes first; both must be gone before
  // the pool can read 0.
  delete reader;
  delete record;
  EXPECT_EQ(pool.Used(), 0);
}

}  // namespace
