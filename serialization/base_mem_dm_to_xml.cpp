// BASE_MEM_DM_TO_XML: the walk over a field tree with the element names, skipping and line-end
// rules of the data model's own XML form.
#include "serialization/base_mem_dm_to_xml.h"

#include <cstdio>

#include "datamodel/array_fields.h"
#include "datamodel/container_fields.h"
#include "datamodel/schema_field_info.h"
#include "serialization/list_position.h"

namespace {

constexpr const char* kRowElement = "item";

// The scalar value writer of the record-to-XML writer, but with every value's whole text: this
// form is read back, so no value may be cut.
class WHOLE_TEXT_SCALAR_WRITER : public MEM_DM_TO_XML_FIELD_WRITER {
 public:
  void WriteValue(XML_WRITER* xml, SCHEMA_FIELD* field) override {
    const STANDARD_READ_BUFFER text = field->GetTextBuffer();
    xml->WriteText(text.Text());
  }
};

// "elem" and the number into a name buffer.
const char* ElementName(char (&name)[kXmlElementNameSize], uint32_t number) {
  std::snprintf(name, sizeof name, "elem%u", number);
  return name;
}

}  // namespace

int16_t BASE_MEM_DM_TO_XML::IsSkipped(SCHEMA_FIELD* field) {
  if (ignoreBlanks_ == 0) return 0;
  const uint16_t type = field->GetType();
  if (type == kTypeTable || type == kTypeUnion) return 0;
  return field->IsBlank() != 0 ? 1 : 0;
}

void BASE_MEM_DM_TO_XML::Write(SCHEMA_FIELD* field) {
  char name[kXmlElementNameSize];
  WriteField(field, GetFieldName(field, name, 1), 1);
}

void BASE_MEM_DM_TO_XML::WriteField(SCHEMA_FIELD* field, const char* name, uint16_t forced) {
  if (scalarWriter_ != nullptr) {
    WriteElement(field, name, forced);
    return;
  }
  // The outermost call owns the scalar writer, and with it the temporary file of large values,
  // which goes when the element is complete.
  WHOLE_TEXT_SCALAR_WRITER scalars;
  scalarWriter_ = &scalars;
  WriteElement(field, name, forced);
  scalarWriter_ = nullptr;
}

void BASE_MEM_DM_TO_XML::WriteElement(SCHEMA_FIELD* field, const char* name, uint16_t forced) {
  if (IsSkipped(field) != 0) {
    if (forced != 0) writer_->WriteEmptyElement(name);
    return;
  }
  writer_->BeginStartTag(name);
  const uint16_t type = field->GetType();
  if (IsScalarType(type)) {
    scalarWriter_->WriteField(writer_, field);
  } else if (IsContainerType(type)) {
    WriteContainer(field);
  } else if (type == kTypeArray) {
    WriteArray(field);
  } else if (type == kTypeList) {
    WriteList(static_cast<SCHEMA_BASE_LIST_FIELD*>(field), true);
  } else if (type == kTypeListArray) {
    WriteListArray(field);
  }
  writer_->WriteEndTag(name);
}

void BASE_MEM_DM_TO_XML::WriteContainer(SCHEMA_FIELD* field) {
  writer_->EndStartTag(false);
  writer_->NewLine();
  SCHEMA_FIELD_CONTAINER* container = static_cast<SCHEMA_FIELD_CONTAINER*>(field);
  char name[kXmlElementNameSize];
  for (uint16_t i = 0; i < container->ChildCount(); ++i) {
    SCHEMA_FIELD* child = container->Child(i);
    WriteElement(child, GetFieldName(child, name, 0), 0);
  }
}

void BASE_MEM_DM_TO_XML::WriteArray(SCHEMA_FIELD* field) {
  writer_->EndStartTag(false);
  writer_->NewLine();
  SCHEMA_ARRAY_FIELD* array = static_cast<SCHEMA_ARRAY_FIELD*>(field);
  const uint16_t count = array->ElementCount();
  char name[kXmlElementNameSize];
  if (static_cast<const SCHEMA_ARRAY_FIELD_INFO*>(array->GetFieldInfo())->keepPositions != 0) {
    for (uint16_t i = 0; i < count; ++i) WriteElement(array->Element(i), ElementName(name, i), 1);
    return;
  }
  uint16_t written = 0;
  SCHEMA_FIELD* firstBlank = nullptr;
  for (uint16_t i = 0; i < count; ++i) {
    SCHEMA_FIELD* element = array->Element(i);
    if (element->IsBlank() != 0) {
      if (firstBlank == nullptr) firstBlank = element;
      continue;
    }
    WriteElement(element, ElementName(name, written++), 1);
  }
  // The positions left over are written with a blank element that need not appear: nothing at
  // all when blanks are ignored, so that the elements written have no gaps.
  if (firstBlank == nullptr) return;
  for (uint16_t k = written; k < count; ++k) WriteElement(firstBlank, ElementName(name, k), 0);
}

void BASE_MEM_DM_TO_XML::WriteListArray(SCHEMA_FIELD* field) {
  SCHEMA_LIST_ARRAY_FIELD* listArray = static_cast<SCHEMA_LIST_ARRAY_FIELD*>(field);
  if (static_cast<const SCHEMA_LIST_ARRAY_FIELD_INFO*>(listArray->GetFieldInfo())->keepPositions ==
      0) {
    WriteList(listArray, false);
    return;
  }
  writer_->EndStartTag(false);
  writer_->NewLine();
  char name[kXmlElementNameSize];
  for (uint16_t i = 0; i < listArray->ElementCount(); ++i) {
    WriteElement(listArray->Element(i), ElementName(name, i), 1);
  }
}

void BASE_MEM_DM_TO_XML::WriteList(SCHEMA_BASE_LIST_FIELD* list, bool blankRows) {
  writer_->EndStartTag(false);
  LIST_POSITION position(list);
  int16_t moved = list->First();
  if (moved >= 0) writer_->NewLine();
  for (; moved >= 0; moved = list->Next()) {
    SCHEMA_FIELD* row = list->CurrentElement();
    if (!blankRows && row->IsBlank() != 0) continue;
    WriteElement(row, kRowElement, 1);
  }
  position.Restore();
}
