// The sample data directory as the build makes it: the schema loads, every field path that the
// engine names resolves in it, the address and predot codes have their fixed widths, and every
// menu-checked field names a value menu whose display texts exist.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

const std::string kTool = NTDS_BINARY_DIR "/tools/ntdsdata";
const std::string kData = NTDS_BINARY_DIR "/data/ntds";
const std::string kSources = NTDS_SAMPLE_SOURCE_DIR;

constexpr int kTypeArray = 15;
constexpr int kTypeList = 16;
constexpr int kTypeListArray = 17;
constexpr int kTypeContainerFirst = 18;

// One descriptor line of `krz dump`: "NAME type=T sub=S KEY=VALUE...", two blanks per level.
struct Descriptor {
  std::string name;
  int type = -1;
  std::string line;  // everything after the indentation
  const Descriptor* parent = nullptr;
  std::vector<std::unique_ptr<Descriptor>> children;

  const Descriptor* Child(const std::string& childName) const {
    for (const auto& child : children) {
      if (child->name == childName) return child.get();
    }
    return nullptr;
  }
  bool AllowsBiu() const { return line.find(" biu=1") != std::string::npos; }
};

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::string Run(const std::vector<std::string>& arguments) {
  const ChildResult result = RunProgram(kTool, arguments);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return result.out;
}

// The tree of the schema dump; none when the dump is not a tree of descriptor lines.
std::unique_ptr<Descriptor> LoadSchema() {
  std::istringstream dump(Run({"krz", "dump", kData + "/NTDS.KRZ"}));
  std::unique_ptr<Descriptor> root;
  std::vector<Descriptor*> open;  // the open descriptor of each level
  for (std::string text; std::getline(dump, text);) {
    const size_t indent = text.find_first_not_of(' ');
    const size_t level = indent / 2;
    const size_t blank = text.find(' ', indent);
    const size_t type = text.find(" type=", indent);
    if (indent == std::string::npos || indent % 2 != 0 || level > open.size() ||
        (level == 0) != (root == nullptr) || type == std::string::npos || type != blank) {
      ADD_FAILURE() << "not a descriptor line: " << text;
      return nullptr;
    }
    auto descriptor = std::make_unique<Descriptor>();
    descriptor->name = text.substr(indent, blank - indent);
    descriptor->type = std::stoi(text.substr(type + 6));
    descriptor->line = text.substr(indent);
    open.resize(level);
    Descriptor* made = descriptor.get();
    if (level == 0) {
      root = std::move(descriptor);
    } else {
      made->parent = open.back();
      open.back()->children.push_back(std::move(descriptor));
    }
    open.push_back(made);
  }
  return root;
}

// A field path of names, "." and "[]" resolved as the record resolves it: a name is a child of a
// container, "[]" the row of a list (or the element of an array).
const Descriptor* Resolve(const Descriptor* root, const std::string& path) {
  const Descriptor* field = root;
  size_t at = 0;
  while (field != nullptr && at < path.size()) {
    if (path.compare(at, 2, "[]") == 0) {
      const bool repeating = field->type >= kTypeArray && field->type <= kTypeListArray;
      field = repeating && !field->children.empty() ? field->children[0].get() : nullptr;
      at += 2;
      continue;
    }
    if (path[at] == '.') ++at;
    const size_t end = path.find_first_of(".[", at);
    const std::string name = path.substr(at, end == std::string::npos ? end : end - at);
    field = field->type >= kTypeContainerFirst ? field->Child(name) : nullptr;
    at = end == std::string::npos ? path.size() : end;
  }
  return field;
}

// The flat identifier below the nearest table, the key stem of a field's properties: the table's
// name, then "_CURRENT" for a list's row and "_" and the name below any container.
std::string Level1Id(const Descriptor* field) {
  std::string id;
  for (; field != nullptr; field = field->parent) {
    if (field->parent == nullptr || field->type == 20) return field->name + id;
    id = (field->parent->type == kTypeList ? std::string("_CURRENT") : "_" + field->name) + id;
  }
  return id;
}

// key -> value of an `idx dump`.
std::multimap<std::string, std::string> DumpIndex(const std::string& file) {
  std::istringstream dump(Run({"idx", "dump", kData + "/" + file}));
  std::multimap<std::string, std::string> pairs;
  for (std::string line; std::getline(dump, line);) {
    const size_t tab = line.find('\t');
    EXPECT_NE(tab, std::string::npos) << line;
    if (tab != std::string::npos) pairs.emplace(line.substr(0, tab), line.substr(tab + 1));
  }
  return pairs;
}

class SampleDataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { schema_ = LoadSchema().release(); }
  static void TearDownTestSuite() {
    delete schema_;
    schema_ = nullptr;
  }
  void SetUp() override { ASSERT_NE(schema_, nullptr) << "NTDS.KRZ does not load"; }

  static const Descriptor* schema_;
};

const Descriptor* SampleDataTest::schema_ = nullptr;

TEST_F(SampleDataTest, EveryPathTheEngineNamesResolves) {
  EXPECT_EQ(schema_->line, "NtdsRecord type=20 sub=0");
  const std::vector<std::string> paths = ReadLines(kSources + "/paths.txt");
  ASSERT_FALSE(paths.empty());
  for (const std::string& path : paths) {
    const Descriptor* field = Resolve(schema_, path);
    ASSERT_NE(field, nullptr) << path;
    // A path that ends at a list names the list; the engine walks its rows.
    if (path.find("[]") == std::string::npos && field->type == kTypeList) continue;
    EXPECT_LT(field->type, kTypeArray) << path << " is not a value";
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
    const Descriptor* field = Resolve(schema_, c.path);
    ASSERT_NE(field, nullptr) << c.path;
    EXPECT_EQ(field->line, field->name + " " + c.attributes) << c.path;
  }
}

TEST_F(SampleDataTest, EveryMenuFieldNamesAMenuWithDisplayTexts) {
  const std::multimap<std::string, std::string> properties = DumpIndex("NTDS.IDX");
  const std::multimap<std::string, std::string> texts = DumpIndex("ASTEXT.IDX");
  // The menu-checked fields in the form of INMENU.IDX: a path, or a row field and "list NAME".
  const std::vector<std::string> menuFields = ReadLines(kSources + "/INMENU.IDX.tsv");
  ASSERT_FALSE(menuFields.empty());
  std::set<std::string> expectedKeys;
  for (const std::string& entry : menuFields) {
    const size_t tab = entry.find('\t');
    ASSERT_NE(tab, std::string::npos) << entry;
    const std::string key = entry.substr(0, tab);
    const std::string list = entry.substr(tab + 1);
    const std::string path = list.empty() ? key : list.substr(5) + "[]." + key;
    SCOPED_TRACE(path);
    EXPECT_TRUE(list.empty() || list.compare(0, 5, "list ") == 0);
    const Descriptor* field = Resolve(schema_, path);
    ASSERT_NE(field, nullptr);
    EXPECT_LT(field->type, kTypeArray);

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

}  // namespace
