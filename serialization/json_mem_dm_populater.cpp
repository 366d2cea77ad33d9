/*
 * Passes each value from the JSON reader to the matching setter of the field and returns that
 * setter's result. Only the special states and blob bytes are checked here first; Clear ignores
 * the field and reports success.
 */
#include "serialization/json_mem_dm_populater.h"

#include "datamodel/blob_fields.h"

// Another kind is refused before the field is touched.
int16_t JSON_MEM_DM_POPULATER::SetBiu(SCHEMA_FIELD* field, int32_t kind) {
  if (kind != kSpecialInappropriate && kind != kSpecialUnknown) return -1;
  return field->SetSpecialQuiet(static_cast<uint16_t>(kind));
}

int16_t JSON_MEM_DM_POPULATER::Clear(SCHEMA_FIELD* field) {
  field->SetBlankQuiet();
  return 0;
}

int16_t JSON_MEM_DM_POPULATER::SetBool(SCHEMA_FIELD* field, int16_t value) {
  return field->SetBool(static_cast<uint16_t>(value));
}

int16_t JSON_MEM_DM_POPULATER::SetLong(SCHEMA_FIELD* field, int32_t value) {
  return field->SetLong(value);
}

int16_t JSON_MEM_DM_POPULATER::SetFloat(SCHEMA_FIELD* field, float value) {
  return field->SetDouble(static_cast<double>(value));
}

int16_t JSON_MEM_DM_POPULATER::SetString(SCHEMA_FIELD* field, const char* text) {
  return field->SetTextQuiet(text);
}

int16_t JSON_MEM_DM_POPULATER::SetBlobData(SCHEMA_FIELD* field, const void* bytes, uint32_t count) {
  const uint16_t type = field->GetType();
  // The test has to precede the cast: SetData is reached through the blob base class, which other
  // field types are not.
  if (type != kTypeMemo && type != kTypeBlob) return -1;
  return static_cast<SCHEMA_BASE_BLOB_FIELD*>(field)->SetData(bytes, count);
}
