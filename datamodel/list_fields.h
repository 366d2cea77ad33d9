// The variable list (type 16): one current-row field edited in place over a row storage, and the
// standard storage MEM_LIST_DATA_INTERFACE that keeps the rows as field objects made in advance.
#pragma once

#include <cstdint>

#include "datamodel/schema_factory.h"
#include "datamodel/schema_field_info.h"
#include "datamodel/schema_repeating_field.h"
#include "foundation/pool.h"

// Either positioned (the current-row field mirrors the storage's current row, or the storage has
// none) or holding a pending new row (CurrentIndex equals Count). Rows are stored by SaveRow and
// by the commit that starts every move and append when the current-row field is modified; the
// list itself is marked modified only when a row is stored, deleted or the rows are blanked.
class SCHEMA_LIST_FIELD : public SCHEMA_BASE_LIST_FIELD {
 public:
  // A storage factory is required; the list starts on its first stored row or on a pending row.
  SCHEMA_LIST_FIELD(const SCHEMA_LIST_FIELD_INFO* info, SCHEMA_FACTORY* factory,
                    LIST_DATA_INTERFACE_FACTORY* storageFactory, SCHEMA_FIELD* parent);
  ~SCHEMA_LIST_FIELD() override;

  // From an array, list or list-array: every row that is not blank, appended and saved.
  int16_t Assign(SCHEMA_FIELD* source) override;
  // As Assign, raw and without marking the list modified.
  int16_t CopyFrom(SCHEMA_FIELD* source) override;
  int16_t IsValued() override;
  int16_t IsBlank() override;
  int16_t SetBlank() override;
  void Reset() override;
  void SetBlankQuiet() override;
  int16_t IsModified() override { return (state_ & kModifiedMark) != 0 ? 1 : 0; }
  void SetModified(uint16_t flag) override;
  const SCHEMA_FIELD_INFO* GetFieldInfo() const override { return info_; }
  // An edit in the current row travels upward with flag 0: it does not mark the list.
  void ChildModified(SCHEMA_FIELD* child, uint16_t flag) override;

  int16_t First() override;
  int16_t Prev() override;
  int16_t Next() override;
  int16_t Last() override;
  int16_t Goto(int32_t index) override;
  int32_t Count() override;
  int32_t CurrentIndex() override;
  SCHEMA_FIELD* CurrentElement() override { return currentRow_; }

  int16_t AppendRow() override;
  int16_t DeleteRow() override;
  int16_t RevertRow() override;
  int16_t SaveRow() override;
  int16_t GetRowAt(int32_t index, SCHEMA_FIELD* target) override;

  // AppendRow with a new row reset instead of blanked with a report.
  int16_t AppendRowQuiet();

  const SCHEMA_FIELD_INFO* ElementInfo() const { return info_->element; }
  uint16_t MaxRows() const { return info_->maxRows; }
  LIST_DATA_INTERFACE* Storage() const { return storage_; }
  bool HasPendingRow() const { return newRow_ != 0; }

 private:
  int16_t Move(MOVE move, int32_t index);
  int16_t StartNewRow(bool notify);
  int16_t SaveCurrentRow(bool notify);
  int16_t IsRowModified() { return currentRow_->IsModified(); }
  int16_t CommitIfModified();
  int16_t LoadCurrentRow();
  bool IsFull();
  // The walk shared by Assign and CopyFrom.
  int16_t CopyRows(SCHEMA_FIELD* source, bool raw);

  const SCHEMA_LIST_FIELD_INFO* info_;
  SCHEMA_FIELD* currentRow_ = nullptr;
  uint16_t loading_ = 0;
  uint16_t newRow_ = 0;
  LIST_DATA_INTERFACE* storage_ = nullptr;
};

// Makes a MEM_LIST_DATA_INTERFACE for each list, in its own pool or, without one, in the list's.
// A list made inside a row of a storage's growth or spare pool keeps its storage there, beside
// the row, so that the row and everything in it go back to their pool together and in order.
// The schema factory may be given after construction: the schema factory is made after this
// factory and is handed this one.
class MEM_LIST_DATA_INTERFACE_FACTORY : public LIST_DATA_INTERFACE_FACTORY {
 public:
  MEM_LIST_DATA_INTERFACE_FACTORY(SCHEMA_FACTORY* schemaFactory, POOL* pool)
      : schemaFactory_(schemaFactory), pool_(pool) {}

  // Without a schema factory no row can be made: fatal.
  LIST_DATA_INTERFACE* Create(SCHEMA_LIST_FIELD* list) override;

  void SetSchemaFactory(SCHEMA_FACTORY* schemaFactory) { schemaFactory_ = schemaFactory; }

 private:
  friend class MEM_LIST_DATA_INTERFACE;

  SCHEMA_FACTORY* schemaFactory_;
  POOL* pool_;
  // Above 0 while a storage makes rows in a pool of their own.
  uint32_t rowPoolDepth_ = 0;
};

// The rows are fields of the list's element descriptor without a parent (an edit of a stored row
// notifies nobody), all made in advance: capacity of them in the storage's own pool, then 7 at a
// time, each growth in a heap pool of its own sized from the measured pool bytes of one row.
// Rows are never destroyed before the storage; Clear and DeleteCurrent change count and current.
// The row pointers start in the storage's pool; the first growth moves them to one heap block
// that doubles when it is full, so that growing never copies more than a share of the pointers.
// A storage that lies in a pool frees its heap block and heap pools when that pool gives it back
// without its destructor (a record dropped with its pool).
class MEM_LIST_DATA_INTERFACE : public CURSOR_LIST_DATA_INTERFACE, private POOL_HEAP_OWNER {
 public:
  // The maker, when given, is told while rows are made in pools of their own.
  MEM_LIST_DATA_INTERFACE(SCHEMA_LIST_FIELD* owner, SCHEMA_FACTORY* factory,
                          MEM_LIST_DATA_INTERFACE_FACTORY* maker = nullptr);
  // Rows from the last to the first (the stack order of their pools), then the growth pools,
  // the spare row and its pool, and the heap block of pointers.
  ~MEM_LIST_DATA_INTERFACE() override;

  int16_t GetRow(SCHEMA_FIELD* target) override;
  int16_t DeleteCurrent() override;
  int16_t PutRow(SCHEMA_FIELD* source) override;

  int32_t Capacity() const { return capacity_; }
  int32_t RowSize() const { return rowSize_; }
  // A stored row's field, for inspection; null outside the rows made.
  SCHEMA_FIELD* RowField(int32_t index) const {
    return index >= 0 && index < capacity_ ? rows_[index] : nullptr;
  }

  static constexpr int32_t kDefaultCapacity = 5;
  static constexpr int32_t kGrowthRows = 7;

 private:
  // Each growth pool begins with the link to the one made before it.
  struct GROWTH_LINK {
    POOL* pool;
    GROWTH_LINK* previous;
  };
  // Bytes of a growth pool beyond its rows: object headers and paddings.
  static constexpr int64_t kGrowthSlack = 64;

  void Grow(int32_t rows);
  // Room for at least this many row pointers.
  void ReserveSlots(int64_t needed);
  // A row made in the given pool, with the maker told that the pool is the row's own.
  SCHEMA_FIELD* MakeRowInOwnPool(POOL* pool);
  // The row that a converting edit is taken into first, made when first needed.
  SCHEMA_FIELD* Spare();
  // The growth and spare pools whole (the heap memory of their rows goes with them), and the
  // heap block of pointers; the rows in the storage's own pool are its pool's to give back.
  void ReleaseHeap() override;

  SCHEMA_LIST_FIELD* owner_;
  SCHEMA_FACTORY* factory_;
  MEM_LIST_DATA_INTERFACE_FACTORY* maker_;
  SCHEMA_FIELD** rows_ = nullptr;
  int32_t capacity_ = 0;
  int32_t rowSize_ = 0;
  GROWTH_LINK* lastGrowth_ = nullptr;
  // Pointers the heap block has room for; 0 while the pointers are still in the pool.
  int64_t heapSlots_ = 0;
  SCHEMA_FIELD* spare_ = nullptr;
  POOL* sparePool_ = nullptr;
};
