// Sections are visited through partition 1 (section names in byte order); every value is read
// from partition 2, which each getter selects itself: loading a section leaves partition 1
// selected, and a getter must not read a section record as a value.
#include "front/front_configuration_store.h"

#include <cstring>

#include "foundation/bounded_text.h"
#include "foundation/file_layer.h"
#include "foundation/text_utilities.h"

int16_t FRONT_CONFIGURATION_STORE::NextSection() {
  if (CurrentSection() == kNoSection) return -1;
  SelectPartition(kSectionPartition);
  int16_t result = -1;
  // Seek lands on the current name itself, which is a stored key.
  if (Store()->Seek(CurrentSectionName()) == 0 && Store()->Next() == 0) {
    result = LoadCurrentSection();
  }
  SelectPartition(kKeyPartition);
  return result;
}

int16_t FRONT_CONFIGURATION_STORE::GetValue(const char* key, char* buffer, uint16_t size) {
  if (ComposeKey(key) < 0) return -1;
  SelectPartition(kKeyPartition);
  return Store()->Get(ComposedKey(), buffer, size) == 0 ? 0 : -1;
}

int16_t FRONT_CONFIGURATION_STORE::GetBool(const char* key, int16_t defaultValue) {
  char value[kValueBuffer];
  if (GetValue(key, value, sizeof value) < 0) return defaultValue;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  char* start = value;
  while (blank(*start)) ++start;
  size_t length = std::strlen(start);
  while (length > 0 && blank(start[length - 1])) --length;
  start[length] = 0;
  int16_t result = defaultValue;
  ParseBoolean(start, &result);
  return result;
}

int16_t FRONT_CONFIGURATION_STORE::GetString(const char* key, char* buffer, uint16_t size) {
  char value[kValueBuffer];
  if (GetValue(key, value, sizeof value) < 0) return -1;
  char mapped[kMaxPathBuffer];
  // A mapped name fails only when it outgrows 259 characters; the value is then kept as read.
  const char* text = MapFileName(mapped, value);
  CopyToOutput(buffer, size, text != nullptr ? text : value);
  return 0;
}

FRONT_CONFIGURATION_STORE* OpenConfigurationStore(POOL* pool, const char* path,
                                                  int16_t readOnly) {
  FRONT_CONFIGURATION_STORE* store = new (pool) FRONT_CONFIGURATION_STORE();
  if (store->Open(path, readOnly) < 0) {
    delete store;
    return nullptr;
  }
  return store;
}
