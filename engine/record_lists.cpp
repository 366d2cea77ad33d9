/*
 * Turns a record path into a list field, checking the type first because the static_cast cannot.
 */
#include "engine/record_lists.h"

#include "datamodel/schema_field_info.h"
#include "foundation/fatal_error.h"

SCHEMA_REPEATING_FIELD* GetRepeatingField(MEM_DM_SCHEMA* record, const char* path) {
  SCHEMA_FIELD* field = record->GetField(path);
  if (!IsRepeatingType(field->GetType())) FatalError("Not a list field %s", path);
  return static_cast<SCHEMA_REPEATING_FIELD*>(field);
}
