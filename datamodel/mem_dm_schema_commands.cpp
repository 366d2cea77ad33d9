// The record serializer's save and load commands of MEM_DM_SCHEMA ("SaveTo." and "LoadFrom.").
// No serializer is built into the data model yet: both commands are refused.
#include "datamodel/mem_dm_schema.h"

int16_t MEM_DM_SCHEMA::SaveToFile(SCHEMA_FIELD* /*field*/, const char* /*argument*/) { return -1; }

int16_t MEM_DM_SCHEMA::LoadFromFile(SCHEMA_FIELD* /*field*/, const char* /*argument*/) {
  return -1;
}
