// The fixed array (type 15) and the list-array (type 17), whose element fields are all made with
// the record, and the row storage that runs the list protocol directly on such an element array.
#pragma once

#include <cstdint>

#include "datamodel/schema_factory.h"
#include "datamodel/schema_field_info.h"
#include "datamodel/schema_repeating_field.h"

// An indexed group of element fields with a cursor. Without elements there is no current
// element: First, Last and Goto answer -1, CurrentIndex -1 and CurrentElement null.
class SCHEMA_ARRAY_FIELD : public SCHEMA_REPEATING_FIELD {
 public:
  SCHEMA_ARRAY_FIELD(const SCHEMA_ARRAY_FIELD_INFO* info, SCHEMA_FACTORY* factory,
                     SCHEMA_FIELD* parent);
  // The elements from the last to the first.
  ~SCHEMA_ARRAY_FIELD() override;

  // From an array, list or list-array, element by element in walk order.
  int16_t Assign(SCHEMA_FIELD* source) override;
  // Element by element from an array with at least as many elements; -1 for any other source.
  int16_t CopyFrom(SCHEMA_FIELD* source) override;
  int16_t IsValued() override;
  int16_t IsBlank() override;
  int16_t SetBlank() override;
  void Reset() override;
  void SetBlankQuiet() override;
  int16_t IsModified() override { return (state_ & kModifiedMark) != 0 ? 1 : 0; }
  void SetModified(uint16_t flag) override;
  const SCHEMA_FIELD_INFO* GetFieldInfo() const override { return info_; }
  void ChildModified(SCHEMA_FIELD* child, uint16_t flag) override;

  int16_t First() override;
  int16_t Prev() override;
  int16_t Next() override;
  int16_t Last() override;
  int16_t Goto(int32_t index) override;
  int32_t Count() override { return info_->elementCount; }
  int32_t CurrentIndex() override { return info_->elementCount > 0 ? cursor_ : -1; }
  SCHEMA_FIELD* CurrentElement() override {
    return info_->elementCount > 0 ? elements_[cursor_] : nullptr;
  }

  uint16_t ElementCount() const { return info_->elementCount; }
  SCHEMA_FIELD* Element(uint32_t index) const {
    return index < info_->elementCount ? elements_[index] : nullptr;
  }

 private:
  const SCHEMA_ARRAY_FIELD_INFO* info_;
  SCHEMA_FIELD** elements_ = nullptr;
  uint16_t cursor_ = 0;
};

// Busy states of a list-array: 1 to 3 refuse navigation, ignore change notices from below and
// keep the list-array's own upward notice back; 4 to 6 mark the reports of rows in progress.
inline constexpr int16_t kListArrayIdle = 0;
inline constexpr int16_t kListArrayLoadingRow = 1;
inline constexpr int16_t kListArrayStoringRow = 2;
inline constexpr int16_t kListArrayChangingRows = 3;
inline constexpr int16_t kListArrayReportingLoadedRow = 4;
inline constexpr int16_t kListArrayReportingStoredRow = 5;
inline constexpr int16_t kListArrayReportingRows = 6;

class ARRAY_LIST_DATA_INTERFACE;

// A list whose rows live in a fixed set of element fields, row i in element i. Its row count is
// recomputed from the last non-blank element after elements were changed directly.
class SCHEMA_LIST_ARRAY_FIELD : public SCHEMA_BASE_LIST_FIELD {
 public:
  SCHEMA_LIST_ARRAY_FIELD(const SCHEMA_LIST_ARRAY_FIELD_INFO* info, SCHEMA_FACTORY* factory,
                          SCHEMA_FIELD* parent);
  ~SCHEMA_LIST_ARRAY_FIELD() override;

  int16_t Assign(SCHEMA_FIELD* source) override;
  // Element by element from a list-array with at least as many elements; -1 for any other.
  int16_t CopyFrom(SCHEMA_FIELD* source) override;
  int16_t IsValued() override;
  int16_t IsBlank() override;
  int16_t SetBlank() override;
  void Reset() override;
  void SetBlankQuiet() override;
  int16_t IsModified() override { return (state_ & kModifiedMark) != 0 ? 1 : 0; }
  void SetModified(uint16_t flag) override;
  const SCHEMA_FIELD_INFO* GetFieldInfo() const override { return info_; }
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

  int16_t BusyState() const { return busy_; }
  uint16_t ElementCount() const { return info_->elementCount; }
  SCHEMA_FIELD* Element(uint32_t index) const {
    return index < info_->elementCount ? elements_[index] : nullptr;
  }
  ARRAY_LIST_DATA_INTERFACE* Storage() const { return storage_; }
  bool HasPendingRow() const { return newRow_ != 0; }

 private:
  int16_t Move(MOVE move, int32_t index);
  bool RefusesNavigation(MOVE move) const;
  bool IgnoresNotices() const;
  int16_t StartNewRow();
  int16_t SaveCurrentRow();
  int16_t IsCurrentRowModified();
  int16_t CommitIfModified();
  int16_t LoadCurrentRow();
  // Reports every field of the subtree to the parent, children before their parent.
  void ReportSubtree(SCHEMA_FIELD* field, uint16_t flag);
  void ReportRows(int32_t from, int32_t to, uint16_t flag);
  bool IsInCurrentRow(SCHEMA_FIELD* field) const;

  const SCHEMA_LIST_ARRAY_FIELD_INFO* info_;
  int16_t busy_ = kListArrayIdle;
  SCHEMA_FIELD* currentRow_ = nullptr;
  SCHEMA_FIELD** elements_ = nullptr;
  uint16_t newRow_ = 0;
  ARRAY_LIST_DATA_INTERFACE* storage_ = nullptr;
};

// The row storage over a caller's array of element fields (not owned). Rows are copied into the
// elements with CopyFrom.
class BASE_ARRAY_LIST_DATA_INTERFACE : public CURSOR_LIST_DATA_INTERFACE {
 public:
  BASE_ARRAY_LIST_DATA_INTERFACE(SCHEMA_BASE_LIST_FIELD* owner, SCHEMA_FIELD** elements,
                                 uint32_t capacity)
      : owner_(owner), elements_(elements), capacity_(capacity) {}

  int16_t GetRow(SCHEMA_FIELD* target) override;
  int16_t DeleteCurrent() override;
  int16_t PutRow(SCHEMA_FIELD* source) override;

 protected:
  SCHEMA_BASE_LIST_FIELD* owner_;
  SCHEMA_FIELD** elements_;
  uint32_t capacity_;
};

class ARRAY_LIST_DATA_INTERFACE : public BASE_ARRAY_LIST_DATA_INTERFACE {
 public:
  using BASE_ARRAY_LIST_DATA_INTERFACE::BASE_ARRAY_LIST_DATA_INTERFACE;

  // Also blanks the old last row's element, so that the elements beyond the rows stay blank.
  int16_t DeleteCurrent() override;
  // Blanks the stored rows' elements (every element when the count is stale) quietly.
  int16_t Clear() override;

  void ResetCount(uint16_t valid);
  void SetCount(int32_t count);
  // The highest index of a non-blank element, or -1.
  int32_t LastNonblankRow();
  void Recount();
  // After a stored element changed from outside the row protocol.
  void MarkCountStale() { countValid_ = 0; }
  bool IsCountValid() const { return countValid_ != 0; }

 protected:
  void RefreshCount() override {
    if (countValid_ == 0) Recount();
  }

 private:
  uint16_t countValid_ = 1;
};
