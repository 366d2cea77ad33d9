// MEM_DM_TO_XML_WRITER: the walk over a field tree that writes one element per field through the
// writer's XML writer and policies.
#include "datamodel/mem_dm_to_xml_writer.h"

#include <cassert>

#include "datamodel/array_fields.h"
#include "datamodel/container_fields.h"
#include "datamodel/schema_field_info.h"

void MEM_DM_TO_XML_WRITER::Write(SCHEMA_FIELD* field) {
  assert(xmlWriter_ != nullptr && fieldWriter_ != nullptr && ignorePolicy_ != nullptr &&
         namePolicy_ != nullptr);
  XML_ELEMENT_NAME name;
  WriteField(namePolicy_->ElementName(field, name), field, 1);
}

void MEM_DM_TO_XML_WRITER::WriteField(const char* name, SCHEMA_FIELD* field, uint16_t mustAppear) {
  if (ignorePolicy_->IsIgnored(field) != 0) {
    if (mustAppear != 0) xmlWriter_->WriteEmptyElement(name);
    return;
  }
  xmlWriter_->BeginStartTag(name);
  const uint16_t type = field->GetType();
  if (IsScalarType(type)) {
    WriteScalar(field);
  } else if (IsContainerType(type)) {
    WriteContainer(field);
  } else if (type == kTypeArray) {
    WriteArray(field);
  } else if (type == kTypeList) {
    WriteList(static_cast<SCHEMA_BASE_LIST_FIELD*>(field), 1);
  } else if (type == kTypeListArray) {
    WriteListArray(field);
  }
  xmlWriter_->WriteEndTag(name);
}

void MEM_DM_TO_XML_WRITER::WriteScalar(SCHEMA_FIELD* field) {
  fieldWriter_->WriteField(xmlWriter_, field);
}

void MEM_DM_TO_XML_WRITER::WriteContainer(SCHEMA_FIELD* field) {
  xmlWriter_->EndStartTag(false);
  xmlWriter_->NewLine();
  SCHEMA_FIELD_CONTAINER* container = static_cast<SCHEMA_FIELD_CONTAINER*>(field);
  for (uint16_t i = 0; i < container->ChildCount(); ++i) {
    SCHEMA_FIELD* child = container->Child(i);
    XML_ELEMENT_NAME name;
    WriteField(namePolicy_->ElementName(child, name), child, 0);
  }
}

void MEM_DM_TO_XML_WRITER::WriteArray(SCHEMA_FIELD* field) {
  xmlWriter_->EndStartTag(false);
  xmlWriter_->NewLine();
  SCHEMA_ARRAY_FIELD* array = static_cast<SCHEMA_ARRAY_FIELD*>(field);
  const bool keepPositions =
      static_cast<const SCHEMA_ARRAY_FIELD_INFO*>(array->GetFieldInfo())->keepPositions != 0;
  const uint16_t count = array->ElementCount();
  uint16_t written = 0;
  SCHEMA_FIELD* firstBlank = nullptr;
  XML_ELEMENT_NAME name;
  for (uint16_t i = 0; i < count; ++i) {
    SCHEMA_FIELD* element = array->Element(i);
    const bool blank = element->IsBlank() != 0;
    if (blank && firstBlank == nullptr) firstBlank = element;
    if (!blank || keepPositions) {
      WriteField(namePolicy_->ArrayElementName(element, written, name), element, 1);
      ++written;
    }
  }
  // The positions left over go to the end, written with a blank element that need not appear:
  // nothing at all when blanks are ignored, so the elements that are written have no gaps.
  if (firstBlank == nullptr) return;
  for (uint16_t n = written; n < count; ++n) {
    WriteField(namePolicy_->ArrayElementName(firstBlank, n, name), firstBlank, 0);
  }
}

void MEM_DM_TO_XML_WRITER::WriteListArray(SCHEMA_FIELD* field) {
  SCHEMA_LIST_ARRAY_FIELD* listArray = static_cast<SCHEMA_LIST_ARRAY_FIELD*>(field);
  const bool keepPositions =
      static_cast<const SCHEMA_LIST_ARRAY_FIELD_INFO*>(listArray->GetFieldInfo())->keepPositions !=
      0;
  if (!keepPositions) {
    WriteList(listArray, 0);
    return;
  }
  xmlWriter_->EndStartTag(false);
  xmlWriter_->NewLine();
  XML_ELEMENT_NAME name;
  for (uint16_t i = 0; i < listArray->ElementCount(); ++i) {
    SCHEMA_FIELD* element = listArray->Element(i);
    WriteField(namePolicy_->ArrayElementName(element, i, name), element, 1);
  }
}

void MEM_DM_TO_XML_WRITER::WriteList(SCHEMA_BASE_LIST_FIELD* list, uint16_t allRows) {
  xmlWriter_->EndStartTag(false);
  const int32_t remembered = list->CurrentIndex();
  // A pending new row (positioned after the stored rows) that is still unmodified is dropped by
  // the first move; it is started again afterwards, or the caller's next edit of the current
  // row would land on the last stored row.
  const bool pendingRow = remembered >= 0 && remembered == list->Count();
  int16_t moved = list->First();
  if (moved >= 0) xmlWriter_->NewLine();
  XML_ELEMENT_NAME name;
  for (; moved >= 0; moved = list->Next()) {
    SCHEMA_FIELD* row = list->CurrentElement();
    if (allRows == 0 && row->IsBlank() != 0) continue;
    WriteField(namePolicy_->RowName(row, name), row, 1);
  }
  if (remembered < 0) return;
  if (list->Goto(remembered) < 0 && pendingRow) list->AppendRow();
}
