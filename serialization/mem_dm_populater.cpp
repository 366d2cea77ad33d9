// MEM_DM_POPULATER: element names to fields: schema names below containers, "elem<n>" and "item"
// below arrays, lists and list-arrays.
#include "serialization/mem_dm_populater.h"

#include <cstring>

#include "datamodel/array_fields.h"
#include "datamodel/container_fields.h"
#include "datamodel/list_fields.h"
#include "datamodel/schema_field_info.h"
#include "datamodel/schema_repeating_field.h"

namespace {

constexpr char kElementPrefix[] = "elem";
// sizeof counts the final zero, so one is taken off to leave the 4 letters.
constexpr size_t kElementPrefixLength = sizeof kElementPrefix - 1;
constexpr char kRowName[] = "item";
// Element numbers are read up to this value; anything larger lies beyond every element.
constexpr int64_t kElementNumberCeiling = 0x7FFFFFFF;

// Tests the prefix alone: "elem" without digits passes too and stands for number 0.
bool IsElementName(const char* name) {
  return std::strncmp(name, kElementPrefix, kElementPrefixLength) == 0;
}

// The decimal number after the prefix, 0 when no digit follows; digits beyond the ceiling
// saturate instead of wrapping.
int64_t ElementNumber(const char* name) {
  int64_t number = 0;
  for (const char* c = name + kElementPrefixLength; *c >= '0' && *c <= '9'; ++c) {
    number = number * 10 + (*c - '0');
    // Checked after each digit, so the product stays far inside 64 bits. "elem4294967296" answers
    // 2147483648 instead of wrapping to 0 in a narrower type.
    if (number > kElementNumberCeiling) return kElementNumberCeiling + 1;
  }
  return number;
}

}  // namespace

SCHEMA_FIELD* MEM_DM_POPULATER::FindField(const char* name) {
  if (Depth() == 0) {
    if (root_ == nullptr) return nullptr;
    // With the name optional, whatever the outermost element is called, it maps to the root.
    if (rootNameOptional_ != 0 || std::strcmp(name, root_->GetFieldInfo()->Name()) == 0) {
      return root_;
    }
    return nullptr;
  }
  SCHEMA_FIELD* current = CurrentField();
  if (current == nullptr) return nullptr;
  const uint16_t type = current->GetType();
  if (IsContainerType(type)) {
    const int16_t index =
        static_cast<const SCHEMA_FIELD_INFO_CONTAINER*>(current->GetFieldInfo())->FindChild(name);
    // Tested before the cast below, which would turn a negative index into a large valid-looking
    // one.
    if (index < 0) return nullptr;
    return static_cast<SCHEMA_FIELD_CONTAINER*>(current)->Child(static_cast<uint16_t>(index));
  }
  if (type == kTypeArray) return FindArrayElement(current, name);
  if (type == kTypeList || type == kTypeListArray) return FindListRow(current, name);
  return nullptr;
}

SCHEMA_FIELD* MEM_DM_POPULATER::FindArrayElement(SCHEMA_FIELD* field, const char* name) {
  SCHEMA_ARRAY_FIELD* array = static_cast<SCHEMA_ARRAY_FIELD*>(field);
  if (IsElementName(name)) {
    const int64_t n = ElementNumber(name);
    // Numbers start at 0: with 3 elements "elem2" is the last, and "elem3" gives null without a
    // message.
    return n < array->ElementCount() ? array->Element(static_cast<uint32_t>(n)) : nullptr;
  }
  if (std::strcmp(name, kRowName) != 0) return nullptr;
  // "item" carries no number, so it takes the first element still blank. An earlier item that left
  // its element blank therefore has that element handed out again.
  for (uint16_t i = 0; i < array->ElementCount(); ++i) {
    if (array->Element(i)->IsBlank() != 0) return array->Element(i);
  }
  handler_->Error("Error adding item to array %s - array is full\n",
                  array->GetFieldInfo()->Name());
  return nullptr;
}

SCHEMA_FIELD* MEM_DM_POPULATER::FindListRow(SCHEMA_FIELD* field, const char* name) {
  SCHEMA_BASE_LIST_FIELD* list = static_cast<SCHEMA_BASE_LIST_FIELD*>(field);
  const char* listName = list->GetFieldInfo()->Name();
  if (std::strcmp(name, kRowName) == 0) {
    // Unlike a numbered name, "item" adds a row each time, whatever the list already holds.
    if (list->AppendRow() < 0) {
      handler_->Error("Error adding item to list %s\n", listName);
      return nullptr;
    }
    return list->CurrentElement();
  }
  if (!IsElementName(name)) return nullptr;
  int64_t limit = 0;
  if (list->GetType() == kTypeListArray) {
    limit = static_cast<SCHEMA_LIST_ARRAY_FIELD*>(list)->ElementCount();
  } else {
    limit = static_cast<SCHEMA_LIST_FIELD*>(list)->MaxRows();
    // A maximum of 0 means none was set. The default then bounds the blank rows that one large
    // number in the input can make the loop below add.
    if (limit == 0) limit = kPopulaterDefaultMaxRows;
  }
  const int64_t n = ElementNumber(name);
  if (n >= limit) return nullptr;
  const int32_t row = static_cast<int32_t>(n);
  // The row exists already, so a repeated number returns to it and adds nothing.
  if (list->Count() > row) {
    if (list->Goto(row) < 0) {
      handler_->Error("Error moving to item %d in list %s\n", row, listName);
      return nullptr;
    }
    return list->CurrentElement();
  }
  // Fills the gap before the wanted row: with 2 rows and "elem5", rows 2, 3 and 4 are appended and
  // saved blank. When the number equals the count, the loop does not run.
  for (int32_t count = list->Count(); count < row; ++count) {
    // A save that stored nothing would otherwise never end the filling.
    if (list->AppendRow() < 0 || list->SaveRow() < 0 || list->Count() <= count) {
      handler_->Error("Error adding blank row to list %s\n", listName);
      return nullptr;
    }
  }
  // The wanted row itself is appended but not saved here, so the caller receives it as the current
  // row to fill.
  if (list->AppendRow() < 0) {
    handler_->Error("Error adding item to list %s\n", listName);
    return nullptr;
  }
  return list->CurrentElement();
}
