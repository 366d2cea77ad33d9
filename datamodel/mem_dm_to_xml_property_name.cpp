// MEM_DM_TO_XML_PROPERTY_NAME and its standard form: element names from descriptors, "item" for
// rows, "elem" and an index for array elements.
#include "datamodel/mem_dm_to_xml_property_name.h"

#include <cstdio>

#include "datamodel/schema_field_info.h"
#include "foundation/bounded_text.h"

const char* MEM_DM_TO_XML_PROPERTY_NAME::ElementName(SCHEMA_FIELD* field,
                                                     XML_ELEMENT_NAME& buffer) {
  const SCHEMA_FIELD_INFO* info = field->GetFieldInfo();
  // A field without a descriptor gives the empty name, so the caller still gets a terminated text.
  // The answer points into the caller's buffer and lasts only as long as that does.
  CopyToOutput(buffer, kXmlElementNameSize, info != nullptr ? info->Name() : "");
  return buffer;
}

const char* STANDARD_MEM_DM_TO_XML_PROPERTY_NAME::RowName(SCHEMA_FIELD* /*row*/,
                                                          XML_ELEMENT_NAME& buffer) {
  // Every row gets the same name; the row is passed for the sake of other naming policies.
  CopyToOutput(buffer, kXmlElementNameSize, "item");
  return buffer;
}

const char* STANDARD_MEM_DM_TO_XML_PROPERTY_NAME::ArrayElementName(SCHEMA_FIELD* /*element*/,
                                                                   uint16_t index,
                                                                   XML_ELEMENT_NAME& buffer) {
  // Index 12 gives "elem12". The longest result, "elem65535", is far below the buffer size.
  std::snprintf(buffer, kXmlElementNameSize, "%s%hu", "elem", index);
  return buffer;
}
