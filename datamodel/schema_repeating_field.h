// The repeating fields' common interfaces: the cursor of arrays, lists and list-arrays, the row
// protocol of lists and list-arrays, and the row storage behind a list with its shared cursor.
#pragma once

#include <cstdint>

#include "datamodel/schema_field.h"
#include "foundation/pool.h"

class SCHEMA_LIST_FIELD;

// Navigation results are 16-bit statuses (0 moved, -1 refused and nothing moved); indexes and
// counts are 32-bit, -1 standing for "no current element".
class SCHEMA_REPEATING_FIELD : public SCHEMA_DATALESS_FIELD {
 public:
  explicit SCHEMA_REPEATING_FIELD(SCHEMA_FIELD* parent) : SCHEMA_DATALESS_FIELD(parent) {}

  virtual int16_t First() = 0;
  virtual int16_t Prev() = 0;
  virtual int16_t Next() = 0;
  virtual int16_t Last() = 0;
  virtual int16_t Goto(int32_t index) = 0;
  virtual int32_t Count() = 0;
  virtual int32_t CurrentIndex() = 0;
  // Null only for a fixed array without elements.
  virtual SCHEMA_FIELD* CurrentElement() = 0;
};

class LIST_DATA_INTERFACE;

// One current-row field is read and edited in place; a changed current row is stored before
// every move.
class SCHEMA_BASE_LIST_FIELD : public SCHEMA_REPEATING_FIELD {
 public:
  using SCHEMA_REPEATING_FIELD::SCHEMA_REPEATING_FIELD;

  virtual int16_t AppendRow() = 0;
  virtual int16_t DeleteRow() = 0;
  virtual int16_t RevertRow() = 0;
  virtual int16_t SaveRow() = 0;
  // Copies stored row index into the target without moving; -1 for no target or the current-row
  // field, which would keep the row read marked for storing over the current row.
  virtual int16_t GetRowAt(int32_t index, SCHEMA_FIELD* target) = 0;

 protected:
  enum class MOVE { kFirst, kPrev, kNext, kLast, kGoto };
  // The storage's own move; the list and the list-array commit and load the row around it.
  static int16_t MoveStorage(LIST_DATA_INTERFACE* storage, MOVE move, int32_t index);
};

// The stored rows of a list. Results: 0 success, -1 failure; IsEof and IsBof answer 0 or 1.
class LIST_DATA_INTERFACE : public NEW_VIA_POOL {
 public:
  LIST_DATA_INTERFACE() = default;
  virtual ~LIST_DATA_INTERFACE() = default;
  LIST_DATA_INTERFACE(const LIST_DATA_INTERFACE&) = delete;
  LIST_DATA_INTERFACE& operator=(const LIST_DATA_INTERFACE&) = delete;

  virtual int32_t Count() = 0;
  virtual int16_t IsEof() = 0;
  virtual int16_t IsBof() = 0;
  virtual int16_t First() = 0;
  virtual int16_t Prev() = 0;
  virtual int16_t Next() = 0;
  virtual int16_t Last() = 0;
  virtual int16_t Goto(int32_t index) = 0;
  virtual int32_t CurrentIndex() = 0;
  // The target (null: the owner's current-row field) takes the current row.
  virtual int16_t GetRow(SCHEMA_FIELD* target) = 0;
  virtual int16_t BeginAppend() = 0;
  virtual int16_t DeleteCurrent() = 0;
  virtual int16_t Clear() = 0;
  virtual int16_t BeginEdit() = 0;
  // Appends, or overwrites the current row, from the source (null: the owner's current-row
  // field). An appended row becomes the current row, so that the current-row field, which still
  // shows it, is stored over it by the next commit.
  virtual int16_t PutRow(SCHEMA_FIELD* source) = 0;
  virtual int16_t EndEdit() = 0;
  // Puts the current row back where a caller found it, -1 included, without the checks of Goto:
  // a read of another row must leave the storage exactly as it was. An index outside the rows
  // leaves no current row.
  virtual void RestoreCurrent(int32_t index) = 0;
};

// The count, current row and append flag that the row storages keep, with the moves and the
// bookkeeping of the contract. A storage whose count can go stale brings it up to date in
// RefreshCount, which every use of the count calls first.
class CURSOR_LIST_DATA_INTERFACE : public LIST_DATA_INTERFACE {
 public:
  int32_t Count() override;
  int16_t IsEof() override;
  int16_t IsBof() override { return current_ < 1 ? 1 : 0; }
  int16_t First() override;
  int16_t Prev() override;
  int16_t Next() override;
  int16_t Last() override;
  int16_t Goto(int32_t index) override;
  int32_t CurrentIndex() override { return current_; }
  int16_t BeginAppend() override;
  int16_t Clear() override;
  int16_t BeginEdit() override;
  int16_t EndEdit() override;
  void RestoreCurrent(int32_t index) override;

 protected:
  virtual void RefreshCount() {}

  int32_t count_ = 0;
  int32_t current_ = -1;
  uint16_t append_ = 0;
};

class LIST_DATA_INTERFACE_FACTORY : public NEW_VIA_POOL {
 public:
  LIST_DATA_INTERFACE_FACTORY() = default;
  virtual ~LIST_DATA_INTERFACE_FACTORY() = default;
  LIST_DATA_INTERFACE_FACTORY(const LIST_DATA_INTERFACE_FACTORY&) = delete;
  LIST_DATA_INTERFACE_FACTORY& operator=(const LIST_DATA_INTERFACE_FACTORY&) = delete;

  // Called by the list's constructor, before the list holds a storage.
  virtual LIST_DATA_INTERFACE* Create(SCHEMA_LIST_FIELD* list) = 0;
};

// Loads a stored row into a field with the converting copy. A copy that fails part-way leaves
// no mixture of two rows: a field of the row's own descriptor takes the row raw instead, any
// other field is reset and -1 answered.
int16_t LoadRowWhole(SCHEMA_FIELD* target, SCHEMA_FIELD* row);
// Moves a row one place during a delete with the storage's copy (Assign or CopyFrom); when that
// copy fails the other one redoes it from a reset row, so that the row still moves whole.
void MoveRowWhole(SCHEMA_FIELD* target, SCHEMA_FIELD* source, bool byAssign);
