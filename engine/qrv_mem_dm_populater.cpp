/*
 * Finds the field an element name stands for below the innermost open one: the root for the
 * outermost element, whatever its name, otherwise a container's child, an array's element or a new
 * row of a list. A null answer makes StartField complain and ignore the element. Since a list
 * grows with each lookup, FindChild must be called just once per started element.
 */
#include "engine/qrv_mem_dm_populater.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "datamodel/array_fields.h"
#include "datamodel/container_fields.h"
#include "datamodel/schema_field_info.h"
#include "datamodel/schema_repeating_field.h"
#include "foundation/text_utilities.h"

namespace {

constexpr const char* kArrayElementPrefix = "elem";
constexpr size_t kArrayElementPrefixLength = 4;
constexpr const char* kListRowName = "item";

// The index of an "elem<digits>" name, or -1 for any other name.
int64_t ArrayElementIndex(const char* name) {
  if (std::strncmp(name, kArrayElementPrefix, kArrayElementPrefixLength) != 0) return -1;
  const char* digits = name + kArrayElementPrefixLength;
  if (!IsDigits(digits, false)) return -1;
  errno = 0;
  const long long index = std::strtoll(digits, nullptr, 10);
  // "elem12" gives 12; a number too large for 64 bits counts as no index.
  return errno == ERANGE ? -1 : index;
}

}  // namespace

SCHEMA_FIELD* QRV_MEM_DM_POPULATER::FindChild(const char* name) {
  if (Depth() == 0) return Root();
  SCHEMA_FIELD* current = CurrentField();
  if (current == nullptr) return nullptr;
  const uint16_t type = current->GetType();
  if (IsContainerType(type)) {
    const int16_t index =
        static_cast<const SCHEMA_FIELD_INFO_CONTAINER*>(current->GetFieldInfo())->FindChild(name);
    return index >= 0
               ? static_cast<SCHEMA_FIELD_CONTAINER*>(current)->Child(static_cast<uint16_t>(index))
               : nullptr;
  }
  if (type == kTypeArray) {
    const int64_t index = ArrayElementIndex(name);
    SCHEMA_ARRAY_FIELD* array = static_cast<SCHEMA_ARRAY_FIELD*>(current);
    // The range is checked before the cast, as 4294967296 would otherwise become element 0.
    return index >= 0 && index < array->ElementCount()
               ? array->Element(static_cast<uint32_t>(index))
               : nullptr;
  }
  if (type == kTypeList) {
    if (std::strcmp(name, kListRowName) != 0) return nullptr;
    SCHEMA_BASE_LIST_FIELD* list = static_cast<SCHEMA_BASE_LIST_FIELD*>(current);
    // The row is added before its content arrives, and EndField saves it when the item closes.
    if (list->AppendRow() < 0) {
      Handler()->Error("Error adding item to list %s\n", current->GetFieldInfo()->Name());
      return nullptr;
    }
    return list->CurrentElement();
  }
  return nullptr;
}
