#include "engine/field_status_store.h"

#include <cstdio>
#include <cstring>

#include "datamodel/field_paths.h"
#include "datamodel/schema_field_info.h"
#include "datamodel/schema_repeating_field.h"
#include "engine/engine_frame.h"
#include "foundation/bounded_text.h"
#include "foundation/file_layer.h"

QRV_SXREF* FieldStatusStore = nullptr;
QRV_TEMPORARY_FILE* FieldStatusFile = nullptr;

namespace {

constexpr uint16_t kCachedBlocks = 3;
constexpr uint16_t kFlagValueSize = 256;

// Whether a flag was stored since the store was opened or last emptied. Most records store none,
// and the rules test a few thousand flags a record: while there is none, a test needs no key
// and no lookup to answer 0.
bool flagsStored = false;

uint64_t Fnv1a64(const char* text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    hash ^= *p;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// The list whose current row holds the field: the parent of the nearest field at or above it
// that is a row of a list or list-array. Null when there is none.
SCHEMA_REPEATING_FIELD* RowList(SCHEMA_FIELD* field) {
  for (SCHEMA_FIELD* f = field; f != nullptr; f = f->GetParent()) {
    SCHEMA_FIELD* parent = f->GetParent();
    if (parent != nullptr &&
        (parent->GetType() == kTypeList || parent->GetType() == kTypeListArray)) {
      return static_cast<SCHEMA_REPEATING_FIELD*>(parent);
    }
  }
  return nullptr;
}

}  // namespace

int16_t OpenFieldStatusStore(POOL* pool) {
  FieldStatusFile = new (pool) QRV_TEMPORARY_FILE(TempPath);
  FieldStatusStore = new (pool) QRV_SXREF(FieldStatusFile->Path(), kCachedBlocks, kOpenUpdate, 1);
  FieldStatusStore->SkipDeviceFlush();
  flagsStored = false;
  return 0;
}

void CloseFieldStatusStore() {
  delete FieldStatusStore;
  FieldStatusStore = nullptr;
  delete FieldStatusFile;
  FieldStatusFile = nullptr;
  flagsStored = false;
}

void ClearFieldStatusStore() {
  if (FieldStatusStore != nullptr) FieldStatusStore->Clear();
  flagsStored = false;
}

char* FieldFlagKey(SCHEMA_FIELD* field, const char* flagName, char* key) {
  char path[kFullFieldPathSize];
  GetFieldFullName(field, path, sizeof path);
  SCHEMA_REPEATING_FIELD* list = std::strstr(path, "[]") != nullptr ? RowList(field) : nullptr;
  if (list != nullptr) {
    std::snprintf(key, kFlagKeySize, "%s.%ld.%s", path, static_cast<long>(list->CurrentIndex()),
                  flagName);
  } else {
    std::snprintf(key, kFlagKeySize, "%s.%s", path, flagName);
  }
  if (std::strlen(key) > kMaxPlainFlagKey) {
    const uint64_t digest = Fnv1a64(key);
    std::snprintf(key + kFlagKeyPrefix, kFlagKeySize - kFlagKeyPrefix, "#%016llx",
                  static_cast<unsigned long long>(digest));
  }
  return key;
}

void SetFieldFlag(SCHEMA_FIELD* field, const char* flagName, const char* value) {
  if (FieldStatusStore == nullptr || field == nullptr) return;
  char key[kFlagKeySize];
  FieldFlagKey(field, flagName, key);
  char stored[QRV_SXREF::kMaxTexts + 1];
  CopyBounded(stored, value, static_cast<uint32_t>(QRV_SXREF::kMaxTexts - std::strlen(key)));
  FieldStatusStore->Set(key, stored);
  flagsStored = true;
}

int16_t TestFieldFlag(SCHEMA_FIELD* field, const char* flagName) {
  if (FieldStatusStore == nullptr || field == nullptr || !flagsStored) return 0;
  char key[kFlagKeySize];
  FieldFlagKey(field, flagName, key);
  char value[kFlagValueSize] = "";
  if (FieldStatusStore->Get(value, sizeof value, key) == nullptr) return 0;
  return value[0] == kFlagSet[0] ? 1 : 0;
}

int16_t IsFieldFailed(SCHEMA_FIELD* field) { return TestFieldFlag(field, kFlagFailed); }

int16_t IsFieldBiu3(SCHEMA_FIELD* field) { return TestFieldFlag(field, kFlagBiu3); }
