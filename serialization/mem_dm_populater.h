// MEM_DM_POPULATER: the populater of the data model's own XML form, which finds each element's
// field by the schema names, "elem" and a number for array elements and "item" for list rows.
#pragma once

#include "serialization/base_mem_dm_populater.h"

// Rows a list without a maximum takes through "elem" and a number.
inline constexpr int32_t kPopulaterDefaultMaxRows = 32000;

class MEM_DM_POPULATER : public BASE_MEM_DM_POPULATER {
 public:
  using BASE_MEM_DM_POPULATER::BASE_MEM_DM_POPULATER;

  // At depth 0 the root (by its descriptor's name unless the name is optional); below a container
  // the child of that exact name; below an array, list or list-array an element or a row, which
  // for a list may be appended here; below a scalar nothing.
  SCHEMA_FIELD* FindField(const char* name) override;

 private:
  SCHEMA_FIELD* FindArrayElement(SCHEMA_FIELD* array, const char* name);
  SCHEMA_FIELD* FindListRow(SCHEMA_FIELD* list, const char* name);
};
