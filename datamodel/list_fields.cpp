// The list field's row protocol over its storage, and the memory row storage with its growth.
#include "datamodel/list_fields.h"

#include <cstdlib>
#include <cstring>

#include "build_variant.h"
#include "foundation/fatal_error.h"

SCHEMA_LIST_FIELD::SCHEMA_LIST_FIELD(const SCHEMA_LIST_FIELD_INFO* info, SCHEMA_FACTORY* factory,
                                     LIST_DATA_INTERFACE_FACTORY* storageFactory,
                                     SCHEMA_FIELD* parent)
    : SCHEMA_BASE_LIST_FIELD(parent), info_(info) {
  if (storageFactory == nullptr) FatalError("No row storage for list %s", info->Name());
  currentRow_ = factory->CreateFieldInPool(PoolOf(this), info->element, this);
  storage_ = storageFactory->Create(this);
  if (storage_->Count() > 0) {
    First();
  } else {
    AppendRow();
  }
}

SCHEMA_LIST_FIELD::~SCHEMA_LIST_FIELD() {
  delete storage_;
  delete currentRow_;
}

bool SCHEMA_LIST_FIELD::IsFull() {
  return info_->maxRows > 0 && storage_->Count() >= info_->maxRows;
}

int16_t SCHEMA_LIST_FIELD::StartNewRow(bool notify) {
  // Without raw copies there is no quiet start either.
  if constexpr (!build_variant::kListCopiesRowsRaw) notify = true;
  if (notify) {
    if (currentRow_->SetBlank() < 0) return -1;
    currentRow_->SetModified(0);
  } else {
    currentRow_->Reset();
  }
  newRow_ = 1;
  return 0;
}

int16_t SCHEMA_LIST_FIELD::SaveCurrentRow(bool notify) {
  if (newRow_ != 0 && IsFull()) return -1;
  int16_t result = newRow_ != 0 ? storage_->BeginAppend() : storage_->BeginEdit();
  if (result < 0) return result;
  result = storage_->PutRow(currentRow_);
  if (result < 0) {
    // A refused append must not stay armed: the storage would take a later delete for the
    // cancelling of that append and delete nothing.
    storage_->EndEdit();
    return result;
  }
  newRow_ = 0;
  currentRow_->SetModified(0);
  if (notify) SetModified(1);
  return 0;
}

int16_t SCHEMA_LIST_FIELD::CommitIfModified() {
  return IsRowModified() != 0 ? SaveCurrentRow(true) : 0;
}

int16_t SCHEMA_LIST_FIELD::LoadCurrentRow() {
  loading_ = 1;
  const int16_t result =
      storage_->Count() > 0 ? storage_->GetRow(currentRow_) : currentRow_->SetBlank();
  if (result >= 0) currentRow_->SetModified(0);
  newRow_ = storage_->Count() == 0 ? 1 : 0;
  loading_ = 0;
  return result;
}

int16_t SCHEMA_LIST_FIELD::Move(MOVE move, int32_t index) {
  if (move == MOVE::kGoto && newRow_ != 0 && index == storage_->Count()) return 0;
  if (CommitIfModified() < 0) return -1;
  if (MoveStorage(storage_, move, index) < 0) return -1;
  return LoadCurrentRow();
}

int16_t SCHEMA_LIST_FIELD::First() { return Move(MOVE::kFirst, 0); }
int16_t SCHEMA_LIST_FIELD::Prev() { return Move(MOVE::kPrev, 0); }
int16_t SCHEMA_LIST_FIELD::Next() { return Move(MOVE::kNext, 0); }
int16_t SCHEMA_LIST_FIELD::Last() { return Move(MOVE::kLast, 0); }
int16_t SCHEMA_LIST_FIELD::Goto(int32_t index) { return Move(MOVE::kGoto, index); }

int32_t SCHEMA_LIST_FIELD::Count() { return storage_->Count(); }

int32_t SCHEMA_LIST_FIELD::CurrentIndex() {
  return newRow_ != 0 ? storage_->Count() : storage_->CurrentIndex();
}

int16_t SCHEMA_LIST_FIELD::AppendRow() {
  if (CommitIfModified() < 0) return -1;
  if (IsFull()) return -1;
  return StartNewRow(true);
}

int16_t SCHEMA_LIST_FIELD::AppendRowQuiet() {
  if (CommitIfModified() < 0) return -1;
  if (IsFull()) return -1;
  return StartNewRow(false);
}

int16_t SCHEMA_LIST_FIELD::DeleteRow() {
  if (newRow_ != 0) {
    newRow_ = 0;
    currentRow_->SetModified(0);
    return storage_->Count() > 0 ? Last() : StartNewRow(true);
  }
  if (storage_->DeleteCurrent() < 0) return -1;
  const int16_t result = LoadCurrentRow();
  SetModified(1);
  if (result >= 0) currentRow_->SetModified(0);
  return result;
}

int16_t SCHEMA_LIST_FIELD::RevertRow() {
  return newRow_ != 0 ? StartNewRow(true) : LoadCurrentRow();
}

int16_t SCHEMA_LIST_FIELD::SaveRow() { return SaveCurrentRow(true); }

int16_t SCHEMA_LIST_FIELD::GetRowAt(int32_t index, SCHEMA_FIELD* target) {
  // Another row read into the current-row field would leave it marked with that row's values,
  // and the next move would store them over the current row.
  if (target == nullptr || target == currentRow_) return -1;
  loading_ = 1;
  // The storage's own position, not CurrentIndex: after appends it is often -1, which Goto
  // cannot go back to, and a storage left on the row just read would take the current-row
  // field's next commit over that row.
  const int32_t saved = storage_->CurrentIndex();
  int16_t result = storage_->Goto(index);
  if (result >= 0) result = storage_->GetRow(target);
  storage_->RestoreCurrent(saved);
  loading_ = 0;
  return result;
}

int16_t SCHEMA_LIST_FIELD::CopyRows(SCHEMA_FIELD* source, bool raw) {
  // Blanking the list first would leave nothing to copy.
  if (source == this) return 0;
  if (!IsRepeatingType(source->GetType())) return -1;
  SCHEMA_REPEATING_FIELD* from = static_cast<SCHEMA_REPEATING_FIELD*>(source);
  const int32_t remembered = from->CurrentIndex();
  if (raw) {
    SetBlankQuiet();
  } else {
    SetBlank();
  }
  int16_t result = 0;
  int32_t walked = 0;
  for (int16_t moved = from->First(); moved >= 0; moved = from->Next()) {
    ++walked;
    SCHEMA_FIELD* row = from->CurrentElement();
    if (row == nullptr || row->IsBlank() != 0) continue;
    const bool stored =
        raw ? AppendRowQuiet() >= 0 && currentRow_->CopyFrom(row) >= 0 && SaveCurrentRow(false) >= 0
            : AppendRow() >= 0 && currentRow_->Assign(row) >= 0 && SaveRow() >= 0;
    if (!stored) {
      result = -1;
      break;
    }
  }
  // A source whose walk stopped short (a move it refused) would leave rows out of the copy.
  if (walked < from->Count()) result = -1;
  if (remembered >= 0) {
    from->Goto(remembered);
  } else {
    from->Last();
  }
  return result;
}

int16_t SCHEMA_LIST_FIELD::Assign(SCHEMA_FIELD* source) { return CopyRows(source, false); }

int16_t SCHEMA_LIST_FIELD::CopyFrom(SCHEMA_FIELD* source) {
  if constexpr (build_variant::kListCopiesRowsRaw) {
    return CopyRows(source, true);
  } else {
    return Assign(source);
  }
}

int16_t SCHEMA_LIST_FIELD::IsValued() {
  return storage_->Count() > 0 ? 1 : currentRow_->IsValued();
}

int16_t SCHEMA_LIST_FIELD::IsBlank() { return storage_->Count() > 0 ? 0 : currentRow_->IsBlank(); }

int16_t SCHEMA_LIST_FIELD::SetBlank() {
  const bool hadRows = storage_->Count() > 0;
  if (hadRows && storage_->Clear() < 0) return -1;
  StartNewRow(true);
  if (hadRows) SetModified(1);
  return 0;
}

void SCHEMA_LIST_FIELD::Reset() {
  storage_->Clear();
  currentRow_->Reset();
  newRow_ = 1;
  state_ &= static_cast<uint8_t>(~kModifiedMark);
}

void SCHEMA_LIST_FIELD::SetBlankQuiet() {
  if (storage_->Count() > 0) storage_->Clear();
  currentRow_->SetBlankQuiet();
  // A mark left from an edit would have the next append store the blank row.
  currentRow_->SetModified(0);
  newRow_ = 1;
}

void SCHEMA_LIST_FIELD::SetModified(uint16_t flag) {
  if (flag != 0) {
    state_ |= kModifiedMark;
  } else {
    state_ &= static_cast<uint8_t>(~kModifiedMark);
    currentRow_->SetModified(0);
  }
  SCHEMA_FIELD::SetModified(flag);
}

void SCHEMA_LIST_FIELD::ChildModified(SCHEMA_FIELD* child, uint16_t /*flag*/) {
  if (loading_ != 0) return;
  if (parent_ != nullptr) parent_->ChildModified(child, 0);
}

LIST_DATA_INTERFACE* MEM_LIST_DATA_INTERFACE_FACTORY::Create(SCHEMA_LIST_FIELD* list) {
  if (schemaFactory_ == nullptr) {
    FatalError("No schema factory for list %s", list->GetFieldInfo()->Name());
  }
  // A storage made at the top of the shared pool for a row of a later growth would lie above
  // storages made after the rows it belongs with, and go back to the pool out of order.
  POOL* pool = pool_ != nullptr && rowPoolDepth_ == 0 ? pool_ : PoolOf(list);
  return new (pool) MEM_LIST_DATA_INTERFACE(list, schemaFactory_, this);
}

MEM_LIST_DATA_INTERFACE::MEM_LIST_DATA_INTERFACE(SCHEMA_LIST_FIELD* owner, SCHEMA_FACTORY* factory,
                                                 MEM_LIST_DATA_INTERFACE_FACTORY* maker)
    : owner_(owner), factory_(factory), maker_(maker) {
  capacity_ = owner->MaxRows() > 0 ? owner->MaxRows() : kDefaultCapacity;
  POOL* pool = PoolOf(this);
  rows_ = static_cast<SCHEMA_FIELD**>(pool->AllocObject(
      static_cast<uint32_t>(static_cast<uint64_t>(capacity_) * sizeof(SCHEMA_FIELD*))));
  const int32_t before = pool->Used();
  for (int32_t i = 0; i < capacity_; ++i) {
    rows_[i] = factory->CreateFieldInPool(pool, owner->ElementInfo(), nullptr);
  }
  // Each row begins with an object padded to pointer alignment, so a row placed anywhere takes
  // at most its measured share plus the largest padding.
  rowSize_ = (pool->Used() - before) / capacity_ + static_cast<int32_t>(sizeof(void*) - 1);
}

MEM_LIST_DATA_INTERFACE::~MEM_LIST_DATA_INTERFACE() {
  LeavePool();
  for (int32_t i = capacity_; i > 0; --i) delete rows_[i - 1];
  while (lastGrowth_ != nullptr) {
    GROWTH_LINK* link = lastGrowth_;
    lastGrowth_ = link->previous;
    delete link->pool;
  }
  delete spare_;
  delete sparePool_;
  if (heapSlots_ > 0) std::free(rows_);
}

void MEM_LIST_DATA_INTERFACE::ReleaseHeap() {
  while (lastGrowth_ != nullptr) {
    GROWTH_LINK* link = lastGrowth_;
    lastGrowth_ = link->previous;
    delete link->pool;
  }
  spare_ = nullptr;
  delete sparePool_;
  sparePool_ = nullptr;
  if (heapSlots_ > 0) std::free(rows_);
  rows_ = nullptr;
  heapSlots_ = 0;
  capacity_ = 0;
}

SCHEMA_FIELD* MEM_LIST_DATA_INTERFACE::MakeRowInOwnPool(POOL* pool) {
  if (maker_ != nullptr) ++maker_->rowPoolDepth_;
  SCHEMA_FIELD* row = factory_->CreateFieldInPool(pool, owner_->ElementInfo(), nullptr);
  if (maker_ != nullptr) --maker_->rowPoolDepth_;
  return row;
}

void MEM_LIST_DATA_INTERFACE::ReserveSlots(int64_t needed) {
  if (needed <= heapSlots_) return;
  int64_t slots = heapSlots_ > 0 ? heapSlots_ * 2 : int64_t{capacity_} * 2;
  if (slots < needed) slots = needed;
  if (slots > INT32_MAX) slots = INT32_MAX;
  void* block = std::realloc(heapSlots_ > 0 ? rows_ : nullptr,
                             static_cast<size_t>(slots) * sizeof(SCHEMA_FIELD*));
  if (block == nullptr) FatalError("Out of main memory");
  SCHEMA_FIELD** grown = static_cast<SCHEMA_FIELD**>(block);
  // The first block takes the pointers from the pool array, which stays with the storage.
  if (heapSlots_ == 0) {
    std::memcpy(grown, rows_, static_cast<size_t>(capacity_) * sizeof(SCHEMA_FIELD*));
  }
  rows_ = grown;
  heapSlots_ = slots;
  EnterPool();
}

void MEM_LIST_DATA_INTERFACE::Grow(int32_t rows) {
  const int64_t newCapacity = int64_t{capacity_} + rows;
  // Room for the rows and the objects' headers and paddings.
  const int64_t size =
      int64_t{rows} * rowSize_ + kGrowthSlack + static_cast<int64_t>(sizeof(GROWTH_LINK));
  if (size > INT32_MAX || newCapacity > INT32_MAX) {
    FatalError("Memory pool empty (%ld)", static_cast<long>(INT32_MAX));
  }
  ReserveSlots(newCapacity);
  POOL* pool = new POOL(static_cast<int32_t>(size));
  GROWTH_LINK* link = static_cast<GROWTH_LINK*>(pool->AllocObject(sizeof(GROWTH_LINK)));
  link->pool = pool;
  link->previous = lastGrowth_;
  lastGrowth_ = link;
  for (int32_t i = capacity_; i < newCapacity; ++i) rows_[i] = MakeRowInOwnPool(pool);
  capacity_ = static_cast<int32_t>(newCapacity);
}

SCHEMA_FIELD* MEM_LIST_DATA_INTERFACE::Spare() {
  if (spare_ == nullptr) {
    // Its own pool: a row made later at the top of the storage's pool would break the stack
    // order of that pool.
    const int64_t size = int64_t{rowSize_} + kGrowthSlack;
    if (size > INT32_MAX) FatalError("Memory pool empty (%ld)", static_cast<long>(INT32_MAX));
    sparePool_ = new POOL(static_cast<int32_t>(size));
    EnterPool();
    spare_ = MakeRowInOwnPool(sparePool_);
  }
  return spare_;
}

int16_t MEM_LIST_DATA_INTERFACE::GetRow(SCHEMA_FIELD* target) {
  if (current_ < 0 || current_ >= count_) return -1;
  return LoadRowWhole(target != nullptr ? target : owner_->CurrentElement(), rows_[current_]);
}

int16_t MEM_LIST_DATA_INTERFACE::DeleteCurrent() {
  if (append_ != 0) {
    append_ = 0;
    return 0;
  }
  if (current_ < 0 || current_ >= count_) return -1;
  --count_;
  for (int32_t i = current_; i < count_; ++i) MoveRowWhole(rows_[i], rows_[i + 1], true);
  if (current_ >= count_) current_ = count_ - 1;
  return 0;
}

int16_t MEM_LIST_DATA_INTERFACE::PutRow(SCHEMA_FIELD* source) {
  SCHEMA_FIELD* from = source != nullptr ? source : owner_->CurrentElement();
  int32_t target = current_;
  if (append_ != 0) {
    if (count_ == capacity_) {
      if (owner_->MaxRows() > 0) return -1;
      Grow(kGrowthRows);
    }
    target = count_;
  } else if (target < 0 || target >= count_) {
    return -1;
  }
  int16_t result;
  if constexpr (build_variant::kListCopiesRowsRaw) {
    result = rows_[target]->CopyFrom(from);
  } else if (append_ != 0) {
    // The row beyond the count holds nothing yet: a refused copy leaves no stored row mixed.
    result = rows_[target]->Assign(from);
  } else {
    // The converting copy stops at its first refused child; a stored row takes the edit only
    // once the whole of it was accepted.
    SCHEMA_FIELD* spare = Spare();
    result = spare->Assign(from);
    if (result >= 0) MoveRowWhole(rows_[target], spare, true);
  }
  if (result < 0) return result;
  if (append_ != 0) {
    // The row just stored is the one the current-row field shows: an edit of it must have a row
    // to go to.
    append_ = 0;
    current_ = count_++;
  }
  return 0;
}
