/*
 * Walks a field tree by recursion and emits one JSON document through the shared JSON writer.
 * WriteValue picks the form by field type; groups, arrays and lists open their bracket, call back
 * into WriteValue for what they hold, and close it, so nesting in the output follows nesting in
 * the record. The ignore policy is asked only on the way through WriteNamedField, so array
 * elements and list rows are never tested against it.
 */
#include "serialization/mem_dm_to_json_writer.h"

#include "datamodel/array_fields.h"
#include "datamodel/container_fields.h"
#include "datamodel/schema_field_info.h"
#include "serialization/list_position.h"

void MEM_DM_TO_JSON_WRITER::WriteWithOuterContainer(SCHEMA_FIELD* root) {
  char name[kJsonMemberNameSize];
  json_->BeginObject();
  json_->WriteName(name_->GetName(root, name));
  WriteValue(root);
  json_->EndObject();
}

void MEM_DM_TO_JSON_WRITER::WriteValue(SCHEMA_FIELD* field) {
  const uint16_t type = field->GetType();
  if (IsScalarType(type)) {
    fieldWriter_->WriteScalar(json_, field);
  } else if (IsContainerType(type)) {
    WriteGroup(field);
  } else if (type == kTypeArray) {
    const auto* info = static_cast<const SCHEMA_ARRAY_FIELD_INFO*>(field->GetFieldInfo());
    WriteElements(field, info->keepPositions != 0);
  } else if (type == kTypeList) {
    WriteList(static_cast<SCHEMA_BASE_LIST_FIELD*>(field), true);
  } else if (type == kTypeListArray) {
    WriteListArray(field);
  }
}

void MEM_DM_TO_JSON_WRITER::WriteNamedField(const char* name, SCHEMA_FIELD* field,
                                            bool nullIfIgnored) {
  // The test comes before the name is written, so an ignored group child leaves neither a name nor
  // a value behind.
  if (ignore_->ShouldIgnore(field) != 0) {
    if (nullIfIgnored) json_->WriteNull();
    return;
  }
  json_->WriteName(name);
  WriteValue(field);
}

void MEM_DM_TO_JSON_WRITER::WriteGroup(SCHEMA_FIELD* field) {
  SCHEMA_FIELD_CONTAINER* group = static_cast<SCHEMA_FIELD_CONTAINER*>(field);
  // One buffer serves all children in turn: each name is written before the child's value, and a
  // nested group has its own buffer.
  char name[kJsonMemberNameSize];
  json_->BeginObject();
  for (uint16_t i = 0; i < group->ChildCount(); ++i) {
    SCHEMA_FIELD* child = group->Child(i);
    WriteNamedField(name_->GetName(child, name), child, false);
  }
  json_->EndObject();
}

void MEM_DM_TO_JSON_WRITER::WriteElements(SCHEMA_FIELD* field, bool nullForBlank) {
  json_->BeginArray();
  const bool listArray = field->GetType() == kTypeListArray;
  const uint32_t count = listArray ? static_cast<SCHEMA_LIST_ARRAY_FIELD*>(field)->ElementCount()
                                   : static_cast<SCHEMA_ARRAY_FIELD*>(field)->ElementCount();
  for (uint32_t i = 0; i < count; ++i) {
    SCHEMA_FIELD* element = listArray ? static_cast<SCHEMA_LIST_ARRAY_FIELD*>(field)->Element(i)
                                      : static_cast<SCHEMA_ARRAY_FIELD*>(field)->Element(i);
    // For elements A, blank, C the result is [A, null, C] with nullForBlank, and C stays third;
    // without it the result is [A, C] and C moves up to second.
    if (element->IsBlank() != 0) {
      if (nullForBlank) json_->WriteNull();
      continue;
    }
    WriteValue(element);
  }
  json_->EndArray();
}

void MEM_DM_TO_JSON_WRITER::WriteListArray(SCHEMA_FIELD* field) {
  const auto* info = static_cast<const SCHEMA_LIST_ARRAY_FIELD_INFO*>(field->GetFieldInfo());
  if (info->keepPositions != 0) {
    WriteElements(field, true);
  } else {
    WriteList(static_cast<SCHEMA_BASE_LIST_FIELD*>(field), false);
  }
}

void MEM_DM_TO_JSON_WRITER::WriteList(SCHEMA_BASE_LIST_FIELD* list, bool nullForBlankRows) {
  // Holds the list's current row, which First and Next move below, until Restore puts it back.
  LIST_POSITION position(list);
  json_->BeginArray();
  // A negative result ends the walk, so a list whose First already answers one is written as [].
  for (int16_t moved = list->First(); moved >= 0; moved = list->Next()) {
    SCHEMA_FIELD* row = list->CurrentElement();
    if (nullForBlankRows && row->IsBlank() != 0) {
      json_->WriteNull();
    } else {
      WriteValue(row);
    }
  }
  json_->EndArray();
  position.Restore();
}
