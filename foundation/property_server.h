// PROPERTY_SERVER2: typed "object.property" lookups in a string cross-reference file (the
// property index), which is created empty when it does not exist.
#pragma once

#include <cstdint>

#include "foundation/pool.h"
#include "foundation/sxref2.h"

// An empty property index: SXREF2::Create with key size 500 and the default block size (2,048).
int16_t CreatePropertyIndex(POOL* pool, const char* fileName);

class PROPERTY_SERVER2 : public NEW_VIA_POOL {
 public:
  // Made in a pool (new (pool) PROPERTY_SERVER2(...)); the index is opened with 8 cache slots.
  PROPERTY_SERVER2(const char* fileName, int16_t openMode);
  ~PROPERTY_SERVER2();
  PROPERTY_SERVER2(const PROPERTY_SERVER2&) = delete;
  PROPERTY_SERVER2& operator=(const PROPERTY_SERVER2&) = delete;

  // Each answers 0, or -1 when the property is absent (and for the size 0 of GetString).
  int16_t GetString(const char* object, const char* property, char* buffer, uint16_t size);
  // The value's leading number, as atol and atof read it: "12 cm" is 12, "3.5" read as a long
  // is 3, a text without a number (the empty one too) is 0, and a long saturates at the 32-bit
  // limits.
  int16_t GetLong(const char* object, const char* property, int32_t* result);
  int16_t GetDouble(const char* object, const char* property, double* result);
  // 1 for "T", "True", "Y", "Yes" or "1" in any case, 0 for any other text.
  int16_t GetBool(const char* object, const char* property, int16_t* result);

  SXREF2* Index() const { return index_; }

 private:
  // Numbers and booleans are read from a buffer of this size.
  static constexpr uint16_t kValueBuffer = 64;

  // "%s.%s" into key; false when the record could not fit the file, so no entry can match.
  bool ComposeKey(const char* object, const char* property, char* key);
  char* LookupValue(const char* object, const char* property, char* buffer, uint16_t size);

  SXREF2* index_;
};
