// MEM_DM_TO_XML: element names from the field descriptors.
#include "serialization/mem_dm_to_xml.h"

#include "foundation/bounded_text.h"

const char* MEM_DM_TO_XML::GetFieldName(SCHEMA_FIELD* field, char* name, uint16_t /*isRoot*/) {
  CopyToOutput(name, kXmlElementNameSize, field->GetFieldInfo()->Name());
  return name;
}
