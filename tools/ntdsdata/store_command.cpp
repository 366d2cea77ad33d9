// ntdsdata store: writes a configuration store (the format of CHANNEL.DAT and ExclusionCodes.Dat)
// from [section] and key=value lines, and prints one back in the same form.
//
//   store build OUT IN.ini
//   store dump FILE
//
// Source: blank lines and lines starting with ';' are skipped; "[name]" starts (or continues) a
// section; "key=value" splits at the first '='. Nothing is trimmed, and names with blanks at
// either end are refused rather than stored with them.
//
// The files are read by both foundations: CHANNEL.DAT by the channel front (the older one),
// ExclusionCodes.Dat by both engine builds. The older store cuts every key to 48 characters and
// every value to 192, holds section names up to 48 characters, and the front reads values into
// 192-byte buffers; so build refuses section names over 48 characters, key names over 45 (the
// composed key is three digits longer, and longer names are never looked up) and values over
// 191. Within those limits no record reaches 242 bytes, so the newer foundation cuts nothing
// either, and both read every record as written.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/c_locale.h"
#include "foundation/configuration_store.h"
#include "foundation/file_layer.h"
#include "foundation/pool.h"
#include "foundation/string_store.h"
#include "tools/ntdsdata/commands.h"
#include "tools/ntdsdata/source_lines.h"

namespace {

constexpr int32_t kToolPoolSize = 1 << 20;
constexpr size_t kMaxSectionName = 48;
constexpr size_t kMaxValue = 191;

struct Section {
  std::string name;
  std::vector<std::pair<std::string, std::string>> keys;
};

bool HasOuterBlank(const std::string& text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  return !text.empty() && (blank(text.front()) || blank(text.back()));
}

std::string SectionNumber(size_t number) {
  char text[8];
  FormatInCLocale(text, sizeof text, "%0*hu", 3, static_cast<unsigned short>(number));
  return text;
}

int Build(int argc, char** argv) {
  if (argc != 2) return InputError("usage: store build OUT IN.ini");
  const std::string output = argv[0];
  const std::string input = argv[1];
  std::vector<SourceLine> lines;
  if (!ReadSourceLines(input, &lines)) return InputError(input + ": cannot be read");

  std::vector<Section> sections;
  std::map<std::string, size_t> sectionNumbers;
  Section* current = nullptr;
  for (const SourceLine& line : lines) {
    const std::string& text = line.text;
    if (text.find_first_not_of(" \t") == std::string::npos || text[0] == ';') continue;
    if (text.find('\0') != std::string::npos) {
      return LineError(input, line.number, "holds a zero byte");
    }
    if (text.front() == '[' && text.back() == ']' && text.size() >= 2) {
      const std::string name = text.substr(1, text.size() - 2);
      if (name.empty()) return LineError(input, line.number, "empty section name");
      if (HasOuterBlank(name)) {
        return LineError(input, line.number, "blank at the start or end of the section name");
      }
      if (name.size() > kMaxSectionName) {
        return LineError(input, line.number,
                         "section name longer than 48 characters (the older foundation cuts it)");
      }
      const auto known = sectionNumbers.find(name);
      if (known != sectionNumbers.end()) {
        current = &sections[known->second];
        continue;
      }
      if (sections.size() == CONFIGURATION_STORE::kMaxSections) {
        return LineError(input, line.number, "more than 1,000 sections");
      }
      sectionNumbers[name] = sections.size();
      sections.push_back({name, {}});
      current = &sections.back();
      continue;
    }
    const size_t equals = text.find('=');
    if (equals == std::string::npos) {
      return LineError(input, line.number, "neither [section] nor key=value");
    }
    if (current == nullptr) return LineError(input, line.number, "key before the first section");
    const std::string key = text.substr(0, equals);
    const std::string value = text.substr(equals + 1);
    if (key.empty()) return LineError(input, line.number, "empty key");
    if (HasOuterBlank(key)) {
      return LineError(input, line.number, "blank at the start or end of the key");
    }
    if (key.size() > CONFIGURATION_STORE::kMaxKeyName) {
      return LineError(input, line.number,
                       "key longer than 45 characters (such keys are never looked up)");
    }
    if (value.size() > kMaxValue) {
      return LineError(input, line.number,
                       "value longer than 191 characters (the older foundation cuts it)");
    }
    for (const auto& existing : current->keys) {
      if (existing.first == key) {
        return LineError(input, line.number,
                         "key \"" + key + "\" given twice in section [" + current->name + "]");
      }
    }
    current->keys.push_back({key, value});
  }

  const std::string partial = PartialName(output);
  POOL pool(kToolPoolSize);
  STRING_STORE* store = new (&pool) STRING_STORE();
  if (store->Create(partial.c_str()) != 0) {
    delete store;
    return InputError(output + ": cannot be created");
  }
  store->Open(partial.c_str(), 0);
  bool stored = true;
  store->SelectPartition(CONFIGURATION_STORE::kSectionPartition);
  for (size_t n = 0; n < sections.size(); ++n) {
    stored = stored && store->Insert(sections[n].name.c_str(), SectionNumber(n).c_str()) == 0;
  }
  store->SelectPartition(CONFIGURATION_STORE::kKeyPartition);
  for (size_t n = 0; n < sections.size(); ++n) {
    for (const auto& [key, value] : sections[n].keys) {
      stored = stored && store->Insert((SectionNumber(n) + key).c_str(), value.c_str()) == 0;
    }
  }
  store->SelectPartition(CONFIGURATION_STORE::kHeaderPartition);
  char count[8];
  FormatInCLocale(count, sizeof count, "%*.*hu", 3, 3, static_cast<unsigned short>(sections.size()));
  stored = stored && store->Insert(CONFIGURATION_STORE::kHeaderKey, count) == 0;
  store->Close();
  delete store;
  if (!stored) {
    FileDelete(partial.c_str());
    return InputError(output + ": a record was refused by the store");
  }
  if (!MoveIntoPlace(partial, output)) return InputError(output + ": cannot be written");
  return 0;
}

int Dump(int argc, char** argv) {
  if (argc != 1) return InputError("usage: store dump FILE");
  const char* file = argv[0];
  if (FileAccess(file, 0) != 0) return InputError(std::string(file) + ": cannot be opened");
  POOL pool(kToolPoolSize);
  CONFIGURATION_STORE* config = new (&pool) CONFIGURATION_STORE();
  config->Open(file, 1);
  STRING_STORE* store = config->Store();
  char key[STRING_STORE::kRecordSize + 1];
  char value[STRING_STORE::kRecordSize + 1];

  struct Listed {
    std::string name;
    uint16_t number;
  };
  std::vector<Listed> sections;
  config->SelectPartition(CONFIGURATION_STORE::kSectionPartition);
  for (int16_t at = store->Seek(nullptr); at == 0; at = store->Next()) {
    if (config->LoadCurrentSection() != 0) continue;
    store->GetCurrentKey(key, sizeof key);
    sections.push_back({key, config->CurrentSection()});
  }
  // In number order, the order of the source the file was built from.
  std::stable_sort(sections.begin(), sections.end(),
                   [](const Listed& a, const Listed& b) { return a.number < b.number; });
  config->SelectPartition(CONFIGURATION_STORE::kKeyPartition);
  for (const Listed& section : sections) {
    std::printf("[%s]\n", section.name.c_str());
    const std::string prefix = SectionNumber(section.number);
    for (int16_t at = store->Seek(prefix.c_str()); at == 0; at = store->Next()) {
      store->GetCurrentKey(key, sizeof key);
      if (std::strncmp(key, prefix.c_str(), prefix.size()) != 0) break;
      store->GetCurrentValue(value, sizeof value);
      std::printf("%s=%s\n", key + prefix.size(), value);
    }
  }
  config->Close();
  delete config;
  return std::fflush(stdout) == 0 ? 0 : InputError("standard output cannot be written");
}

}  // namespace

int RunStoreCommand(int argc, char** argv) {
  if (argc >= 1 && std::strcmp(argv[0], "build") == 0) return Build(argc - 1, argv + 1);
  if (argc >= 1 && std::strcmp(argv[0], "dump") == 0) return Dump(argc - 1, argv + 1);
  return -1;
}
