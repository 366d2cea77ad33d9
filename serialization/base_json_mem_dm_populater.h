// BASE_JSON_MEM_DM_POPULATER: what the record JSON reader does with each value it has placed on a
// field, so that the reader's walk over the document stays apart from the setting of values.
#pragma once

#include <cstdint>

#include "datamodel/schema_field.h"
#include "foundation/pool.h"

// Every operation answers 0 or more for a value taken and a negative result for a refusal.
class BASE_JSON_MEM_DM_POPULATER : public NEW_VIA_POOL {
 public:
  BASE_JSON_MEM_DM_POPULATER() = default;
  virtual ~BASE_JSON_MEM_DM_POPULATER() = default;
  BASE_JSON_MEM_DM_POPULATER(const BASE_JSON_MEM_DM_POPULATER&) = delete;
  BASE_JSON_MEM_DM_POPULATER& operator=(const BASE_JSON_MEM_DM_POPULATER&) = delete;

  // kind is a biu code: 1 inappropriate, 2 unknown.
  virtual int16_t SetBiu(SCHEMA_FIELD* field, int32_t kind) = 0;
  virtual int16_t Clear(SCHEMA_FIELD* field) = 0;
  virtual int16_t SetBool(SCHEMA_FIELD* field, int16_t value) = 0;
  virtual int16_t SetLong(SCHEMA_FIELD* field, int32_t value) = 0;
  virtual int16_t SetFloat(SCHEMA_FIELD* field, float value) = 0;
  // The text is zero-terminated 8-bit text.
  virtual int16_t SetString(SCHEMA_FIELD* field, const char* text) = 0;
  virtual int16_t SetBlobData(SCHEMA_FIELD* field, const void* bytes, uint32_t count) = 0;
};
