// The cursor and the row copies shared by the row storages of lists and list-arrays.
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

int32_t CURSOR_LIST_DATA_INTERFACE::Count() {
  RefreshCount();
  return count_;
}

int16_t CURSOR_LIST_DATA_INTERFACE::IsEof() {
  RefreshCount();
  return current_ >= count_ ? 1 : 0;
}

int16_t CURSOR_LIST_DATA_INTERFACE::First() {
  RefreshCount();
  if (count_ == 0) return -1;
  current_ = 0;
  return 0;
}

int16_t CURSOR_LIST_DATA_INTERFACE::Prev() {
  if (current_ < 1) return -1;
  --current_;
  return 0;
}

int16_t CURSOR_LIST_DATA_INTERFACE::Next() {
  RefreshCount();
  if (current_ + 1 >= count_) return -1;
  ++current_;
  return 0;
}

int16_t CURSOR_LIST_DATA_INTERFACE::Last() {
  RefreshCount();
  if (count_ == 0) return -1;
  current_ = count_ - 1;
  return 0;
}

int16_t CURSOR_LIST_DATA_INTERFACE::Goto(int32_t index) {
  RefreshCount();
  if (index < 0 || index >= count_) return -1;
  current_ = index;
  return 0;
}

int16_t CURSOR_LIST_DATA_INTERFACE::BeginAppend() {
  append_ = 1;
  return 0;
}

int16_t CURSOR_LIST_DATA_INTERFACE::BeginEdit() {
  append_ = 0;
  return 0;
}

int16_t CURSOR_LIST_DATA_INTERFACE::EndEdit() {
  append_ = 0;
  return 0;
}

int16_t CURSOR_LIST_DATA_INTERFACE::Clear() {
  count_ = 0;
  current_ = -1;
  append_ = 0;
  return 0;
}

void CURSOR_LIST_DATA_INTERFACE::RestoreCurrent(int32_t index) {
  current_ = index >= 0 && index < count_ ? index : -1;
}

int16_t SCHEMA_BASE_LIST_FIELD::MoveStorage(LIST_DATA_INTERFACE* storage, MOVE move,
                                            int32_t index) {
  switch (move) {
    case MOVE::kFirst:
      return storage->First();
    case MOVE::kPrev:
      return storage->Prev();
    case MOVE::kNext:
      return storage->Next();
    case MOVE::kLast:
      return storage->Last();
    case MOVE::kGoto:
      return storage->Goto(index);
  }
  return -1;
}
