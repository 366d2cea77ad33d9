// The record serializer's save and load commands of MEM_DM_SCHEMA ("SaveTo." and "LoadFrom."):
// the argument split into type, options and file name, and the command handed to the serializer
// that the library installed.
#include <cstring>

#include "datamodel/mem_dm_schema.h"
#include "datamodel/record_properties.h"
#include "foundation/text_utilities.h"

namespace {

// Set once by the library that carries the serializer, when it is loaded.
MEM_DM_SERIALIZER_ENTRY SerializerEntry = nullptr;

// In the order they are tried: the first that the text begins with is the type.
const char* const kTypeWords[] = {"XML", "JSON", "BIN", nullptr};

}  // namespace

void InstallMemDmSerializer(MEM_DM_SERIALIZER_ENTRY entry) { SerializerEntry = entry; }

MEM_DM_SERIALIZER_ENTRY InstalledMemDmSerializer() { return SerializerEntry; }

int16_t MEM_DM_SCHEMA::ParseLoadSaveArgument(const char* text, LOAD_SAVE_ARGUMENT& argument) {
  const char* given = TextOrEmpty(text);
  argument = LOAD_SAVE_ARGUMENT();
  for (int32_t i = 0; kTypeWords[i] != nullptr; ++i) {
    if (StartsWithIgnoringCase(given, kTypeWords[i])) {
      argument.type = i;
      break;
    }
  }
  if (argument.type < 0) {
    RecordMessageHandler()->Error("Error: Unknown file type %s\n", given);
    return -1;
  }
  const char* at = given + std::strlen(kTypeWords[argument.type]);
  if (*at == '(') {
    const char* close = std::strchr(at + 1, ')');
    if (close == nullptr) {
      RecordMessageHandler()->Error("Error: Load/Save options - missing )\n");
      return -1;
    }
    const size_t length = static_cast<size_t>(close - (at + 1));
    if (length >= kLoadSaveOptionsSize) {
      RecordMessageHandler()->Error("Error: Load/Save options - too long\n");
      return -1;
    }
    std::memcpy(argument.options, at + 1, length);
    argument.options[length] = 0;
    at = close + 1;
  }
  if (*at != ':') {
    RecordMessageHandler()->Error("Error: Load/Save param missing filename\n");
    return -1;
  }
  // The rest, further colons included (a drive letter).
  argument.fileName = at + 1;
  return 0;
}

namespace {

int16_t RunSerializerCommand(MEM_DM_SCHEMA* record, SCHEMA_FIELD* field, const char* text,
                             bool save) {
  if (SerializerEntry == nullptr || field == nullptr) return -1;
  LOAD_SAVE_ARGUMENT argument;
  if (MEM_DM_SCHEMA::ParseLoadSaveArgument(text, argument) < 0) return -1;
  // The serializer lives in the record's pool for this one command.
  return SerializerEntry(PoolOf(record), RecordMessageHandler(), save, field, argument);
}

}  // namespace

int16_t MEM_DM_SCHEMA::SaveToFile(SCHEMA_FIELD* field, const char* argument) {
  return RunSerializerCommand(this, field, argument, true);
}

int16_t MEM_DM_SCHEMA::LoadFromFile(SCHEMA_FIELD* field, const char* argument) {
  return RunSerializerCommand(this, field, argument, false);
}
