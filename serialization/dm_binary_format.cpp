/*
 * Lets reader and writer step through a block's members by number, casting the field to the class
 * its type code names. Types other than array and list-array are taken as containers without a
 * test, so callers must rule out scalars and lists first.
 */
#include "serialization/dm_binary_format.h"

#include "datamodel/array_fields.h"
#include "datamodel/container_fields.h"
#include "datamodel/schema_field_info.h"

namespace bdm {

uint32_t MemberCount(SCHEMA_FIELD* field) {
  switch (field->GetType()) {
    case kTypeArray:
      return static_cast<SCHEMA_ARRAY_FIELD*>(field)->ElementCount();
    case kTypeListArray:
      return static_cast<SCHEMA_LIST_ARRAY_FIELD*>(field)->ElementCount();
    default:
      return static_cast<SCHEMA_FIELD_CONTAINER*>(field)->ChildCount();
  }
}

SCHEMA_FIELD* Member(SCHEMA_FIELD* field, uint32_t index) {
  switch (field->GetType()) {
    case kTypeArray:
      return static_cast<SCHEMA_ARRAY_FIELD*>(field)->Element(index);
    case kTypeListArray:
      return static_cast<SCHEMA_LIST_ARRAY_FIELD*>(field)->Element(index);
    default:
      return static_cast<SCHEMA_FIELD_CONTAINER*>(field)->Child(static_cast<uint16_t>(index));
  }
}

}  // namespace bdm
