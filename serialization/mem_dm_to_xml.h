// MEM_DM_TO_XML: the fixed-convention record XML writer, whose elements carry the fields'
// schema names.
#pragma once

#include <cstdint>

#include "serialization/base_mem_dm_to_xml.h"

class MEM_DM_TO_XML : public BASE_MEM_DM_TO_XML {
 public:
  using BASE_MEM_DM_TO_XML::BASE_MEM_DM_TO_XML;

  // The descriptor's name (empty when it has none), cut to 127 characters, for the root as for
  // every other field.
  const char* GetFieldName(SCHEMA_FIELD* field, char* name, uint16_t isRoot) override;
};
