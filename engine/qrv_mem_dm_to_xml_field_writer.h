// QRV_MEM_DM_TO_XML_FIELD_WRITER: the engine's scalar field writer for the record's XML export,
// which writes dates, times and date-times in their ISO forms.
#pragma once

#include "datamodel/mem_dm_to_xml_field_writer.h"
#include "datamodel/schema_field.h"
#include "foundation/xml_writer.h"

// A valued field's text by type:
//
//   date (10)        "%04u-%02u-%02u"                      2017-03-05
//   time (11)        "%02u:%02u:%02u"                      07:30:00 (milliseconds dropped)
//   date-time (12)   "%04u-%02u-%02uT%02u:%02u:%02u"       2017-03-05T07:30:00
//   memo, blob       the base's memo text and hexadecimal lines
//   any other        the base's value text
class QRV_MEM_DM_TO_XML_FIELD_WRITER : public MEM_DM_TO_XML_FIELD_WRITER {
 public:
  // biu='1' or biu='2' for an Inappropriate or Unknown field, ">", then the value of a valued one.
  void WriteField(XML_WRITER* xml, SCHEMA_FIELD* field) override;

 private:
  static void WriteDate(XML_WRITER* xml, SCHEMA_FIELD* field);
  static void WriteTime(XML_WRITER* xml, SCHEMA_FIELD* field);
  static void WriteDateTime(XML_WRITER* xml, SCHEMA_FIELD* field);
};
