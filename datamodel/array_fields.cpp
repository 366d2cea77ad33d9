// Fixed arrays, list-arrays with their busy states and row reports, and the row storage that
// works directly on an element array.
#include "datamodel/array_fields.h"

#include "build_variant.h"
#include "datamodel/container_fields.h"
#include "foundation/message_handler.h"

namespace {

// Implements two repeating fields over element fields made up front, and the storage that treats
// such elements as list rows. The fixed array moves a cursor over its elements, while the
// list-array edits a separate current-row field and copies it to or from an element. A move
// commits a changed current row, moves the storage and then loads the new row. The row count, the
// storage position, the pending-row flag and the busy state must agree: the busy state filters
// notices raised by the list-array's own copying, and other element changes make the count stale
// until it is recounted.
constexpr const char* kNavigationBusyText = "ListArray Nav failed - busy\n";
constexpr const char* kLoadFailedText = "Error: ListArray LoadData failed (on LoadRow or Clear)\n";
constexpr const char* kRecountText = "LastNonblankRow\n";

// Without a process-wide handler the text has nowhere to go: a handler made for it would
// discard it.
void WriteListArrayError(const char* text) {
  // The text goes in as an argument to "%s", so a percent sign in it would not be read as a
  // format.
  if (DefaultMessageHandler != nullptr) DefaultMessageHandler->Error("%s", text);
}

// The elements get the owner as parent and come from its pool. A count of 0 gives null, which the
// other code tolerates because its loops and index checks stop at the count.
SCHEMA_FIELD** MakeElements(SCHEMA_FIELD* owner, SCHEMA_FACTORY* factory,
                            const SCHEMA_FIELD_INFO* element, uint16_t count) {
  if (count == 0) return nullptr;
  POOL* pool = PoolOf(owner);
  // Taken as an object so that the pointers are aligned; it goes with the owner.
  SCHEMA_FIELD** elements =
      static_cast<SCHEMA_FIELD**>(pool->AllocObject(uint32_t{count} * sizeof(SCHEMA_FIELD*)));
  // Every slot is null before the first element is created, so the table holds no indeterminate
  // pointer while the factory runs.
  for (uint16_t i = 0; i < count; ++i) elements[i] = nullptr;
  for (uint16_t i = 0; i < count; ++i)
    elements[i] = factory->CreateFieldInPool(pool, element, owner);
  return elements;
}

// Counts from count down to 1 and uses i - 1, because an unsigned index tested with >= 0 would not
// end the loop.
void DeleteElements(SCHEMA_FIELD** elements, uint16_t count) {
  for (uint16_t i = count; i > 0; --i) delete elements[i - 1];
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// SCHEMA_ARRAY_FIELD

SCHEMA_ARRAY_FIELD::SCHEMA_ARRAY_FIELD(const SCHEMA_ARRAY_FIELD_INFO* info, SCHEMA_FACTORY* factory,
                                       SCHEMA_FIELD* parent)
    : SCHEMA_REPEATING_FIELD(parent), info_(info) {
  elements_ = MakeElements(this, factory, info->element, info->elementCount);
}

SCHEMA_ARRAY_FIELD::~SCHEMA_ARRAY_FIELD() { DeleteElements(elements_, info_->elementCount); }

// Blanks this array, then walks the source and fills elements from 0 upward. When blanks are
// skipped, a source of A, blank, C gives A, C here; when they are kept, C stays at index 2.
// Elements copied before a failure remain.
int16_t SCHEMA_ARRAY_FIELD::Assign(SCHEMA_FIELD* source) {
  // Blanking the array first would leave nothing to copy.
  if (source == this) return 0;
  if (!IsRepeatingType(source->GetType())) return -1;
  SCHEMA_REPEATING_FIELD* from = static_cast<SCHEMA_REPEATING_FIELD*>(source);
  // The walk moves the source's own cursor, so its position is noted here and sought again after
  // the loop.
  const int32_t remembered = from->CurrentIndex();
  SetBlank();
  // Blank elements are kept when the build supports positions and this array's info asks for them.
  const bool skipBlank = !build_variant::kArrayAssignKeepsPositions || info_->keepPositions == 0;
  int16_t result = 0;
  uint32_t next = 0;
  int32_t walked = 0;
  for (int16_t moved = from->First(); moved >= 0; moved = from->Next()) {
    ++walked;
    SCHEMA_FIELD* element = from->CurrentElement();
    if (element == nullptr || (skipBlank && element->IsBlank() != 0)) continue;
    // One element too many is a failure, not a silent cut: four values for three elements fill all
    // three and return -1.
    if (next >= info_->elementCount || elements_[next]->Assign(element) < 0) {
      result = -1;
      break;
    }
    ++next;
  }
  // A source whose walk stopped short (a move it refused) would leave elements out of the copy.
  if (walked < from->Count()) result = -1;
  if (remembered >= 0) {
    from->Goto(remembered);
  } else {
    from->Last();
  }
  return result;
}

// Unlike Assign, this pairs equal indexes, blanks included, and does not move the source's cursor.
// Extra source elements are ignored, and a failed element does not stop the remaining ones from
// being copied.
int16_t SCHEMA_ARRAY_FIELD::CopyFrom(SCHEMA_FIELD* source) {
  // Elements pair by position, so a smaller or other source would be read past its end.
  if (source->GetType() != kTypeArray) return -1;
  const SCHEMA_ARRAY_FIELD* other = static_cast<const SCHEMA_ARRAY_FIELD*>(source);
  if (other->ElementCount() < ElementCount()) return -1;
  int16_t result = 0;
  for (uint16_t i = 0; i < ElementCount(); ++i) {
    if (elements_[i]->CopyFrom(other->elements_[i]) < 0) result = -1;
  }
  return result;
}

// One valued element is enough here, while IsBlank needs all of them blank. An array without
// elements is therefore not valued and is blank.
int16_t SCHEMA_ARRAY_FIELD::IsValued() {
  for (uint16_t i = 0; i < ElementCount(); ++i) {
    if (elements_[i]->IsValued() != 0) return 1;
  }
  return 0;
}

int16_t SCHEMA_ARRAY_FIELD::IsBlank() {
  for (uint16_t i = 0; i < ElementCount(); ++i) {
    if (elements_[i]->IsBlank() == 0) return 0;
  }
  return 1;
}

// Carries on after a refusal, so -1 means that at least one element failed, not that the rest were
// left alone.
int16_t SCHEMA_ARRAY_FIELD::SetBlank() {
  int16_t result = 0;
  for (uint16_t i = 0; i < ElementCount(); ++i) {
    if (elements_[i]->SetBlank() < 0) result = -1;
  }
  return result;
}

// Clears the array's whole state byte as well as the elements; the cursor stays where it was.
void SCHEMA_ARRAY_FIELD::Reset() {
  for (uint16_t i = 0; i < ElementCount(); ++i) elements_[i]->Reset();
  state_ = 0;
}

void SCHEMA_ARRAY_FIELD::SetBlankQuiet() {
  for (uint16_t i = 0; i < ElementCount(); ++i) {
    if (elements_[i]->IsBlank() == 0) elements_[i]->SetBlankQuiet();
  }
}

// Setting the mark touches the array's own state, while clearing it also clears every element, so
// no element stays marked under an unmodified array.
void SCHEMA_ARRAY_FIELD::SetModified(uint16_t flag) {
  if (flag != 0) {
    state_ |= kModifiedMark;
  } else {
    state_ &= static_cast<uint8_t>(~kModifiedMark);
    for (uint16_t i = 0; i < ElementCount(); ++i) elements_[i]->SetModified(0);
  }
  SCHEMA_FIELD::SetModified(flag);
}

void SCHEMA_ARRAY_FIELD::ChildModified(SCHEMA_FIELD* child, uint16_t flag) {
  // A notice with flag 0 does not clear the mark, since other elements may still be modified.
  if (flag != 0) state_ |= kModifiedMark;
  SCHEMA_FIELD::ChildModified(child, flag);
}

int16_t SCHEMA_ARRAY_FIELD::First() {
  if (ElementCount() == 0) return -1;
  cursor_ = 0;
  return 0;
}

int16_t SCHEMA_ARRAY_FIELD::Prev() {
  if (cursor_ == 0) return -1;
  --cursor_;
  return 0;
}

int16_t SCHEMA_ARRAY_FIELD::Next() {
  // Compares the position after the move: with 3 elements and the cursor on 2, 3 >= 3 refuses and
  // the cursor stays. An array without elements is refused too, as 1 >= 0.
  if (uint32_t{cursor_} + 1 >= ElementCount()) return -1;
  ++cursor_;
  return 0;
}

int16_t SCHEMA_ARRAY_FIELD::Last() {
  if (ElementCount() == 0) return -1;
  cursor_ = static_cast<uint16_t>(ElementCount() - 1);
  return 0;
}

int16_t SCHEMA_ARRAY_FIELD::Goto(int32_t index) {
  if (index < 0 || index >= ElementCount()) return -1;
  cursor_ = static_cast<uint16_t>(index);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// SCHEMA_LIST_ARRAY_FIELD

SCHEMA_LIST_ARRAY_FIELD::SCHEMA_LIST_ARRAY_FIELD(const SCHEMA_LIST_ARRAY_FIELD_INFO* info,
                                                 SCHEMA_FACTORY* factory, SCHEMA_FIELD* parent)
    : SCHEMA_BASE_LIST_FIELD(parent), info_(info) {
  // New fields blank themselves, and a list among them reports its first row upward, before
  // the current-row field and the storage are known here: none of that is a change.
  busy_ = kListArrayChangingRows;
  POOL* pool = PoolOf(this);
  // Made from the same element info as the stored rows, so whole rows can be copied between this
  // field and any element.
  currentRow_ = factory->CreateFieldInPool(pool, info->element, this);
  elements_ = MakeElements(this, factory, info->element, info->elementCount);
  storage_ = new (pool) ARRAY_LIST_DATA_INTERFACE(this, elements_, info->elementCount);
  busy_ = kListArrayIdle;
}

// Takes things down in the reverse order of creation; the storage holds a plain pointer to the
// element table, so it goes before the elements.
SCHEMA_LIST_ARRAY_FIELD::~SCHEMA_LIST_ARRAY_FIELD() {
  delete storage_;
  DeleteElements(elements_, info_->elementCount);
  delete currentRow_;
}

bool SCHEMA_LIST_ARRAY_FIELD::IgnoresNotices() const {
  return busy_ >= kListArrayLoadingRow && busy_ <= kListArrayChangingRows;
}

// With row reports, all moves are refused and logged in busy states 1 to 3. Without them, a load
// refuses the relative moves, First and Last, but still lets Goto through.
bool SCHEMA_LIST_ARRAY_FIELD::RefusesNavigation(MOVE move) const {
  if constexpr (build_variant::kListArrayReportsRows) {
    if (!IgnoresNotices()) return false;
    WriteListArrayError(kNavigationBusyText);
    return true;
  } else {
    return busy_ == kListArrayLoadingRow && move != MOVE::kGoto;
  }
}

// Climbs the parents from the field up to this list-array, so a change deep inside the current row
// is told apart from one in a stored element.
bool SCHEMA_LIST_ARRAY_FIELD::IsInCurrentRow(SCHEMA_FIELD* field) const {
  for (SCHEMA_FIELD* f = field; f != nullptr && f != this; f = f->GetParent()) {
    if (f == currentRow_) return true;
  }
  return false;
}

// Prepares a blank pending row in the current-row field. The storage is not touched: the row has
// no element and is not counted until it is saved.
int16_t SCHEMA_LIST_ARRAY_FIELD::StartNewRow() {
  if (currentRow_->SetBlank() < 0) return -1;
  currentRow_->SetModified(0);
  newRow_ = 1;
  return 0;
}

int16_t SCHEMA_LIST_ARRAY_FIELD::IsCurrentRowModified() {
  // Demands the idle state, so that values being loaded or stored are not taken for a user's edit,
  // and a row position to store to.
  return busy_ == kListArrayIdle && currentRow_->IsModified() != 0 && CurrentIndex() >= 0 ? 1 : 0;
}

int16_t SCHEMA_LIST_ARRAY_FIELD::CommitIfModified() {
  return IsCurrentRowModified() != 0 ? SaveCurrentRow() : 0;
}

// Stores the current-row field as a new row when one is pending, otherwise over the storage's
// current row. It does not ask whether the field was modified; CommitIfModified does that.
int16_t SCHEMA_LIST_ARRAY_FIELD::SaveCurrentRow() {
  if (newRow_ != 0 && storage_->Count() >= ElementCount()) return -1;
  int16_t result = newRow_ != 0 ? storage_->BeginAppend() : storage_->BeginEdit();
  if (result < 0) return result;
  busy_ = kListArrayStoringRow;
  // Must be read before PutRow. With 2 rows and a pending one the target is 2, but after PutRow
  // the count is 3 and CurrentIndex would answer 3 while newRow_ is still set.
  const int32_t target = CurrentIndex();
  result = storage_->PutRow(currentRow_);
  if constexpr (build_variant::kListArrayReportsRows) {
    if (result >= 0 && target >= 0 && Element(static_cast<uint32_t>(target)) != nullptr) {
      // A state of its own, so that a notice arriving during the report does not make the count
      // stale; PutRow has just kept it right.
      busy_ = kListArrayReportingStoredRow;
      ReportSubtree(elements_[target], 1);
    }
  }
  busy_ = kListArrayIdle;
  if (result < 0) {
    // A refused append must not stay armed for a later delete.
    storage_->EndEdit();
    return result;
  }
  newRow_ = 0;
  currentRow_->SetModified(0);
  // Comes after the return to idle, because SetModified keeps its upward notice back in busy
  // states 1 to 3.
  SetModified(1);
  return 0;
}

// Fills the current-row field from the storage's current row. With no stored rows it blanks the
// field and makes it a pending row, so CurrentIndex then answers 0, equal to the count.
int16_t SCHEMA_LIST_ARRAY_FIELD::LoadCurrentRow() {
  busy_ = kListArrayLoadingRow;
  const int16_t result =
      storage_->Count() > 0 ? storage_->GetRow(currentRow_) : currentRow_->SetBlank();
  newRow_ = storage_->Count() == 0 ? 1 : 0;
  if constexpr (build_variant::kListArrayReportsRows) {
    busy_ = kListArrayReportingLoadedRow;
    ReportSubtree(currentRow_, 0);
  }
  busy_ = kListArrayIdle;
  if (result >= 0) {
    // Cleared after a successful load, as the copied values are not edits; a mark left behind
    // would make the next move store the row again.
    currentRow_->SetModified(0);
  } else if constexpr (build_variant::kListArrayReportsRows) {
    WriteListArrayError(kLoadFailedText);
  }
  return result;
}

// Recurses depth first through containers, arrays and nested list-arrays. For a nested list-array
// it visits the stored elements, not that list's current-row field.
void SCHEMA_LIST_ARRAY_FIELD::ReportSubtree(SCHEMA_FIELD* field, uint16_t flag) {
  const uint16_t type = field->GetType();
  if (IsContainerType(type)) {
    SCHEMA_FIELD_CONTAINER* container = static_cast<SCHEMA_FIELD_CONTAINER*>(field);
    for (uint16_t i = 0; i < container->ChildCount(); ++i) ReportSubtree(container->Child(i), flag);
  } else if (type == kTypeArray) {
    SCHEMA_ARRAY_FIELD* array = static_cast<SCHEMA_ARRAY_FIELD*>(field);
    for (uint16_t i = 0; i < array->ElementCount(); ++i) ReportSubtree(array->Element(i), flag);
  } else if (type == kTypeListArray) {
    SCHEMA_LIST_ARRAY_FIELD* listArray = static_cast<SCHEMA_LIST_ARRAY_FIELD*>(field);
    for (uint16_t i = 0; i < listArray->ElementCount(); ++i) {
      ReportSubtree(listArray->Element(i), flag);
    }
  }
  // Past this list-array's own ChildModified: the reports are not changes from outside.
  SCHEMA_FIELD::ChildModified(field, flag);
}

// Reports the rows from `from` up to but not including `to`, clamped to the elements: -1 to 2
// reports rows 0 and 1.
void SCHEMA_LIST_ARRAY_FIELD::ReportRows(int32_t from, int32_t to, uint16_t flag) {
  const int32_t stop = to < ElementCount() ? to : ElementCount();
  for (int32_t i = from < 0 ? 0 : from; i < stop; ++i) ReportSubtree(elements_[i], flag);
}

// Sorts notices three ways: dropped during the list's own copying, passed up with flag 0 for the
// current row, and passed up unchanged for stored elements. An edit in the current row thus does
// not mark the list-array modified until the row is saved.
void SCHEMA_LIST_ARRAY_FIELD::ChildModified(SCHEMA_FIELD* child, uint16_t flag) {
  if (IgnoresNotices()) return;
  if (child == this || IsInCurrentRow(child)) {
    SCHEMA_FIELD::ChildModified(child, 0);
    return;
  }
  // A stored element changed outside the row protocol: the rows are counted again.
  if (flag != 0) state_ |= kModifiedMark;
  if (busy_ != kListArrayReportingStoredRow) storage_->MarkCountStale();
  SCHEMA_FIELD::ChildModified(child, flag);
}

// The one path for all five moves. The order matters: the changed row is committed while the
// storage still stands on it, and the load comes last because it overwrites the current-row field.
int16_t SCHEMA_LIST_ARRAY_FIELD::Move(MOVE move, int32_t index) {
  if (RefusesNavigation(move)) return -1;
  // The pending row's index equals the count, and it is already in the current-row field.
  // Returning here keeps its unsaved values and does not store it.
  if (move == MOVE::kGoto && newRow_ != 0 && index == storage_->Count()) return 0;
  // A row that cannot be stored stops the move, so its edits stay in the current-row field instead
  // of being overwritten by the load.
  if (CommitIfModified() < 0) return -1;
  if (MoveStorage(storage_, move, index) < 0) return -1;
  return LoadCurrentRow();
}

int16_t SCHEMA_LIST_ARRAY_FIELD::First() { return Move(MOVE::kFirst, 0); }
int16_t SCHEMA_LIST_ARRAY_FIELD::Prev() { return Move(MOVE::kPrev, 0); }
int16_t SCHEMA_LIST_ARRAY_FIELD::Next() { return Move(MOVE::kNext, 0); }
int16_t SCHEMA_LIST_ARRAY_FIELD::Last() { return Move(MOVE::kLast, 0); }
int16_t SCHEMA_LIST_ARRAY_FIELD::Goto(int32_t index) { return Move(MOVE::kGoto, index); }

int32_t SCHEMA_LIST_ARRAY_FIELD::Count() { return storage_->Count(); }

int32_t SCHEMA_LIST_ARRAY_FIELD::CurrentIndex() {
  // A pending row is numbered just after the stored ones: with 3 rows stored it is index 3.
  return newRow_ != 0 ? storage_->Count() : storage_->CurrentIndex();
}

int16_t SCHEMA_LIST_ARRAY_FIELD::AppendRow() {
  if (CommitIfModified() < 0) return -1;
  // Checked after the commit, which may itself take the last element: with 3 elements, 2 rows and
  // a changed pending row, the commit stores the third and the append returns -1.
  if (storage_->Count() >= ElementCount()) return -1;
  return StartNewRow();
}

// A pending row is just dropped, without a change to the storage. A stored row is removed and the
// row now current is loaded, which discards unsaved edits of the deleted one.
int16_t SCHEMA_LIST_ARRAY_FIELD::DeleteRow() {
  if (newRow_ != 0) {
    newRow_ = 0;
    // Must precede Last: with newRow_ already 0, a field still marked modified would be committed
    // over the storage's current stored row.
    currentRow_->SetModified(0);
    return storage_->Count() > 0 ? Last() : StartNewRow();
  }
  if constexpr (build_variant::kListArrayReportsRows) busy_ = kListArrayChangingRows;
  // The count before the deletion, so that the report also covers the vacated element. Deleting
  // row 1 of 4 reports elements 1, 2 and 3.
  const int32_t count = storage_->Count();
  const int32_t index = storage_->CurrentIndex();
  const int16_t deleted = storage_->DeleteCurrent();
  busy_ = kListArrayIdle;
  if (deleted < 0) return deleted;
  if constexpr (build_variant::kListArrayReportsRows) {
    busy_ = kListArrayReportingRows;
    ReportRows(index, count, 1);
    busy_ = kListArrayIdle;
  }
  const int16_t result = LoadCurrentRow();
  SetModified(1);
  return result;
}

// A pending row has no stored values to return to, so it is blanked again; a stored row is read
// afresh from its element.
int16_t SCHEMA_LIST_ARRAY_FIELD::RevertRow() {
  return newRow_ != 0 ? StartNewRow() : LoadCurrentRow();
}

int16_t SCHEMA_LIST_ARRAY_FIELD::SaveRow() { return SaveCurrentRow(); }

// Reads from the storage without committing first, so unsaved edits in the current-row field do
// not appear in the target, even when its own index is asked for.
int16_t SCHEMA_LIST_ARRAY_FIELD::GetRowAt(int32_t index, SCHEMA_FIELD* target) {
  // Another row read into the current-row field would leave it marked with that row's values,
  // and the next move would store them over the current row.
  if (target == nullptr || target == currentRow_) return -1;
  busy_ = kListArrayLoadingRow;
  // Put back exactly, -1 included: a storage left on the row just read would take the
  // current-row field's next commit over that row.
  const int32_t saved = storage_->CurrentIndex();
  int16_t result = storage_->Goto(index);
  if (result >= 0) result = storage_->GetRow(target);
  storage_->RestoreCurrent(saved);
  busy_ = kListArrayIdle;
  return result;
}

// Writes the source's rows straight into the elements, bypassing the current-row field and the
// append protocol. As in the array's Assign, too many rows give -1 and leave the rows already
// written.
int16_t SCHEMA_LIST_ARRAY_FIELD::Assign(SCHEMA_FIELD* source) {
  // Blanking the list-array first would leave nothing to copy.
  if (source == this) return 0;
  if (!IsRepeatingType(source->GetType())) return -1;
  SCHEMA_REPEATING_FIELD* from = static_cast<SCHEMA_REPEATING_FIELD*>(source);
  const int32_t remembered = from->CurrentIndex();
  SetBlank();
  const bool keepsPositions = build_variant::kArrayAssignKeepsPositions;
  // When the build keeps positions, blanks are dropped just for a fixed-array source without
  // keepPositions in this field's info; rows of lists and list-arrays keep their blanks.
  const bool skipBlank =
      !keepsPositions || (info_->keepPositions == 0 && from->GetType() == kTypeArray);
  int16_t result = 0;
  int32_t written = 0;
  int32_t walked = 0;
  for (int16_t moved = from->First(); moved >= 0; moved = from->Next()) {
    ++walked;
    SCHEMA_FIELD* row = from->CurrentElement();
    if (row == nullptr || (skipBlank && row->IsBlank() != 0)) continue;
    if (written >= ElementCount() || elements_[written]->Assign(row) < 0) {
      result = -1;
      break;
    }
    ++written;
  }
  if (walked < from->Count()) result = -1;
  if (remembered >= 0) {
    from->Goto(remembered);
  } else {
    from->Last();
  }
  if constexpr (build_variant::kArrayAssignKeepsPositions) {
    // Sets the count explicitly because a recount ends at the last non-blank element: rows A,
    // blank, blank would count as 1 instead of 3. First then replaces the pending blank row with
    // row 0.
    storage_->SetCount(written);
    First();
  }
  return result;
}

// Copies all elements index by index, not just the rows in use, so the count has to be found
// again. The current-row field is then taken from the source's element 0.
int16_t SCHEMA_LIST_ARRAY_FIELD::CopyFrom(SCHEMA_FIELD* source) {
  if (source->GetType() != kTypeListArray) return -1;
  const SCHEMA_LIST_ARRAY_FIELD* other = static_cast<const SCHEMA_LIST_ARRAY_FIELD*>(source);
  if (other->ElementCount() < ElementCount()) return -1;
  int16_t result = 0;
  for (uint16_t i = 0; i < ElementCount(); ++i) {
    if (elements_[i]->CopyFrom(other->elements_[i]) < 0) result = -1;
  }
  storage_->MarkCountStale();
  if (result < 0) return -1;
  // If the storage refuses row 0, the elements are already copied and the current-row field and
  // any pending row stay as they were.
  if (storage_->Goto(0) < 0) return 0;
  // On the first row now, not on a row that was pending before the copy.
  newRow_ = 0;
  const int16_t copied = currentRow_->CopyFrom(other->elements_[0]);
  if (copied >= 0) currentRow_->SetModified(0);
  return copied;
}

int16_t SCHEMA_LIST_ARRAY_FIELD::IsValued() {
  // A stored row counts as a value even if all its fields are blank. Without rows, the unsaved
  // current-row field decides.
  return storage_->Count() > 0 ? 1 : currentRow_->IsValued();
}

int16_t SCHEMA_LIST_ARRAY_FIELD::IsBlank() {
  return storage_->Count() > 0 ? 0 : currentRow_->IsBlank();
}

int16_t SCHEMA_LIST_ARRAY_FIELD::SetBlank() {
  // Taken before Clear resets the count, since the report afterwards needs to know which rows were
  // emptied. A stale count cannot be relied on, so all elements are reported.
  const int32_t rows = storage_->IsCountValid() ? storage_->Count() : ElementCount();
  if constexpr (build_variant::kListArrayReportsRows) {
    busy_ = kListArrayChangingRows;
    storage_->Clear();
    busy_ = kListArrayReportingRows;
    ReportRows(0, rows, 1);
    busy_ = kListArrayIdle;
  } else {
    storage_->Clear();
  }
  StartNewRow();
  return 0;
}

// With a valid count, the elements beyond the rows are blank already and need at most their
// modified marks cleared; with a stale count, each element is reset in full.
void SCHEMA_LIST_ARRAY_FIELD::Reset() {
  if constexpr (build_variant::kListArrayReportsRows) busy_ = kListArrayChangingRows;
  if (storage_->IsCountValid()) {
    const int32_t rows = storage_->Count();
    for (int32_t i = 0; i < rows; ++i) elements_[i]->Reset();
    if (IsModified() != 0) {
      for (int32_t i = rows; i < ElementCount(); ++i) elements_[i]->SetModified(0);
    }
  } else {
    for (uint16_t i = 0; i < ElementCount(); ++i) elements_[i]->Reset();
  }
  storage_->ResetCount(1);
  currentRow_->Reset();
  newRow_ = 1;
  state_ = 0;
  busy_ = kListArrayIdle;
}

// Empties the rows without the row reports that SetBlank sends, and leaves the list unmodified
// with a blank pending row.
void SCHEMA_LIST_ARRAY_FIELD::SetBlankQuiet() {
  if constexpr (build_variant::kListArrayReportsRows) busy_ = kListArrayChangingRows;
  const int32_t rows = storage_->IsCountValid() ? storage_->Count() : ElementCount();
  for (int32_t i = 0; i < rows; ++i) {
    if (elements_[i]->IsBlank() == 0) elements_[i]->SetBlankQuiet();
  }
  storage_->ResetCount(1);
  busy_ = kListArrayIdle;
  currentRow_->SetBlankQuiet();
  currentRow_->SetModified(0);
  newRow_ = 1;
  state_ = 0;
}

void SCHEMA_LIST_ARRAY_FIELD::SetModified(uint16_t flag) {
  if (flag != 0) {
    state_ |= kModifiedMark;
  } else {
    state_ &= static_cast<uint8_t>(~kModifiedMark);
    // The current-row field is left out: its mark tells whether it still has to be stored, and it
    // is cleared where a row is stored, loaded or started.
    for (uint16_t i = 0; i < ElementCount(); ++i) elements_[i]->SetModified(0);
  }
  if (!IgnoresNotices()) SCHEMA_FIELD::SetModified(flag);
}

// ---------------------------------------------------------------------------------------------
// BASE_ARRAY_LIST_DATA_INTERFACE and ARRAY_LIST_DATA_INTERFACE

int16_t BASE_ARRAY_LIST_DATA_INTERFACE::GetRow(SCHEMA_FIELD* target) {
  // The position is -1 when there is no current row. A null target means the owner's current-row
  // field.
  if (current_ < 0 || current_ >= count_) return -1;
  return LoadRowWhole(target != nullptr ? target : owner_->CurrentElement(), elements_[current_]);
}

// An append writes to the element at index count_, an edit to the current one. With 2 rows of 5,
// an append fills element 2, then makes the position 2 and the count 3.
int16_t BASE_ARRAY_LIST_DATA_INTERFACE::PutRow(SCHEMA_FIELD* source) {
  RefreshCount();
  SCHEMA_FIELD* from = source != nullptr ? source : owner_->CurrentElement();
  int32_t target = current_;
  if (append_ != 0) {
    if (static_cast<uint32_t>(count_) >= capacity_) return -1;
    target = count_;
  } else if (target < 0 || target >= count_) {
    return -1;
  }
  const int16_t result = elements_[target]->CopyFrom(from);
  // A failed copy returns before the bookkeeping, so the count and position are unchanged and the
  // append is still armed; SaveCurrentRow ends it.
  if (result < 0) return result;
  if (append_ != 0) {
    // As in every row storage: the appended row becomes the current one.
    append_ = 0;
    current_ = count_++;
  }
  return 0;
}

// Closes the gap by moving the later rows down one element. An armed append is cancelled instead,
// and no row is removed.
int16_t BASE_ARRAY_LIST_DATA_INTERFACE::DeleteCurrent() {
  RefreshCount();
  if (append_ != 0) {
    append_ = 0;
    return 0;
  }
  if (current_ < 0 || current_ >= count_) return -1;
  --count_;
  // The count is already lowered, so i + 1 ends at the old last row. With 4 rows and position 1,
  // rows 2 and 3 move to 1 and 2, and element 3 is left to the derived class.
  for (int32_t i = current_; i < count_; ++i) MoveRowWhole(elements_[i], elements_[i + 1], false);
  // After the last row is deleted the position steps back to the new last row, or to -1 when none
  // is left.
  if (current_ >= count_) current_ = count_ - 1;
  return 0;
}

int16_t ARRAY_LIST_DATA_INTERFACE::DeleteCurrent() {
  RefreshCount();
  // Noted first because the base call clears append_, and a cancelled append must not blank an
  // element.
  const bool appendPending = append_ != 0;
  const int16_t result = BASE_ARRAY_LIST_DATA_INTERFACE::DeleteCurrent();
  // count_ is now the index of the old last row. Left filled, that element would be counted as a
  // row by the next recount.
  if (!appendPending && result >= 0) elements_[count_]->SetBlankQuiet();
  return result;
}

int16_t ARRAY_LIST_DATA_INTERFACE::Clear() {
  const uint32_t rows = countValid_ != 0 ? static_cast<uint32_t>(count_) : capacity_;
  for (uint32_t i = 0; i < rows; ++i) elements_[i]->SetBlankQuiet();
  countValid_ = 1;
  return BASE_ARRAY_LIST_DATA_INTERFACE::Clear();
}

// Sets the bookkeeping for an empty list without touching the elements, so callers blank them
// first. A valid of 0 makes the next refresh count them again.
void ARRAY_LIST_DATA_INTERFACE::ResetCount(uint16_t valid) {
  count_ = 0;
  countValid_ = valid;
  current_ = -1;
  append_ = 0;
}

// Limits the count to 0 up to the capacity and declares it valid, so trailing blank rows survive
// until something makes it stale. The position is not adjusted.
void ARRAY_LIST_DATA_INTERFACE::SetCount(int32_t count) {
  count_ = count < 0 ? 0
                     : (static_cast<uint32_t>(count) > capacity_ ? static_cast<int32_t>(capacity_)
                                                                 : count);
  countValid_ = 1;
}

int32_t ARRAY_LIST_DATA_INTERFACE::LastNonblankRow() {
  for (uint32_t i = capacity_; i > 0; --i) {
    if (elements_[i - 1]->IsBlank() == 0) return static_cast<int32_t>(i - 1);
  }
  return -1;
}

// Blank rows between filled ones count, trailing ones do not: A, blank, C, blank gives a last
// index of 2 and a count of 3.
void ARRAY_LIST_DATA_INTERFACE::Recount() {
  if constexpr (build_variant::kListArrayLogsRecount) {
    if (DefaultMessageHandler != nullptr) DefaultMessageHandler->Info("%s", kRecountText);
  }
  count_ = LastNonblankRow() + 1;
  countValid_ = 1;
  // A position beyond the new count falls back to the last row; with no rows it becomes -1.
  if (current_ >= count_) current_ = count_ - 1;
}
