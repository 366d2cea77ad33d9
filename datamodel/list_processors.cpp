// The list walker and the derivation handler.
#include "datamodel/list_processors.h"

#include "datamodel/array_fields.h"
#include "datamodel/container_fields.h"
#include "foundation/fatal_error.h"

// Runs, for each row of the lists found below a field, the derivations that depend on that row's
// fields. Walk descends to a list and ProcessList moves it to its first row, where BeginRow
// gathers derivation numbers through VisitTree and VisitField. ProcessRow then runs them row by
// row until Next fails. BeginRow must come first, because ProcessRow and EndList work from the
// numbers it left.
void MEM_DM_LIST_PROCESSOR_HANDLER::VisitTree(SCHEMA_FIELD* field) {
  VisitField(field);
  const uint16_t type = field->GetType();
  if (type == kTypeArray) {
    SCHEMA_ARRAY_FIELD* array = static_cast<SCHEMA_ARRAY_FIELD*>(field);
    for (uint16_t i = 0; i < array->ElementCount(); ++i) VisitTree(array->Element(i));
  } else if (type == kTypeList) {
    SCHEMA_FIELD* row = static_cast<SCHEMA_BASE_LIST_FIELD*>(field)->CurrentElement();
    if (row != nullptr) VisitTree(row);
  } else if (type == kTypeListArray) {
    SCHEMA_LIST_ARRAY_FIELD* listArray = static_cast<SCHEMA_LIST_ARRAY_FIELD*>(field);
    if (listArray->CurrentElement() != nullptr) VisitTree(listArray->CurrentElement());
    for (uint16_t i = 0; i < listArray->ElementCount(); ++i) VisitTree(listArray->Element(i));
  } else if (IsContainerType(type)) {
    SCHEMA_FIELD_CONTAINER* container = static_cast<SCHEMA_FIELD_CONTAINER*>(field);
    for (uint16_t i = 0; i < container->ChildCount(); ++i) VisitTree(container->Child(i));
  }
}

void BASE_MEM_DM_LIST_PROCESSOR::UnknownType(SCHEMA_FIELD* field) {
  FatalError("Unknown field type (%u) - unable to determine count",
             static_cast<unsigned>(field->GetType()));
}

void BASE_MEM_DM_LIST_PROCESSOR::Walk(SCHEMA_FIELD* field) {
  const uint16_t type = field->GetType();
  // Scalars must leave here, or they would fall through to UnknownType and end the process.
  if (IsScalarType(type)) return;
  if (type == kTypeArray) {
    SCHEMA_ARRAY_FIELD* array = static_cast<SCHEMA_ARRAY_FIELD*>(field);
    for (uint16_t i = 0; i < array->ElementCount(); ++i) Walk(array->Element(i));
  } else if (type == kTypeList || type == kTypeListArray) {
    ProcessList(static_cast<SCHEMA_BASE_LIST_FIELD*>(field));
  } else if (IsContainerType(type)) {
    SCHEMA_FIELD_CONTAINER* container = static_cast<SCHEMA_FIELD_CONTAINER*>(field);
    for (uint16_t i = 0; i < container->ChildCount(); ++i) Walk(container->Child(i));
  } else {
    UnknownType(field);
  }
}

void MEM_DM_LIST_PROCESSOR::ProcessList(SCHEMA_BASE_LIST_FIELD* list) {
  if (list->First() < 0) return;
  uint16_t more = 0;
  handler_->BeginRow(list, more);
  if (more != 0) {
    // First has already loaded a row, so it is processed before the first Next.
    do {
      handler_->ProcessRow();
    } while (list->Next() >= 0);
  }
  handler_->EndList();
}

void MEM_DM_LIST_PROCESSOR_DERIVATION_HANDLER::BeginRow(SCHEMA_BASE_LIST_FIELD* list,
                                                        uint16_t& more) {
  // The handler serves one list after another; numbers kept from the previous list would run on
  // this one's rows.
  count_ = 0;
  SCHEMA_FIELD* row = list->CurrentElement();
  if (row != nullptr) VisitTree(row);
  more = count_ > 0 ? 1 : 0;
  if (count_ > 0) manager_->RunListBegin();
}

void MEM_DM_LIST_PROCESSOR_DERIVATION_HANDLER::EndList() {
  // EndList also arrives when BeginRow asked for no rows; the test keeps RunListEnd paired with
  // RunListBegin.
  if (count_ > 0) manager_->RunListEnd();
}

void MEM_DM_LIST_PROCESSOR_DERIVATION_HANDLER::ProcessRow() {
  for (uint16_t i = 0; i < count_; ++i) manager_->Derive(derivations_[i]);
}

void MEM_DM_LIST_PROCESSOR_DERIVATION_HANDLER::VisitField(SCHEMA_FIELD* field) {
  EXPLODED_SCHEMA* exploded = manager_->Exploded();
  if (exploded == nullptr) return;
  const uint16_t index = exploded->IndexOf(field);
  if (index == kNoFieldIndex) return;
  for (const MEM_DM_DERIVATION_MANAGER::DEPENDENCY* d = manager_->Dependencies(index); d != nullptr;
       d = d->next) {
    AddDerivation(d->number);
  }
}

// A derivation that depends on several fields of the row is kept once, so it runs once per row:
// adding 4, 9, 4 returns places 0, 1, 0 and leaves count_ at 2.
uint16_t MEM_DM_LIST_PROCESSOR_DERIVATION_HANDLER::AddDerivation(uint16_t number) {
  for (uint16_t i = 0; i < count_; ++i) {
    if (derivations_[i] == number) return i;
  }
  // Tested after the search, so a full table still accepts a number it already holds.
  if (count_ >= kMaxDerivations) FatalError("Too many derivations in list");
  derivations_[count_] = number;
  return count_++;
}
