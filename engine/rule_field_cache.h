// RULE_FIELD_CACHE: the fields that the paths of the rule rows reached in a run, kept by table,
// row and the order of the lookups within the row, so that a row checked again for the next
// record finds its fields without looking its paths up again.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "datamodel/mem_dm_schema.h"
#include "datamodel/schema_field.h"
#include "foundation/pool.h"

// An answer is used again only for the same path text, record root and path generation of the
// record (MEM_DM_SCHEMA::PathGeneration), and only for a path whose answer lasts (none through a
// fixed array's cursor); any other lookup goes to the record, and so does every lookup outside
// a row or past the first kSlotsPerRow of a row. A path the record does not have ends the
// process at the lookup that meets it, as the record's GetField does: no answer is kept for it.
// The answers are held on the heap, a few per rule row; a cache that lies in a pool frees them
// when its pool gives it back without its destructor.
class RULE_FIELD_CACHE : private POOL_HEAP_OWNER {
 public:
  static constexpr uint16_t kSlotsPerRow = 8;

  RULE_FIELD_CACHE() = default;
  ~RULE_FIELD_CACHE() override;

  // The lookups that follow are those of this row of this table, in order.
  void BeginRow(uint16_t table, int32_t row);
  // The lookups that follow belong to no row.
  void EndRow() { row_ = -1; }
  // The record's GetField of the path.
  SCHEMA_FIELD* Field(MEM_DM_SCHEMA* record, const char* path) {
    const SLOT* slot = KeptSlot(record, path);
    if (slot == nullptr) return Lookup(record, path);
    ++lookup_;
    return slot->field;
  }
  // Forgets every answer.
  void Clear();

 private:
  struct SLOT {
    std::string path;
    SCHEMA_FIELD* field = nullptr;
    SCHEMA_FIELD* root = nullptr;
    MEM_DM_SCHEMA* record = nullptr;
    uint64_t generation = 0;
  };

  // The slot of the next lookup when it holds the answer for the path; inline, as the checks
  // make some 240 lookups a record and nearly all find their answer.
  const SLOT* KeptSlot(MEM_DM_SCHEMA* record, const char* path) const {
    if (row_ < 0 || lookup_ >= kSlotsPerRow || table_ >= tables_.size() || path == nullptr) {
      return nullptr;
    }
    const std::vector<SLOT>& slots = tables_[table_];
    const size_t index = static_cast<size_t>(row_) * kSlotsPerRow + lookup_;
    if (index >= slots.size()) return nullptr;
    const SLOT& slot = slots[index];
    const bool kept = slot.field != nullptr && slot.record == record &&
                      slot.root == record->GetRootField() &&
                      slot.generation == record->PathGeneration() &&
                      std::strcmp(slot.path.c_str(), path) == 0;
    return kept ? &slot : nullptr;
  }
  // The lookup that does not find its answer kept: the record's, kept when it lasts.
  SCHEMA_FIELD* Lookup(MEM_DM_SCHEMA* record, const char* path);
  void ReleaseHeap() override;

  std::vector<std::vector<SLOT>> tables_;
  uint16_t table_ = 0;
  int32_t row_ = -1;
  uint16_t lookup_ = 0;
};
