// Row copies shared by the row storages of lists and list-arrays.
#include "datamodel/schema_repeating_field.h"

#include <cassert>

int16_t LoadRowWhole(SCHEMA_FIELD* target, SCHEMA_FIELD* row) {
  if (target->Assign(row) >= 0) return 0;
  // A container's Assign stops at its first refused child, and a row stored raw may hold values
  // that the checks of Assign refuse.
  target->Reset();
  if (target->GetFieldInfo() != row->GetFieldInfo()) return -1;
  if (target->CopyFrom(row) >= 0) return 0;
  target->Reset();
  return -1;
}

void MoveRowWhole(SCHEMA_FIELD* target, SCHEMA_FIELD* source, bool byAssign) {
  const int16_t first = byAssign ? target->Assign(source) : target->CopyFrom(source);
  if (first >= 0) return;
  target->Reset();
  const int16_t second = byAssign ? target->CopyFrom(source) : target->Assign(source);
  // Rows of one storage share their descriptor, and a raw copy between such fields cannot fail.
  assert(second >= 0);
  if (second < 0) target->Reset();
}
