// MEM_DM_TO_XML_WRITER: writes an in-memory record, or any field of it, as XML: one element per
// field, named after it, with its children, array elements or list rows inside.
#pragma once

#include <cstdint>

#include "datamodel/mem_dm_to_xml_field_writer.h"
#include "datamodel/mem_dm_to_xml_property_ignore.h"
#include "datamodel/mem_dm_to_xml_property_name.h"
#include "datamodel/schema_field.h"
#include "datamodel/schema_repeating_field.h"
#include "foundation/pool.h"
#include "foundation/xml_writer.h"

// The XML form of a field, by type:
//
//   scalar (0-14)           what the field writer writes: attributes, ">", the value text
//   container (18-21)       ">", a line end, every child in schema order
//   array (15)              ">", a line end, the elements as "elem<n>" (blank ones renumbered
//                           to the end unless the descriptor keeps positions)
//   list (16)               ">", a line end when there are rows, every row as "item"
//   list-array (17)         keeping positions: ">", a line end, every element as "elem<i>";
//                           otherwise as a list without its blank rows
//
// followed by the end tag. A field that must appear but is ignored is written as an empty
// element. The writer is abstract in use: the subclass that builds it makes the XML writer and
// the three policies, installs them here, and owns and destroys them.
class MEM_DM_TO_XML_WRITER : public NEW_VIA_POOL {
 public:
  virtual ~MEM_DM_TO_XML_WRITER() = default;
  MEM_DM_TO_XML_WRITER(const MEM_DM_TO_XML_WRITER&) = delete;
  MEM_DM_TO_XML_WRITER& operator=(const MEM_DM_TO_XML_WRITER&) = delete;

  // The field's element, which must appear; a record is written from its root field.
  void Write(SCHEMA_FIELD* field);
  void WriteField(const char* name, SCHEMA_FIELD* field, uint16_t mustAppear);

  // The content writers, each called after the start tag has been begun.
  void WriteScalar(SCHEMA_FIELD* field);
  void WriteContainer(SCHEMA_FIELD* field);
  void WriteArray(SCHEMA_FIELD* field);
  void WriteListArray(SCHEMA_FIELD* field);
  // Blank rows are left out unless allRows is set. The list is left on the row it was on.
  void WriteList(SCHEMA_BASE_LIST_FIELD* list, uint16_t allRows);

 protected:
  MEM_DM_TO_XML_WRITER() = default;

  XML_WRITER* xmlWriter_ = nullptr;
  MEM_DM_TO_XML_FIELD_WRITER* fieldWriter_ = nullptr;
  MEM_DM_TO_XML_PROPERTY_IGNORE* ignorePolicy_ = nullptr;
  MEM_DM_TO_XML_PROPERTY_NAME* namePolicy_ = nullptr;
};
