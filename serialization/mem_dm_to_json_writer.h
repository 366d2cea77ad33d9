// MEM_DM_TO_JSON_WRITER: the walk of the record JSON writer over a field tree, which asks its
// policies what to leave out, what to call a member and how to write a scalar.
#pragma once

#include <cstdint>

#include "datamodel/schema_field.h"
#include "datamodel/schema_repeating_field.h"
#include "foundation/pool.h"
#include "serialization/json_writer.h"
#include "serialization/mem_dm_to_json_field_writer.h"
#include "serialization/mem_dm_writer_property_ignore.h"
#include "serialization/mem_dm_writer_property_name.h"

// The document, by the field's type (what the record JSON reader reads back):
//
//   group (18-21)   {"<child name>": value, ...} in the descriptor's order, without the
//                   children the ignore policy leaves out
//   array (15)      [element, ...]: blank elements as null when the descriptor keeps
//                   positions, else left out
//   list (16)       [row, ...] from the first row; a blank row as null
//   list-array (17) keeping positions as an array over its capacity; else as a list whose
//                   blank rows are written as their value
//   scalar          by the field writer
//
// Writing changes nothing in the record but the current row of each list, which the walk puts
// back. Failures are those the JSON writer reports.
class MEM_DM_TO_JSON_WRITER : public NEW_VIA_POOL {
 public:
  MEM_DM_TO_JSON_WRITER(const MEM_DM_TO_JSON_WRITER&) = delete;
  MEM_DM_TO_JSON_WRITER& operator=(const MEM_DM_TO_JSON_WRITER&) = delete;

  // {"<root name>": value}. The root is the field asked for: it is written whatever the ignore
  // policy says, so that a blank root still names itself in the document.
  void WriteWithOuterContainer(SCHEMA_FIELD* root);
  // The field's value by its type.
  void WriteValue(SCHEMA_FIELD* field);
  // The member name and the value, or nothing (a null when asked) when the field is ignored.
  void WriteNamedField(const char* name, SCHEMA_FIELD* field, bool nullIfIgnored);

  JSON_WRITER* JsonWriter() const { return json_; }
  MEM_DM_TO_JSON_FIELD_WRITER* FieldWriter() const { return fieldWriter_; }
  MEM_DM_WRITER_PROPERTY_IGNORE* IgnorePolicy() const { return ignore_; }
  MEM_DM_WRITER_PROPERTY_NAME* NamePolicy() const { return name_; }

 protected:
  // The parts are made and destroyed by the subclass.
  MEM_DM_TO_JSON_WRITER() = default;
  ~MEM_DM_TO_JSON_WRITER() = default;

  JSON_WRITER* json_ = nullptr;
  MEM_DM_TO_JSON_FIELD_WRITER* fieldWriter_ = nullptr;
  MEM_DM_WRITER_PROPERTY_IGNORE* ignore_ = nullptr;
  MEM_DM_WRITER_PROPERTY_NAME* name_ = nullptr;

 private:
  void WriteGroup(SCHEMA_FIELD* field);
  // Elements up to the count; blank ones as null when nullForBlank, else left out.
  void WriteElements(SCHEMA_FIELD* field, bool nullForBlank);
  void WriteListArray(SCHEMA_FIELD* field);
  // The rows from the first; the list is left on the row it was on.
  void WriteList(SCHEMA_BASE_LIST_FIELD* list, bool nullForBlankRows);
};
