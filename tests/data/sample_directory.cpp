// The built sample data directory as its tests see it.
#include "tests/data/sample_directory.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <fstream>
#include <sstream>

#include "foundation/csv_reader.h"
#include "foundation/file_layer.h"
#include "foundation/pool.h"
#include "tests/support/child_process.h"

namespace {

const std::string kTool = NTDS_BINARY_DIR "/tools/ntdsdata";

// A nonzero exit code marks the test failed but does not stop it. The caller still parses whatever
// the tool printed, which may be empty.
std::string RunTool(const std::vector<std::string>& arguments) {
  const ChildResult result = RunProgram(kTool, arguments);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return result.out;
}

// Builds the tree from indentation in one pass. The raw pointers in `open` stay valid when a
// unique_ptr moves into its parent's children, because the descriptor itself does not move.
std::unique_ptr<Descriptor> LoadSchema() {
  std::istringstream dump(RunTool({"krz", "dump", kSampleData + "/NTDS.KRZ"}));
  std::unique_ptr<Descriptor> root;
  std::vector<Descriptor*> open;  // the open descriptor of each level
  for (std::string text; std::getline(dump, text);) {
    const size_t indent = text.find_first_not_of(' ');
    const size_t level = indent / 2;
    const size_t blank = text.find(' ', indent);
    const size_t type = text.find(" type=", indent);
    // A line of blanks has indent npos, which is tested first. The level may be at most one deeper
    // than the last line, level 0 occurs exactly once and first, and " type=" must follow the name
    // directly.
    if (indent == std::string::npos || indent % 2 != 0 || level > open.size() ||
        (level == 0) != (root == nullptr) || type == std::string::npos || type != blank) {
      ADD_FAILURE() << "not a descriptor line: " << text;
      return nullptr;
    }
    auto descriptor = std::make_unique<Descriptor>();
    descriptor->name = text.substr(indent, blank - indent);
    descriptor->type = std::stoi(text.substr(type + 6));
    descriptor->line = text.substr(indent);
    // Closes the last line's level and deeper ones, so that back() is the parent. After lines at
    // levels 0, 1 and 2, a line at level 1 leaves only the root open.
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

// Walks depth first and skips the root's name. A list AisCodes gives "AisCodes", its row
// "AisCodes[]", and a value in that row "AisCodes[].AisPredot"; only the last is collected.
void CollectScalars(const Descriptor* field, const std::string& path,
                    std::vector<std::pair<std::string, const Descriptor*>>* out) {
  for (const auto& child : field->children) {
    // The row aggregate of a list or array is reached by "[]", not by its name.
    const std::string childPath = field->IsRepeating() ? path + "[]"
                                  : path.empty()       ? child->name
                                                       : path + "." + child->name;
    if (child->IsScalar()) {
      out->emplace_back(childPath, child.get());
    } else {
      CollectScalars(child.get(), childPath, out);
    }
  }
}

}  // namespace

const Descriptor* Descriptor::Child(const std::string& childName) const {
  for (const auto& child : children) {
    if (child->name == childName) return child.get();
  }
  return nullptr;
}

// A failed load is kept as null too. Later calls return null without a new failure, so each test
// has to check for it.
const Descriptor* SampleSchema() {
  static const std::unique_ptr<Descriptor> schema = LoadSchema();
  return schema.get();
}

// "AisCodes[].AisPredot" takes three steps: the name up to position 8, "[]" to the row, then the
// dot is skipped and the rest is the last name.
const Descriptor* Resolve(const std::string& path) {
  const Descriptor* field = SampleSchema();
  if (path.empty()) return nullptr;
  size_t at = 0;
  while (field != nullptr && at < path.size()) {
    if (path.compare(at, 2, "[]") == 0) {
      field = field->IsRepeating() && !field->children.empty() ? field->children[0].get() : nullptr;
      at += 2;
      continue;
    }
    if (path[at] == '.') ++at;
    const size_t end = path.find_first_of(".[", at);
    const std::string name = path.substr(at, end == std::string::npos ? end : end - at);
    // Only container types are searched by name, so a list's row cannot be reached without "[]".
    field = field->type >= kTypeContainerFirst ? field->Child(name) : nullptr;
    at = end == std::string::npos ? path.size() : end;
  }
  return field;
}

std::vector<std::pair<std::string, const Descriptor*>> ScalarFields() {
  std::vector<std::pair<std::string, const Descriptor*>> fields;
  if (SampleSchema() != nullptr) CollectScalars(SampleSchema(), "", &fields);
  return fields;
}

// Climbs from the field and puts each step in front. With a row that is no table, AisPredot gives
// "_AisPredot", then "_CURRENT_AisPredot", then "_AisCodes_CURRENT_AisPredot", and the root's name
// completes it. A row that is a table ends the climb with its own name.
std::string Level1Id(const Descriptor* field) {
  std::string id;
  for (; field != nullptr; field = field->parent) {
    if (field->parent == nullptr || field->type == kTypeTable) return field->name + id;
    id = (field->parent->type == kTypeList ? std::string("_CURRENT") : "_" + field->name) + id;
  }
  return id;
}

std::multimap<std::string, std::string> DumpIndex(const std::string& file) {
  std::istringstream dump(RunTool({"idx", "dump", kSampleData + "/" + file}));
  std::multimap<std::string, std::string> pairs;
  for (std::string line; std::getline(dump, line);) {
    // Only the first tab separates, so a value may hold further tabs.
    const size_t tab = line.find('\t');
    EXPECT_NE(tab, std::string::npos) << line;
    if (tab != std::string::npos) pairs.emplace(line.substr(0, tab), line.substr(tab + 1));
  }
  return pairs;
}

std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> DumpStore(
    const std::string& file) {
  std::istringstream dump(RunTool({"store", "dump", kSampleData + "/" + file}));
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections;
  for (std::string line; std::getline(dump, line);) {
    // The header test comes before the search for "=", so a bracketed line opens a section even if
    // it contains one.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      sections.push_back({line.substr(1, line.size() - 2), {}});
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos || sections.empty()) {
      ADD_FAILURE() << "not a store line: " << line;
      continue;
    }
    sections.back().second.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return sections;
}

std::vector<std::vector<std::string>> ReadCsv(const std::string& file) {
  const std::string path = kSampleData + "/" + file;
  std::vector<std::vector<std::string>> rows;
  if (FileAccess(path.c_str(), 0) != 0) {
    ADD_FAILURE() << path << " does not exist";
    return rows;
  }
  // The reader is placed in this pool, so it is deleted before the pool goes out of scope.
  POOL pool(1 << 16);
  CSV_READER* reader = new (&pool) CSV_READER(path.c_str(), 0);
  // The rule-table reader's field buffer.
  char field[512];
  while (reader->NextRecord() == 0) {
    std::vector<std::string>& row = rows.emplace_back();
    while (reader->ReadField(field, sizeof field) == 0) row.emplace_back(field);
  }
  delete reader;
  return rows;
}

// A file that cannot be opened fails the test and gives an empty vector.
std::vector<std::string> ReadSourceLines(const std::string& file) {
  std::ifstream in(kSampleSources + "/" + file);
  EXPECT_TRUE(in.good()) << file;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

bool IsDecimal(const std::string& text) {
  const size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  // Rejects the empty text as well as a sign without digits.
  if (text.size() == digits) return false;
  for (size_t i = digits; i < text.size(); ++i) {
    // isdigit is undefined for negative values, which a plain char may hold.
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}
