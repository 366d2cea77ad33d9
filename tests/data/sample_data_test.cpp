// The sample data directory as the build makes it: the schema loads, every field path that the
// engine names resolves in it, the address and predot codes have their fixed widths, every
// menu-checked field names a value menu whose display texts exist, and every list limit names a
// list.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/data/sample_directory.h"

namespace {

class SampleDataTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(SampleSchema(), nullptr) << "NTDS.KRZ does not load"; }
};

TEST_F(SampleDataTest, EveryPathTheEngineNamesResolves) {
  EXPECT_EQ(SampleSchema()->line, "NtdsRecord type=20 sub=0");
  const std::vector<std::string> paths = ReadSourceLines("paths.txt");
  ASSERT_FALSE(paths.empty());
  for (const std::string& path : paths) {
    const Descriptor* field = Resolve(path);
    ASSERT_NE(field, nullptr) << path;
    // A path that ends at a list names the list; the engine walks its rows.
    if (path.find("[]") == std::string::npos && field->type == kTypeList) continue;
    EXPECT_TRUE(field->IsScalar()) << path << " is not a value";
  }
}

TEST_F(SampleDataTest, CodesHaveTheWidthsTheWidthChecksCompareWith) {
  struct Case {
    const char* path;
    const char* attributes;  // the dump's text after the name
  };
  const Case cases[] = {
      {"HomeCountry", "type=0 sub=2 max=2 biu=1"},      {"HomeState", "type=0 sub=2 max=2 biu=1"},
      {"HomeCounty", "type=0 sub=6 max=3 biu=1"},       {"HomeCity", "type=0 sub=6 max=5 biu=1"},
      {"IncidentCountry", "type=0 sub=2 max=2 biu=1"},  {"IncidentState", "type=0 sub=2 max=2 biu=1"},
      {"IncidentCounty", "type=0 sub=6 max=3 biu=1"},   {"IncidentCity", "type=0 sub=6 max=5 biu=1"},
      {"AisCodes[].AisPredot", "type=0 sub=6 max=6 biu=1"},
  };
  for (const Case& c : cases) {
    const Descriptor* field = Resolve(c.path);
    ASSERT_NE(field, nullptr) << c.path;
    EXPECT_EQ(field->line, field->name + " " + c.attributes) << c.path;
  }
}

TEST_F(SampleDataTest, EveryMenuFieldNamesAMenuWithDisplayTexts) {
  const std::multimap<std::string, std::string> properties = DumpIndex("NTDS.IDX");
  const std::multimap<std::string, std::string> texts = DumpIndex("ASTEXT.IDX");
  // A plain field by its path with an empty value, a row field by its name and "list NAME".
  const std::multimap<std::string, std::string> menuFields = DumpIndex("INMENU.IDX");
  ASSERT_FALSE(menuFields.empty());
  std::set<std::string> expectedKeys;
  for (const auto& [key, list] : menuFields) {
    // The menu check reads keys and values into 256-byte buffers.
    EXPECT_LE(key.size(), 255u) << key;
    EXPECT_LE(list.size(), 255u) << key;
    EXPECT_EQ(menuFields.count(key), 1u) << key << " is checked twice";
    const std::string path = list.empty() ? key : list.substr(5) + "[]." + key;
    SCOPED_TRACE(path);
    EXPECT_TRUE(list.empty() || list.compare(0, 5, "list ") == 0);
    const Descriptor* field = Resolve(path);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->IsScalar());
    // The list is taken by its name from the record root.
    if (!list.empty()) {
      EXPECT_EQ(field->parent->parent->parent, SampleSchema());
    }

    const std::string popupKey = Level1Id(field) + ".Popup";
    expectedKeys.insert(popupKey);
    if (properties.count(popupKey) != 1) {
      ADD_FAILURE() << "no single Popup under " << popupKey;
      continue;
    }
    const std::string popup = properties.find(popupKey)->second + ":";
    size_t codes = 0;
    for (auto it = texts.lower_bound(popup); it != texts.end() && it->first.rfind(popup, 0) == 0;
         ++it) {
      EXPECT_FALSE(it->second.empty()) << it->first;
      if (it->first != popup + "?" && it->first != popup + "/") ++codes;
    }
    EXPECT_GE(codes, 2u) << popup;
    // Unknown and inappropriate values are shown with the menu's own texts for them.
    if (field->AllowsBiu()) {
      EXPECT_EQ(texts.count(popup + "?"), 1u) << popup;
      EXPECT_EQ(texts.count(popup + "/"), 1u) << popup;
    }
  }
  // Nothing in the property index names a field that is not menu-checked or not in the schema.
  for (const auto& [key, value] : properties) EXPECT_EQ(expectedKeys.count(key), 1u) << key;
}

// The list-size check reads every line as a row (there is no header), finds the field of the first
// column and checks it only when it is a list; any other field writes a line at every record.
TEST_F(SampleDataTest, EveryListLimitNamesAListOfTheRecord) {
  const std::vector<std::vector<std::string>> rows = ReadCsv("MaxListSize.csv");
  ASSERT_FALSE(rows.empty());
  std::set<std::string> limited;
  for (const std::vector<std::string>& row : rows) {
    ASSERT_EQ(row.size(), 2u) << "a row of " << row.size() << " columns";
    SCOPED_TRACE(row[0]);
    const Descriptor* list = Resolve(row[0]);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->type == kTypeList || list->type == kTypeListArray);
    EXPECT_TRUE(limited.insert(row[0]).second) << "limited twice";
    EXPECT_TRUE(IsDecimal(row[1]) && row[1][0] != '-' && std::stol(row[1]) >= 1) << row[1];
  }
  // Every list of the record has its limit.
  for (const auto& child : SampleSchema()->children) {
    if (child->type == kTypeList) {
      EXPECT_EQ(limited.count(child->name), 1u) << child->name;
    }
  }
}

}  // namespace
