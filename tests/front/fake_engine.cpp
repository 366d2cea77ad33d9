// A stand-in engine library for the tests of the front and the test driver. It exports the 25
// engine functions (but for those the build leaves out, to show binding failures), answers from
// the script "script.txt" in the data directory given to InitializeKorvane, and appends every
// call, its load and its unload to "fake_trace.txt" in the current directory, each line headed by
// the name of the directory the library lies in (its channel directory). The trace file is the
// one of the directory that was current when the library was loaded, so that a library left
// loaded until the process ends writes its unload into the test's own directory.
//
// Script lines (missing script: InitializeKorvane answers -2, as an engine missing a data file):
//   version MAJOR MINOR BUILD      KorvaneVersion (default 2017 1 1)
//   init N | start N | end N       answers of InitializeKorvane (0), StartValidatingNtdsFile (0)
//                                  and ValidateNextNtdsRecord after the last record (-2)
//   fileversion TEXT               NtdsFileVersion's text (default: none, answer -1)
//   record                         starts the next record
//   field NAME VALUE               a field of the record (GetNtdsFieldValue answers -1 for others)
//   message TYPE NUMBER TAG TEXT   a message of the record
//   claim N                        NumNtdsMessages answers N for the record, whatever it holds
// The other functions answer fixed values that the front's forwarding test expects.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

class MEM_DM_SCHEMA;

namespace {

struct FakeMessage {
  uint32_t type;
  uint32_t number;
  std::string tag;
  std::string text;
};

struct FakeRecord {
  std::vector<std::pair<std::string, std::string>> fields;
  std::vector<FakeMessage> messages;
  int64_t claimed = -1;
};

struct FakeScript {
  uint16_t version[3] = {2017, 1, 1};
  int16_t init = 0;
  int16_t start = 0;
  int16_t end = -2;
  bool hasFileVersion = false;
  std::string fileVersion;
  std::vector<FakeRecord> records;
};

FakeScript* Script = nullptr;
char TracePath[4096] = "fake_trace.txt";
int32_t CurrentRecord = -1;
// Stands for the run's record that NtdsSchema hands out.
char SchemaObject;

// The name of the directory this library was loaded from.
std::string LibraryTag() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&LibraryTag), &info) == 0 || info.dli_fname == nullptr) {
    return "?";
  }
  std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  path.resize(slash);
  const size_t parent = path.rfind('/');
  return parent == std::string::npos ? path : path.substr(parent + 1);
}

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...) {
  char line[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  FILE* file = std::fopen(TracePath, "a");
  if (file == nullptr) return;
  std::fprintf(file, "%s %s\n", LibraryTag().c_str(), line);
  std::fclose(file);
}

void CopyOut(char* buffer, uint16_t size, const std::string& text) {
  if (buffer == nullptr || size == 0) return;
  const size_t n = text.size() < size_t{size} - 1 ? text.size() : size_t{size} - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

std::string ScriptPath(const char* dataPath) {
  std::string path = dataPath != nullptr ? dataPath : "";
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (!path.empty() && path.back() != '/') path += '/';
  return path + "script.txt";
}

bool ReadScript(const std::string& path, FakeScript* script) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    std::string rest;
    auto readRest = [&] {
      std::getline(words >> std::ws, rest);
      return rest;
    };
    if (keyword == "version") {
      words >> script->version[0] >> script->version[1] >> script->version[2];
    } else if (keyword == "init") {
      words >> script->init;
    } else if (keyword == "start") {
      words >> script->start;
    } else if (keyword == "end") {
      words >> script->end;
    } else if (keyword == "fileversion") {
      script->hasFileVersion = true;
      script->fileVersion = readRest();
    } else if (keyword == "record") {
      script->records.emplace_back();
    } else if (keyword == "field" && !script->records.empty()) {
      std::string name;
      words >> name;
      script->records.back().fields.emplace_back(name, readRest());
    } else if (keyword == "message" && !script->records.empty()) {
      FakeMessage message;
      words >> message.type >> message.number >> message.tag;
      message.text = readRest();
      script->records.back().messages.push_back(message);
    } else if (keyword == "claim" && !script->records.empty()) {
      words >> script->records.back().claimed;
    }
  }
  return true;
}

const FakeRecord* Record() {
  if (Script == nullptr || CurrentRecord < 0 ||
      CurrentRecord >= static_cast<int32_t>(Script->records.size())) {
    return nullptr;
  }
  return &Script->records[static_cast<size_t>(CurrentRecord)];
}

const FakeMessage* Message(uint32_t index) {
  const FakeRecord* record = Record();
  if (record == nullptr || index < 1 || index > record->messages.size()) return nullptr;
  return &record->messages[index - 1];
}

__attribute__((constructor)) void LoadFake() {
  char directory[sizeof TracePath - 32];
  if (getcwd(directory, sizeof directory) != nullptr) {
    std::snprintf(TracePath, sizeof TracePath, "%s/fake_trace.txt", directory);
  }
  Trace("load");
}
__attribute__((destructor)) void UnloadFake() {
  Trace("unload");
  delete Script;
  Script = nullptr;
}

}  // namespace

FAKE_EXPORT void KorvaneVersion(uint16_t* major, uint16_t* minor, uint16_t* build) {
  Trace("KorvaneVersion");
  const FakeScript defaults;
  const uint16_t* version = Script != nullptr ? Script->version : defaults.version;
  *major = version[0];
  *minor = version[1];
  *build = version[2];
}

FAKE_EXPORT int16_t InitializeKorvane(const char* dataPath, const char* tempPath) {
  Trace("InitializeKorvane %s|%s", dataPath, tempPath);
  delete Script;
  Script = new FakeScript;
  if (!ReadScript(ScriptPath(dataPath), Script)) return -2;
  return Script->init;
}

FAKE_EXPORT int32_t ShutdownKorvane(void) {
  Trace("ShutdownKorvane");
  return 0;
}

FAKE_EXPORT int16_t StartValidatingNtdsFile(const char* xmlFile, uint16_t level) {
  Trace("StartValidatingNtdsFile %s %u", xmlFile, unsigned{level});
  CurrentRecord = -1;
  return Script != nullptr ? Script->start : -1;
}

FAKE_EXPORT int16_t ValidateNextNtdsRecord(void) {
  Trace("ValidateNextNtdsRecord");
  if (Script == nullptr) return -1;
  if (CurrentRecord + 1 < static_cast<int32_t>(Script->records.size())) {
    ++CurrentRecord;
    return 0;
  }
  CurrentRecord = static_cast<int32_t>(Script->records.size());
  return Script->end;
}

FAKE_EXPORT void StopValidatingNtdsFile(void) { Trace("StopValidatingNtdsFile"); }

FAKE_EXPORT uint32_t NumNtdsMessages(uint16_t messageType) {
  Trace("NumNtdsMessages %u", unsigned{messageType});
  const FakeRecord* record = Record();
  if (record == nullptr) return 0;
  if (record->claimed >= 0) return static_cast<uint32_t>(record->claimed);
  uint32_t count = 0;
  for (const FakeMessage& message : record->messages) {
    if (messageType == 0 || message.type == messageType) ++count;
  }
  return count;
}

FAKE_EXPORT int16_t GetNtdsMessageEntry(uint32_t index, uint32_t* messageType, uint32_t unused,
                                        uint32_t* messageNumber, char* text, uint16_t size) {
  Trace("GetNtdsMessageEntry %u %u %u", index, unused, unsigned{size});
  const FakeMessage* message = Message(index);
  if (message == nullptr) return -1;
  *messageType = message->type;
  *messageNumber = message->number;
  CopyOut(text, size, message->text);
  return 0;
}

FAKE_EXPORT int32_t ValidateNtdsFile(const char* xmlFile, const char* logFile, uint32_t unused,
                                     int16_t* completed, uint16_t level) {
  Trace("ValidateNtdsFile %s %s %u %u", xmlFile, logFile, unused, unsigned{level});
  *completed = 1;
  return 100001;
}

FAKE_EXPORT int16_t NtdsFileVersion(char* version, uint16_t size) {
  Trace("NtdsFileVersion %u", unsigned{size});
  const bool known = Script != nullptr && Script->hasFileVersion;
  CopyOut(version, size, known ? Script->fileVersion : "");
  return known ? 0 : -1;
}

FAKE_EXPORT void TranslateNemsisFileToNtds(uint32_t unused1, uint32_t unused2) {
  Trace("TranslateNemsisFileToNtds %u %u", unused1, unused2);
}

FAKE_EXPORT uint16_t ValidateNtdsFieldValue(const char* fieldName) {
  Trace("ValidateNtdsFieldValue %s", fieldName);
  return 60001;
}

FAKE_EXPORT int16_t GetNtdsFieldValue(const char* fieldPath, char* value, uint16_t size) {
  Trace("GetNtdsFieldValue %s %u", fieldPath, unsigned{size});
  const FakeRecord* record = Record();
  if (record == nullptr) return -1;
  for (const auto& field : record->fields) {
    if (field.first == fieldPath) {
      CopyOut(value, size, field.second);
      return 0;
    }
  }
  return -1;
}

FAKE_EXPORT int16_t GetNtdsMessageEntryTagName(uint32_t index, char* tag, uint16_t size) {
  Trace("GetNtdsMessageEntryTagName %u %u", index, unsigned{size});
  const FakeMessage* message = Message(index);
  if (message == nullptr) return -1;
  CopyOut(tag, size, message->tag);
  return 0;
}

FAKE_EXPORT MEM_DM_SCHEMA* NtdsSchema(void) {
  Trace("NtdsSchema");
  return reinterpret_cast<MEM_DM_SCHEMA*>(&SchemaObject);
}

#ifndef FAKE_ENGINE_INCOMPLETE
FAKE_EXPORT void GetNtdsSchemaXml(const char* xmlFile) { Trace("GetNtdsSchemaXml %s", xmlFile); }
#endif

FAKE_EXPORT int16_t StartMdmNtdsValidating(uint16_t level) {
  Trace("StartMdmNtdsValidating %u", unsigned{level});
  return 17;
}

FAKE_EXPORT void StopMdmNtdsValidating(void) { Trace("StopMdmNtdsValidating"); }

FAKE_EXPORT int16_t ValidateMdmNtdsRecord(MEM_DM_SCHEMA* record) {
  Trace("ValidateMdmNtdsRecord %s",
        reinterpret_cast<char*>(record) == &SchemaObject ? "schema" : "other");
  return 19;
}

FAKE_EXPORT void StartNtdsAggregateComputing(uint16_t unused) {
  Trace("StartNtdsAggregateComputing %u", unsigned{unused});
}

FAKE_EXPORT void StopNtdsAggregateComputing(void) { Trace("StopNtdsAggregateComputing"); }

FAKE_EXPORT void ClearNtdsAggregateData(void) { Trace("ClearNtdsAggregateData"); }

FAKE_EXPORT int32_t ValidateNtdsFileWithModeOptions(const char* xmlFile, const char* logFile,
                                                    uint32_t unused, int16_t* completed,
                                                    uint16_t level, uint16_t mode) {
  Trace("ValidateNtdsFileWithModeOptions %s %s %u %u %u", xmlFile, logFile, unused,
        unsigned{level}, unsigned{mode});
  *completed = 1;
  return -100002;
}

FAKE_EXPORT uint32_t NumNtdsAggregateMessages(uint16_t unused) {
  Trace("NumNtdsAggregateMessages %u", unsigned{unused});
  return 4000000001u;
}

#ifndef FAKE_ENGINE_INCOMPLETE
FAKE_EXPORT int16_t GetNtdsAggregateMessageEntry(uint32_t index, uint32_t* messageType,
                                                 uint32_t unused, uint32_t* messageNumber,
                                                 char* text, uint16_t size) {
  Trace("GetNtdsAggregateMessageEntry %u %u %u", index, unused, unsigned{size});
  *messageType = 3;
  *messageNumber = 99001;
  CopyOut(text, size, "aggregate");
  return 7;
}
#endif
