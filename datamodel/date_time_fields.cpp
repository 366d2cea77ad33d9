// Date and time fields: parsing by kind, the compact text forms and the optional date range.
#include "datamodel/date_time_fields.h"

#include "datamodel/field_conversions.h"
#include "foundation/date_time.h"

int16_t CheckDateRange(const SCHEMA_DATE_FIELD_INFO* info, double value) {
  if (info->HasMinimum() && value < info->minimum) return -1;
  if (info->HasMaximum() && value > info->maximum) return -1;
  return 0;
}

int16_t BASE_SCHEMA_DATETIME_FIELD::Parse(const char* text, double& value) const {
  switch (GetType()) {
    case kTypeDate: {
      if (ParseCompactDate(text, value) == 0) return 0;
      const double date = ParseIsoDateOnly(text);
      if (date == kInvalidDateTime) return -1;
      value = date;
      return 0;
    }
    case kTypeTime: {
      if (ParseCompactTime(text, value) == 0) return 0;
      // With no target zone the time is not converted; a zone must still be well formed.
      const double time = ParseIsoTimeInZone(text, kNoZone);
      if (!(time > kInvalidConvertedTime)) return -1;
      value = time;
      return 0;
    }
    default: {
      if (ParseCompactDateTime(text, value) == 0) return 0;
      const double dateTime = ParseIsoDateTime(text, kNoZone);
      if (dateTime == kInvalidDateTime) return -1;
      value = dateTime;
      return 0;
    }
  }
}

int16_t BASE_SCHEMA_DATETIME_FIELD::FormatValue(double value, char* buffer) const {
  // Each kind is given exactly the room of its own form, so that a year past 9999, whose text
  // would be a digit longer, fails as well.
  switch (GetType()) {
    case kTypeDate:
      return FormatCompactDate(value, buffer, kCompactDateSize);
    case kTypeTime:
      return FormatCompactTime(value, buffer, kCompactTimeSize);
    default:
      return FormatCompactDateTime(value, buffer, kCompactDateTimeSize);
  }
}

bool BASE_SCHEMA_DATETIME_FIELD::IsWritable(double value) const {
  char text[kCompactDateTimeSize];
  return FormatValue(value, text) == 0;
}

void BASE_SCHEMA_DATETIME_FIELD::Format(char* buffer) const {
  buffer[0] = 0;
  if (ValueState() != kStateValued) return;
  FormatValue(value_, buffer);
}

BASE_BUFFER& BASE_SCHEMA_DATETIME_FIELD::GetText(BASE_BUFFER& buffer) {
  char text[kCompactDateTimeSize];
  Format(text);
  buffer.Set(text);
  return buffer;
}

STANDARD_READ_BUFFER BASE_SCHEMA_DATETIME_FIELD::GetTextBuffer() {
  char text[kCompactDateTimeSize];
  Format(text);
  return STANDARD_READ_BUFFER(text, true);
}

int16_t BASE_SCHEMA_DATETIME_FIELD::Store(double value, bool quiet) {
  if (CheckRange(value) < 0) return -1;
  value_ = value;
  if (quiet) {
    MarkValuedQuiet();
  } else {
    MarkValued();
  }
  return 0;
}

int16_t BASE_SCHEMA_DATETIME_FIELD::SetText(const char* text) {
  const char* value = TextOrEmpty(text);
  if (*value == 0) return SetBlank();
  double parsed = 0.0;
  if (Parse(value, parsed) < 0) return -1;
  return Store(parsed, false);
}

int16_t BASE_SCHEMA_DATETIME_FIELD::SetTextQuiet(const char* text) {
  const char* value = TextOrEmpty(text);
  if (*value == 0) {
    MakeBlankUnmodified();
    return 0;
  }
  double parsed = 0.0;
  if (Parse(value, parsed) < 0) return -1;
  return Store(parsed, true);
}

int16_t BASE_SCHEMA_DATETIME_FIELD::SetTextNoNotify(const char* text) {
  const char* value = TextOrEmpty(text);
  if (*value == 0) {
    state_ = kModifiedMark | kStateBlank;
    value_ = 0.0;
    return 0;
  }
  double parsed = 0.0;
  if (Parse(value, parsed) < 0) return -1;
  value_ = parsed;
  MarkValuedNoNotify();
  return 0;
}

int32_t BASE_SCHEMA_DATETIME_FIELD::GetLong() { return TruncateToInt32(value_); }

int16_t BASE_SCHEMA_DATETIME_FIELD::CopyFrom(SCHEMA_FIELD* source) {
  const uint16_t type = source->GetType();
  if (type < kTypeDate || type > kTypeDateTime) return -1;
  const BASE_SCHEMA_DATETIME_FIELD* other = static_cast<const BASE_SCHEMA_DATETIME_FIELD*>(source);
  state_ = other->state_;
  value_ = other->value_;
  return 0;
}
