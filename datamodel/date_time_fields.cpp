// Date and time fields: parsing by kind, the compact text forms and the optional date range.
#include "datamodel/date_time_fields.h"

#include <cmath>

#include "datamodel/field_conversions.h"
#include "foundation/date_time.h"

namespace {

// The compact forms have four digits of year.
constexpr uint16_t kLastCompactYear = 9999;

// The time of day in whole seconds as the compact formatters take it: rounded to the
// millisecond, the milliseconds dropped, and a time that rounds up to 24:00:00 carried into the
// next day.
void WholeSecondsOfDay(double serial, uint16_t& hour, uint16_t& minute, uint16_t& second,
                       bool& carried) {
  uint16_t millisecond;
  DecodeTime(TimePart(serial), hour, minute, second, millisecond);
  carried = hour >= 24;
  if (carried) hour = minute = second = 0;
}

}  // namespace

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

bool BASE_SCHEMA_DATETIME_FIELD::GetCompactParts(double value, COMPACT_PARTS& parts) const {
  // The conditions under which FormatValue writes its text: a finite value, a day from 0001 to
  // 9999 (month and day always take two digits) and, with a time, hours, minutes and seconds of
  // two digits each, which a time of day always has.
  const uint16_t type = GetType();
  double day = value;
  if (type != kTypeDate) {
    if (!std::isfinite(value)) return false;
    bool carried = false;
    WholeSecondsOfDay(value, parts.hour, parts.minute, parts.second, carried);
    if (type == kTypeTime) return true;
    day = DatePart(value) + (carried ? 1 : 0);
  }
  return DecodeDate(day, parts.year, parts.month, parts.day) == 0 &&
         parts.year <= kLastCompactYear;
}

bool BASE_SCHEMA_DATETIME_FIELD::ReadCompactParts(const COMPACT_PARTS& parts,
                                                  double& value) const {
  // Parse of the compact text: its first form, which the text of any parts always has.
  double date = 0.0;
  double time = 0.0;
  const uint16_t type = GetType();
  if (type != kTypeTime && TryEncodeDate(parts.year, parts.month, parts.day, date) != 0) {
    return false;
  }
  if (type != kTypeDate && TryEncodeTime(time, parts.hour, parts.minute, parts.second, 0) != 0) {
    return false;
  }
  value = type == kTypeDate ? date : type == kTypeTime ? time : date + time;
  return true;
}

bool BASE_SCHEMA_DATETIME_FIELD::IsWritable(double value) const {
  COMPACT_PARTS parts;
  return GetCompactParts(value, parts);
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

int16_t BASE_SCHEMA_DATETIME_FIELD::Assign(SCHEMA_FIELD* source) {
  if (source->GetType() == GetType() && source->IsValued() != 0) {
    const BASE_SCHEMA_DATETIME_FIELD* other = static_cast<const BASE_SCHEMA_DATETIME_FIELD*>(source);
    COMPACT_PARTS parts;
    double value = 0.0;
    // What SetText of the source's text does with a text that Parse reads.
    if (other->GetCompactParts(other->value_, parts) && ReadCompactParts(parts, value)) {
      return Store(value, false);
    }
  }
  return SCHEMA_FIELD::Assign(source);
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
