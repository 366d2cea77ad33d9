// MEM_DM_TO_XML_PROPERTY_NAME: the policy of the record-to-XML writer that names the elements
// of fields, list rows and array elements, and its standard form ("item", "elem0", "elem1", ...).
#pragma once

#include <cstdint>

#include "datamodel/schema_field.h"
#include "foundation/pool.h"

// Every name is written into a buffer of this size: at most 127 characters and a zero.
inline constexpr uint16_t kXmlElementNameSize = 128;
using XML_ELEMENT_NAME = char[kXmlElementNameSize];

// Each operation fills the buffer and answers it.
class MEM_DM_TO_XML_PROPERTY_NAME : public NEW_VIA_POOL {
 public:
  MEM_DM_TO_XML_PROPERTY_NAME() = default;
  virtual ~MEM_DM_TO_XML_PROPERTY_NAME() = default;
  MEM_DM_TO_XML_PROPERTY_NAME(const MEM_DM_TO_XML_PROPERTY_NAME&) = delete;
  MEM_DM_TO_XML_PROPERTY_NAME& operator=(const MEM_DM_TO_XML_PROPERTY_NAME&) = delete;

  // The name of the field's descriptor, cut to 127 characters; empty when it has none.
  virtual const char* ElementName(SCHEMA_FIELD* field, XML_ELEMENT_NAME& buffer);
  // The element of a row of a list or list-array (the row's field).
  virtual const char* RowName(SCHEMA_FIELD* row, XML_ELEMENT_NAME& buffer) = 0;
  // The element of an array or list-array element at the given output position.
  virtual const char* ArrayElementName(SCHEMA_FIELD* element, uint16_t index,
                                       XML_ELEMENT_NAME& buffer) = 0;
};

class STANDARD_MEM_DM_TO_XML_PROPERTY_NAME : public MEM_DM_TO_XML_PROPERTY_NAME {
 public:
  // "item".
  const char* RowName(SCHEMA_FIELD* row, XML_ELEMENT_NAME& buffer) override;
  // "elem" and the decimal index.
  const char* ArrayElementName(SCHEMA_FIELD* element, uint16_t index,
                               XML_ELEMENT_NAME& buffer) override;
};
