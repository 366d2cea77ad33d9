// SCHEMA_FIELD_LIST_MANAGER: a bounded list of field references in insertion order, the record's
// set of fields whose change notices are switched off.
#pragma once

#include <cstdint>

#include "datamodel/schema_field.h"
#include "foundation/pool.h"

// Made in a pool; the reference array follows the manager in that pool. The same field may be
// held twice.
class SCHEMA_FIELD_LIST_MANAGER : public NEW_VIA_POOL {
 public:
  explicit SCHEMA_FIELD_LIST_MANAGER(uint16_t capacity);
  SCHEMA_FIELD_LIST_MANAGER(const SCHEMA_FIELD_LIST_MANAGER&) = delete;
  SCHEMA_FIELD_LIST_MANAGER& operator=(const SCHEMA_FIELD_LIST_MANAGER&) = delete;

  // The place of the first entry holding the field, or -1.
  int16_t Find(const SCHEMA_FIELD* field) const;
  // The place the field took, or -1 when the list is full.
  int16_t Add(SCHEMA_FIELD* field);
  // Takes out the first entry holding the field; later entries move up one place.
  void Remove(const SCHEMA_FIELD* field);

  uint16_t Capacity() const { return capacity_; }
  uint16_t Count() const { return count_; }

 private:
  uint16_t capacity_;
  uint16_t count_ = 0;
  SCHEMA_FIELD** fields_ = nullptr;
};
