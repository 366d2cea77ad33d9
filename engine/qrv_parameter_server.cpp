#include "engine/qrv_parameter_server.h"

#include <cstdio>
#include <cstring>

#include "engine/token_list_reader.h"
#include "foundation/bounded_text.h"
#include "foundation/fatal_error.h"

namespace {

constexpr const char* kItemNameFormat = "%08ld";
// Eight digits for every line a table's pool can hold; room for any 32-bit number all the same.
constexpr size_t kItemNameSize = 16;

}  // namespace

int16_t QRV_PARAMETER_SERVER::Open(const char* fileName) {
  if (IsOpen()) FatalError("Parameter Server Already Open");
  POOL* pool = PoolOf(this);
  manager_ = new (pool) TOKEN_LIST_MANAGER(kRuleTablePoolSize);
  TOKEN_LIST_READER* reader = new (pool) TOKEN_LIST_READER(fileName, manager_);
  char name[kItemNameSize];
  for (int32_t line = 0; reader->NextLine() == 0; ++line) {
    std::snprintf(name, sizeof name, kItemNameFormat, static_cast<long>(line));
    TOKEN_LIST_ITEM* item = manager_->FindOrAddItem(name, firstItem_);
    if (item == nullptr || reader->ReadItem(item) != 0) FatalError("Invalid Item (%s)", name);
  }
  delete reader;
  if (firstItem_ != nullptr) manager_->MeasureItems(firstItem_);
  // A table without items counts as closed; its pool goes at once instead of staying behind
  // until a Close that a closed table never gets.
  if (firstItem_ == nullptr) {
    delete manager_;
    manager_ = nullptr;
  }
  Rewind();
  Mark();
  return 0;
}

void QRV_PARAMETER_SERVER::Close() {
  delete manager_;
  manager_ = nullptr;
  firstItem_ = nullptr;
  Rewind();
  Mark();
}

void QRV_PARAMETER_SERVER::Rewind() { SetCurrent(nullptr, -1); }

int16_t QRV_PARAMETER_SERVER::Next() {
  if (currentItem_ != nullptr) {
    SetCurrent(currentItem_->next, currentIndex_ + 1);
  } else if (currentIndex_ < 0) {
    SetCurrent(firstItem_, 0);
  }
  return currentItem_ != nullptr ? 0 : -1;
}

void QRV_PARAMETER_SERVER::Mark() {
  markedItem_ = currentItem_;
  markedIndex_ = currentIndex_;
}

bool QRV_PARAMETER_SERVER::IsCurrentItemEmpty() const {
  if (currentItem_ == nullptr) return false;
  for (const char* token : currentItem_->tokens) {
    if (token != nullptr && token[0] != 0) return false;
  }
  return true;
}

void QRV_PARAMETER_SERVER::SetCurrent(TOKEN_LIST_ITEM* item, int32_t index) {
  currentItem_ = item;
  currentIndex_ = index;
  tokenCount_ = 0;
  if (item == nullptr) return;
  for (uint16_t column = kMaxTokens; column > 0; --column) {
    if (item->tokens[column - 1] != nullptr) {
      tokenCount_ = column;
      break;
    }
  }
}
