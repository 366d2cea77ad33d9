// MEM_DM_TO_XML_PROPERTY_IGNORE: blank fields left out of the XML form when asked.
#include "datamodel/mem_dm_to_xml_property_ignore.h"

#include "datamodel/schema_field_info.h"

int16_t MEM_DM_TO_XML_PROPERTY_IGNORE::IsIgnored(SCHEMA_FIELD* field) {
  if (ignoreBlanks_ == 0) return 0;
  const uint16_t type = field->GetType();
  if (type == kTypeTable || type == kTypeUnion) return 0;
  return field->IsBlank() != 0 ? 1 : 0;
}
