// JSON_MEM_DM_POPULATER: the record JSON reader's values set through the field interface, the
// states and texts quietly, so that a loaded field keeps the modified mark it had.
#pragma once

#include <cstdint>

#include "serialization/base_json_mem_dm_populater.h"

class JSON_MEM_DM_POPULATER : public BASE_JSON_MEM_DM_POPULATER {
 public:
  int16_t SetBiu(SCHEMA_FIELD* field, int32_t kind) override;
  // Always 0.
  int16_t Clear(SCHEMA_FIELD* field) override;
  int16_t SetBool(SCHEMA_FIELD* field, int16_t value) override;
  int16_t SetLong(SCHEMA_FIELD* field, int32_t value) override;
  // The value widened to 64 bits.
  int16_t SetFloat(SCHEMA_FIELD* field, float value) override;
  int16_t SetString(SCHEMA_FIELD* field, const char* text) override;
  // Only memo and blob fields take bytes.
  int16_t SetBlobData(SCHEMA_FIELD* field, const void* bytes, uint32_t count) override;
};
