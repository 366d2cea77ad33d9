// PROPERTY_SERVER2: property lookups composed as "object.property".
#include "foundation/property_server.h"

#include <cstdio>

#include "foundation/bounded_text.h"
#include "foundation/c_locale.h"
#include "foundation/file_layer.h"
#include "foundation/text_utilities.h"

int16_t CreatePropertyIndex(POOL* pool, const char* fileName) {
  return SXREF2::Create(pool, fileName, 500, 0);
}

PROPERTY_SERVER2::PROPERTY_SERVER2(const char* fileName, int16_t openMode) {
  // Fatal for a local or a member, because the index is placed in the same pool as this object.
  POOL* pool = PoolOf(this);
  // The file must exist before the next line opens it; the result of the creation is not looked
  // at, so a failure shows up only there.
  if (FileAccess(fileName, 0) != 0) CreatePropertyIndex(pool, fileName);
  index_ = new (pool) SXREF2(fileName, 8, openMode);
}

// The index was allocated after this object and so lies above it in the pool; it goes first,
// before this object's own block is released, which keeps the stack order.
PROPERTY_SERVER2::~PROPERTY_SERVER2() { delete index_; }

bool PROPERTY_SERVER2::ComposeKey(const char* object, const char* property, char* key) {
  // snprintf answers the full length even when it cuts the text, so the check measures the whole
  // key: "box" and "width" give 9, and 11 must fit.
  const int length =
      std::snprintf(key, SXREF2::kKeySizeLimit, "%s.%s", object, property);
  // A record holds the key, its zero and at least the value's zero.
  return length >= 0 && length + 2 <= index_->Tree()->MaxKeyLength();
}

char* PROPERTY_SERVER2::LookupValue(const char* object, const char* property, char* buffer,
                                    uint16_t size) {
  char key[SXREF2::kKeySizeLimit];
  if (!ComposeKey(object, property, key)) return nullptr;
  return index_->Lookup(buffer, size, key);
}

int16_t PROPERTY_SERVER2::GetString(const char* object, const char* property, char* buffer,
                                    uint16_t size) {
  return LookupValue(object, property, buffer, size) != nullptr ? 0 : -1;
}

int16_t PROPERTY_SERVER2::GetLong(const char* object, const char* property, int32_t* result) {
  char value[kValueBuffer];
  // An absent property leaves *result untouched, so a default set by the caller survives.
  if (LookupValue(object, property, value, sizeof value) == nullptr) return -1;
  *result = ReadLongLikeAtol(value);
  return 0;
}

int16_t PROPERTY_SERVER2::GetDouble(const char* object, const char* property, double* result) {
  char value[kValueBuffer];
  if (LookupValue(object, property, value, sizeof value) == nullptr) return -1;
  *result = ReadDoubleLikeAtof(value);
  return 0;
}

int16_t PROPERTY_SERVER2::GetBool(const char* object, const char* property, int16_t* result) {
  char value[kValueBuffer];
  if (LookupValue(object, property, value, sizeof value) == nullptr) return -1;
  // Unrecognised text is no failure: "maybe" stores 0 and still answers 0.
  int16_t parsed = 0;
  *result = ParseBoolean(value, &parsed) != 0 ? parsed : 0;
  return 0;
}
