/*
 * Copies the schema name into the caller's buffer, leaving one byte for the terminating zero.
 */
#include "serialization/mem_dm_writer_property_name.h"

#include "foundation/bounded_text.h"

const char* MEM_DM_WRITER_PROPERTY_NAME::GetName(SCHEMA_FIELD* field, char* buffer) {
  CopyBounded(buffer, field->GetFieldInfo()->Name(), kJsonMemberNameSize - 1);
  return buffer;
}
