// TOKEN_LIST_MANAGER: the owner of the items of one loaded rule table, TOKEN_LIST_ITEM (one line
// and its column texts), all held in a pool of its own that goes with the manager in one step.
#pragma once

#include <cstdint>

#include "foundation/pool.h"

// Columns 0 to 15 of a line.
inline constexpr uint16_t kMaxTokens = 16;
// The private pool of a rule table.
inline constexpr uint32_t kRuleTablePoolSize = 500000;

// One line of a table. Items and their texts are never given back one by one: the manager's pool
// is dropped whole, so they need no destructor.
struct TOKEN_LIST_ITEM : public NEW_VIA_POOL {
  // "%08ld" of the line number counted from 0.
  char* name = nullptr;
  // The column texts; null for a column the line does not have.
  char* tokens[kMaxTokens] = {};
  TOKEN_LIST_ITEM* next = nullptr;
};

// A manager that lies in a pool gives its private pool back when that pool drops it without its
// destructor (a run left open at the library's unload).
class TOKEN_LIST_MANAGER : public NEW_VIA_POOL, private POOL_HEAP_OWNER {
 public:
  // The private pool comes from the process heap, not from the pool that holds the manager.
  explicit TOKEN_LIST_MANAGER(uint32_t poolSize);
  ~TOKEN_LIST_MANAGER() override;
  TOKEN_LIST_MANAGER(const TOKEN_LIST_MANAGER&) = delete;
  TOKEN_LIST_MANAGER& operator=(const TOKEN_LIST_MANAGER&) = delete;

  // The first item of the list from head whose name equals name byte for byte; otherwise a new
  // one linked behind the last item (or made the head of an empty list).
  TOKEN_LIST_ITEM* FindOrAddItem(const char* name, TOKEN_LIST_ITEM*& head);
  // An item with a copy of the name, no texts and no next item.
  TOKEN_LIST_ITEM* NewItem(const char* name);
  // A copy of the text in the column: 0, or -1 without an item or for a column of 16 or more.
  int16_t SetToken(TOKEN_LIST_ITEM* item, uint16_t column, const char* text);

  // The lengths of the column texts of the items from first on, kept on the heap beside the
  // pool (which keeps its size for the items alone): the checks read some 1,200 columns a
  // record, and would otherwise measure each again every time.
  void MeasureItems(const TOKEN_LIST_ITEM* first);
  // The kMaxTokens lengths of the item at that position from the first measured (0 for a
  // column without text), or null outside them.
  const uint16_t* TokenLengths(int32_t index) const {
    return index >= 0 && index < measuredItems_ ? lengths_ + int64_t{index} * kMaxTokens : nullptr;
  }

 private:
  static void ClearTokenSlots(TOKEN_LIST_ITEM* item);
  // The private pool whole, the items and their texts with it, and the lengths.
  void ReleaseHeap() override;

  POOL* pool_;
  uint16_t* lengths_ = nullptr;
  int32_t measuredItems_ = 0;
};
