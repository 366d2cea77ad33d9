/*
 * Builds the linked items of a rule table in a private pool, with their text lengths in a separate
 * heap array. Items are found or appended by name, then filled through SetToken. MeasureItems
 * takes a snapshot, so TokenLengths matches the texts only if it runs after the last SetToken.
 */
#include "engine/token_list_manager.h"

#include <cstdlib>
#include <cstring>

#include "foundation/fatal_error.h"

TOKEN_LIST_MANAGER::TOKEN_LIST_MANAGER(uint32_t poolSize)
    : pool_(new POOL(static_cast<int32_t>(poolSize))) {
  EnterPool();
}

TOKEN_LIST_MANAGER::~TOKEN_LIST_MANAGER() {
  LeavePool();
  delete pool_;
  std::free(lengths_);
}

void TOKEN_LIST_MANAGER::ReleaseHeap() {
  delete pool_;
  pool_ = nullptr;
  std::free(lengths_);
  lengths_ = nullptr;
  measuredItems_ = 0;
}

void TOKEN_LIST_MANAGER::MeasureItems(const TOKEN_LIST_ITEM* first) {
  int32_t count = 0;
  for (const TOKEN_LIST_ITEM* item = first; item != nullptr; item = item->next) ++count;
  // The old array and count go first, so after an empty list TokenLengths returns null for every
  // index.
  std::free(lengths_);
  lengths_ = nullptr;
  measuredItems_ = 0;
  if (count == 0) return;
  // One flat block in list order: 3 items take 3 * 16 * 2 = 96 bytes, and index 2 starts at
  // element 32.
  void* block = std::malloc(static_cast<size_t>(count) * kMaxTokens * sizeof(uint16_t));
  if (block == nullptr) FatalError("Out of main memory");
  lengths_ = static_cast<uint16_t*>(block);
  measuredItems_ = count;
  uint16_t* lengths = lengths_;
  for (const TOKEN_LIST_ITEM* item = first; item != nullptr; item = item->next) {
    for (const char* token : item->tokens) {
      const size_t length = token != nullptr ? std::strlen(token) : 0;
      // A text that long is cut by every buffer a column is read into.
      *lengths++ = static_cast<uint16_t>(length < UINT16_MAX ? length : UINT16_MAX);
    }
  }
}

TOKEN_LIST_ITEM* TOKEN_LIST_MANAGER::FindOrAddItem(const char* name, TOKEN_LIST_ITEM*& head) {
  TOKEN_LIST_ITEM* last = nullptr;
  for (TOKEN_LIST_ITEM* item = head; item != nullptr; item = item->next) {
    if (std::strcmp(item->name, name) == 0) return item;
    // Remembers the tail, so a miss appends without a second walk.
    last = item;
  }
  TOKEN_LIST_ITEM* item = NewItem(name);
  if (last == nullptr) {
    head = item;
  } else {
    last->next = item;
  }
  return item;
}

TOKEN_LIST_ITEM* TOKEN_LIST_MANAGER::NewItem(const char* name) {
  TOKEN_LIST_ITEM* item = new (pool_) TOKEN_LIST_ITEM;
  item->name = PoolStrDup(pool_, name);
  ClearTokenSlots(item);
  item->next = nullptr;
  return item;
}

void TOKEN_LIST_MANAGER::ClearTokenSlots(TOKEN_LIST_ITEM* item) {
  for (char*& token : item->tokens) token = nullptr;
}

int16_t TOKEN_LIST_MANAGER::SetToken(TOKEN_LIST_ITEM* item, uint16_t column, const char* text) {
  if (item == nullptr || column >= kMaxTokens) return -1;
  // Setting a column again replaces only the pointer; the earlier copy stays in the pool until
  // that is dropped.
  item->tokens[column] = PoolStrDup(pool_, text);
  return 0;
}
