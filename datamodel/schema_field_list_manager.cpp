// The bounded field list: a linear search over at most a handful of entries.
#include "datamodel/schema_field_list_manager.h"

SCHEMA_FIELD_LIST_MANAGER::SCHEMA_FIELD_LIST_MANAGER(uint16_t capacity) : capacity_(capacity) {
  if (capacity_ == 0) return;
  // Taken as an object so that the references are aligned.
  fields_ = static_cast<SCHEMA_FIELD**>(
      PoolOf(this)->AllocObject(static_cast<uint32_t>(capacity_ * sizeof(SCHEMA_FIELD*))));
  for (uint16_t i = 0; i < capacity_; ++i) fields_[i] = nullptr;
}

int16_t SCHEMA_FIELD_LIST_MANAGER::Find(const SCHEMA_FIELD* field) const {
  for (uint16_t i = 0; i < count_; ++i) {
    if (fields_[i] == field) return static_cast<int16_t>(i);
  }
  return -1;
}

int16_t SCHEMA_FIELD_LIST_MANAGER::Add(SCHEMA_FIELD* field) {
  if (count_ >= capacity_) return -1;
  fields_[count_] = field;
  return static_cast<int16_t>(count_++);
}

void SCHEMA_FIELD_LIST_MANAGER::Remove(const SCHEMA_FIELD* field) {
  const int16_t place = Find(field);
  if (place < 0) return;
  for (uint16_t i = static_cast<uint16_t>(place); i + 1 < count_; ++i) fields_[i] = fields_[i + 1];
  fields_[--count_] = nullptr;
}
