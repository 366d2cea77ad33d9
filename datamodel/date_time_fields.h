// Date, time and date-time fields (types 10 to 12): one serial date-time value each, read in the
// compact digit form or the ISO 8601 form and always written in the compact form.
#pragma once

#include "datamodel/schema_field.h"

class BASE_SCHEMA_DATETIME_FIELD : public BASIC_SCHEMA_FIELD {
 public:
  explicit BASE_SCHEMA_DATETIME_FIELD(SCHEMA_FIELD* parent) : BASIC_SCHEMA_FIELD(parent) {}

  // The compact form of the field's kind when valued, else the empty text.
  BASE_BUFFER& GetText(BASE_BUFFER& buffer) override;
  // Owns a copy of the text.
  STANDARD_READ_BUFFER GetTextBuffer() override;
  int16_t SetText(const char* text) override;
  // An empty text leaves the field blank and modified; any other is stored without CheckRange.
  int16_t SetTextNoNotify(const char* text) override;
  int16_t SetTextQuiet(const char* text) override;
  int32_t GetLong() override;
  int16_t SetLong(int32_t value) override { return Store(value, false); }
  double GetDouble() override { return value_; }
  int16_t SetDouble(double value) override { return Store(value, false); }
  uint16_t GetBool() override { return value_ != 0.0 ? 1 : 0; }
  int16_t SetBool(uint16_t) override { return -1; }
  double GetDateTime() override { return value_; }
  int16_t SetDateTime(double value) override { return Store(value, false); }
  // From a valued field of the same kind: the value its compact text reads back as (whole
  // seconds), as the copy through the text gives it, without writing and reading the text. Any
  // other source as SCHEMA_FIELD::Assign.
  int16_t Assign(SCHEMA_FIELD* source) override;
  // From a date, time or date-time field; -1 for any other source.
  int16_t CopyFrom(SCHEMA_FIELD* source) override;
  void ClearValue() override { value_ = 0.0; }

  // 0 when the value may be stored, -1 when it lies outside the descriptor's range. This base
  // refuses only the values that the compact form of the field's kind cannot write (not a
  // number, infinite, before 0001-01-01 or past 9999-12-31); every override applies it first.
  virtual int16_t CheckRange(double value) { return IsWritable(value) ? 0 : -1; }

 private:
  // The text of the field's kind in the compact form, or the ISO form; -1 when neither fits.
  int16_t Parse(const char* text, double& value) const;
  // The compact form of the field's kind into a buffer of kCompactDateTimeSize bytes: 0, or -1
  // with an empty text when the value has no such form.
  int16_t FormatValue(double value, char* buffer) const;
  // The numbers the compact form of the field's kind writes for the value; false where
  // FormatValue fails. Every list row a check visits is copied through them.
  struct COMPACT_PARTS {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
  };
  bool GetCompactParts(double value, COMPACT_PARTS& parts) const;
  // The value that Parse gives for the compact text of the parts; false where it fails.
  bool ReadCompactParts(const COMPACT_PARTS& parts, double& value) const;
  bool IsWritable(double value) const;
  // The compact form into a buffer of kCompactDateTimeSize bytes; empty when not valued.
  void Format(char* buffer) const;
  int16_t Store(double value, bool quiet);

  double value_ = 0.0;
};

// Applies the range of SCHEMA_DATE_FIELD_INFO (also the base of the date-time descriptor).
int16_t CheckDateRange(const SCHEMA_DATE_FIELD_INFO* info, double value);

class SCHEMA_DATE_FIELD : public BASE_SCHEMA_DATETIME_FIELD {
 public:
  SCHEMA_DATE_FIELD(const SCHEMA_DATE_FIELD_INFO* info, SCHEMA_FIELD* parent)
      : BASE_SCHEMA_DATETIME_FIELD(parent), info_(info) {}
  const SCHEMA_FIELD_INFO* GetFieldInfo() const override { return info_; }
  int16_t CheckRange(double value) override {
    return BASE_SCHEMA_DATETIME_FIELD::CheckRange(value) < 0 ? -1 : CheckDateRange(info_, value);
  }

 private:
  const SCHEMA_DATE_FIELD_INFO* info_;
};

class SCHEMA_TIME_FIELD : public BASE_SCHEMA_DATETIME_FIELD {
 public:
  SCHEMA_TIME_FIELD(const SCHEMA_TIME_FIELD_INFO* info, SCHEMA_FIELD* parent)
      : BASE_SCHEMA_DATETIME_FIELD(parent), info_(info) {}
  const SCHEMA_FIELD_INFO* GetFieldInfo() const override { return info_; }

 private:
  const SCHEMA_TIME_FIELD_INFO* info_;
};

class SCHEMA_DATE_TIME_FIELD : public BASE_SCHEMA_DATETIME_FIELD {
 public:
  SCHEMA_DATE_TIME_FIELD(const SCHEMA_DATE_TIME_FIELD_INFO* info, SCHEMA_FIELD* parent)
      : BASE_SCHEMA_DATETIME_FIELD(parent), info_(info) {}
  const SCHEMA_FIELD_INFO* GetFieldInfo() const override { return info_; }
  int16_t CheckRange(double value) override {
    return BASE_SCHEMA_DATETIME_FIELD::CheckRange(value) < 0 ? -1 : CheckDateRange(info_, value);
  }

 private:
  const SCHEMA_DATE_TIME_FIELD_INFO* info_;
};
