// BASE_MEM_DM_TO_XML: writes a field with everything below it as one XML element in the data
// model's own form, which the record XML reader reads back; its subclass names the elements.
#pragma once

#include <cstdint>

#include "datamodel/mem_dm_to_xml_field_writer.h"
#include "datamodel/schema_field.h"
#include "datamodel/schema_repeating_field.h"
#include "foundation/pool.h"
#include "foundation/xml_writer.h"

// Element names are held in buffers of this size: at most 127 characters.
inline constexpr uint16_t kXmlElementNameSize = 128;

// The form of a field, by type, after "<name":
//
//   scalar (0-14)           biu='1' or biu='2' when special, ">", then the value when valued:
//                           memo text, blob bytes as hexadecimal, any other the field's text
//   container (18-21)       ">", a line end, every child in schema order (unforced)
//   array (15)              ">", a line end, "elem<n>" for each element: in place with the
//                           descriptor's keep-positions flag, else the non-blank ones packed
//                           from 0 and the positions left written with the first blank element
//   list (16)               ">", a line end when there are rows, every row as "item"
//   list-array (17)         keeping positions: ">", a line end, every element as "elem<i>";
//                           otherwise as a list without its blank rows
//
// then "</name>". A skipped field is written as "<name/>" when forced, else not at all.
class BASE_MEM_DM_TO_XML : public NEW_VIA_POOL {
 public:
  // The XML writer is not owned and stays open for the writer's life.
  explicit BASE_MEM_DM_TO_XML(XML_WRITER* writer) : writer_(writer) {}
  virtual ~BASE_MEM_DM_TO_XML() = default;
  BASE_MEM_DM_TO_XML(const BASE_MEM_DM_TO_XML&) = delete;
  BASE_MEM_DM_TO_XML& operator=(const BASE_MEM_DM_TO_XML&) = delete;

  // The element name of a field into the caller's buffer of kXmlElementNameSize bytes; answers
  // the buffer.
  virtual const char* GetFieldName(SCHEMA_FIELD* field, char* name, uint16_t isRoot) = 0;
  // 1 when blanks are ignored and the field is blank, but for tables and unions, which are
  // always written; else 0.
  virtual int16_t IsSkipped(SCHEMA_FIELD* field);

  // The field as the document's element, forced. The caller writes the XML declaration first.
  // A temporary file for large memo and blob values lives only while this runs.
  void Write(SCHEMA_FIELD* field);
  // One element; a forced one appears even when skipped, as "<name/>".
  void WriteField(SCHEMA_FIELD* field, const char* name, uint16_t forced);

  int16_t IgnoreBlanks() const { return ignoreBlanks_; }
  void SetIgnoreBlanks(int16_t flag) { ignoreBlanks_ = flag; }

 protected:
  XML_WRITER* writer_;
  int16_t ignoreBlanks_ = 0;

 private:
  void WriteElement(SCHEMA_FIELD* field, const char* name, uint16_t forced);
  void WriteContainer(SCHEMA_FIELD* field);
  void WriteArray(SCHEMA_FIELD* field);
  void WriteListArray(SCHEMA_FIELD* field);
  // The list is left on the row it was on.
  void WriteList(SCHEMA_BASE_LIST_FIELD* list, bool blankRows);

  // The scalar writer of the outermost WriteField under way, which owns the temporary file of
  // large values; null outside it.
  MEM_DM_TO_XML_FIELD_WRITER* scalarWriter_ = nullptr;
};
