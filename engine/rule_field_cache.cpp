/*
 * Fills and empties the slots that Field reads. Hits and misses both advance lookup_, so a row's
 * lookups must come in the same order for each record to be found again.
 */
#include "engine/rule_field_cache.h"

RULE_FIELD_CACHE::~RULE_FIELD_CACHE() { LeavePool(); }

void RULE_FIELD_CACHE::BeginRow(uint16_t table, int32_t row) {
  table_ = table;
  row_ = row;
  lookup_ = 0;
}

SCHEMA_FIELD* RULE_FIELD_CACHE::Lookup(MEM_DM_SCHEMA* record, const char* path) {
  if (row_ < 0 || lookup_ >= kSlotsPerRow) return record->GetField(path);
  // Row 3, third lookup: 3 * 8 + 2 = 26, and the resize below rounds up to whole rows, 32 slots.
  const size_t index = static_cast<size_t>(row_) * kSlotsPerRow + lookup_++;
  if (tables_.size() <= table_) {
    EnterPool();
    tables_.resize(size_t{table_} + 1);
  }
  std::vector<SLOT>& slots = tables_[table_];
  if (slots.size() <= index) {
    EnterPool();
    slots.resize((index / kSlotsPerRow + 1) * kSlotsPerRow);
  }
  SLOT& slot = slots[index];
  bool lasting = false;
  SCHEMA_FIELD* field = record->GetField(path, lasting);
  if (lasting) {
    slot.path = path;
    slot.field = field;
    slot.root = record->GetRootField();
    slot.record = record;
    slot.generation = record->PathGeneration();
  } else {
    // A null field makes KeptSlot reject the slot, whatever its other members still hold.
    slot.field = nullptr;
  }
  return field;
}

void RULE_FIELD_CACHE::Clear() {
  tables_.clear();
  row_ = -1;
}

void RULE_FIELD_CACHE::ReleaseHeap() {
  // Swapped out rather than cleared, so that the blocks go too.
  decltype(tables_)().swap(tables_);
  row_ = -1;
}
