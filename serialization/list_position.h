// LIST_POSITION: the current row of a list or list-array, noted before a walk over its rows and
// made current again after it, a pending new row included.
#pragma once

#include <cstdint>

#include "datamodel/schema_repeating_field.h"

// Made on the stack around one walk.
class LIST_POSITION {
 public:
  explicit LIST_POSITION(SCHEMA_BASE_LIST_FIELD* list)
      : list_(list),
        index_(list->CurrentIndex()),
        pendingRow_(index_ >= 0 && index_ == list->Count()) {}

  int32_t Index() const { return index_; }

  void Restore() {
    if (index_ < 0) return;
    // A pending new row that was still unmodified is dropped by the walk's first move; it is
    // started again, or the caller's next edit of the current row would land on the last row.
    if (list_->Goto(index_) < 0 && pendingRow_) list_->AppendRow();
  }

 private:
  SCHEMA_BASE_LIST_FIELD* list_;
  int32_t index_;
  bool pendingRow_;
};
