/*
 * Finishes a start tag that the caller has opened and appends the field's text, in a form picked
 * by the field's type. WriteField is the way in: dates, times and date-times are decoded and
 * formatted by the three static helpers here, which hold nothing between calls, and other types go
 * to the base's writers.
 */
#include "engine/qrv_mem_dm_to_xml_field_writer.h"

#include <cstdio>

#include "datamodel/blob_fields.h"
#include "datamodel/schema_field_info.h"
#include "foundation/date_time.h"

namespace {

// The longest text: a date-time of five-digit parts, as a damaged value could decode to.
constexpr size_t kIsoTextSize = 48;

}  // namespace

void QRV_MEM_DM_TO_XML_FIELD_WRITER::WriteField(XML_WRITER* xml, SCHEMA_FIELD* field) {
  // The biu attribute has to come before the start tag is ended, as XML allows attributes only
  // inside it.
  WriteBiu(xml, field);
  xml->EndStartTag(false);
  // The tag is already ended here, so a field without a value still gives a well-formed element
  // with no text.
  if (field->IsValued() == 0) return;
  switch (field->GetType()) {
    case kTypeDate:
      WriteDate(xml, field);
      break;
    case kTypeTime:
      WriteTime(xml, field);
      break;
    case kTypeDateTime:
      WriteDateTime(xml, field);
      break;
    case kTypeMemo:
      WriteMemo(xml, static_cast<SCHEMA_BASE_BLOB_FIELD*>(field));
      break;
    case kTypeBlob:
      WriteBlob(xml, static_cast<SCHEMA_BASE_BLOB_FIELD*>(field));
      break;
    default:
      WriteValue(xml, field);
      break;
  }
}

void QRV_MEM_DM_TO_XML_FIELD_WRITER::WriteDate(XML_WRITER* xml, SCHEMA_FIELD* field) {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;
  DecodeDate(field->GetDateTime(), year, month, day);
  char text[kIsoTextSize];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", year, month, day);
  xml->WriteText(text);
}

void QRV_MEM_DM_TO_XML_FIELD_WRITER::WriteTime(XML_WRITER* xml, SCHEMA_FIELD* field) {
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t millisecond = 0;
  DecodeTime(TimePart(field->GetDateTime()), hour, minute, second, millisecond);
  char text[kIsoTextSize];
  // The milliseconds are left out, not rounded: 07:30:59 and 900 milliseconds gives 07:30:59.
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", hour, minute, second);
  xml->WriteText(text);
}

void QRV_MEM_DM_TO_XML_FIELD_WRITER::WriteDateTime(XML_WRITER* xml, SCHEMA_FIELD* field) {
  const double value = field->GetDateTime();
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t millisecond = 0;
  DecodeDate(DatePart(value), year, month, day);
  DecodeTime(TimePart(value), hour, minute, second, millisecond);
  char text[kIsoTextSize];
  // Six parts of at most five digits and five separators make 35 characters, so the text and its
  // zero fit.
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", year, month, day, hour, minute,
                second);
  xml->WriteText(text);
}
