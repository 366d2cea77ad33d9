/*
 * Decides field by field what is left out, testing the flag first, then the type, and blankness
 * last.
 */
#include "serialization/mem_dm_writer_property_ignore.h"

#include "datamodel/schema_field_info.h"

int16_t MEM_DM_WRITER_PROPERTY_IGNORE::ShouldIgnore(SCHEMA_FIELD* field) {
  if (ignoreBlanks_ == 0) return 0;
  const uint16_t type = field->GetType();
  if (type == kTypeTable || type == kTypeUnion) return 0;
  return field->IsBlank() != 0 ? 1 : 0;
}
