// The engine's walks over the rows of a record's repeating fields: the field of a path taken as a
// list, and the row-by-row visit with Count and Goto that the checks share.
#pragma once

#include <cstdint>

#include "datamodel/mem_dm_schema.h"
#include "datamodel/schema_repeating_field.h"

// The array, list or list-array of the path. A path the record does not hold ends the process
// in GetField ("Unknown field name %s"); a field that does not repeat ends it with "Not a list
// field %s", since the data files that name it do not match the schema.
SCHEMA_REPEATING_FIELD* GetRepeatingField(MEM_DM_SCHEMA* record, const char* path);

// Moves the list to row 0, 1, ... with Goto and visits each, reading Count again before every
// step. The counter has the 32 bits of Count, so a list of 65,536 rows or more is walked once
// instead of wrapping back to its first row forever.
template <typename LIST, typename VISIT>
void ForEachRow(LIST& list, VISIT&& visit) {
  for (int32_t row = 0; row < list.Count(); ++row) {
    list.Goto(row);
    visit();
  }
}
