// SCHEMA_BOOL_FIELD: a boolean value (type 4) that reads and writes the words "True" and
// "False" and accepts the boolean words of ParseBoolean.
#pragma once

#include "datamodel/schema_field.h"

class SCHEMA_BOOL_FIELD : public BASIC_SCHEMA_FIELD {
 public:
  SCHEMA_BOOL_FIELD(const SCHEMA_BOOL_FIELD_INFO* info, SCHEMA_FIELD* parent)
      : BASIC_SCHEMA_FIELD(parent), info_(info) {}

  BASE_BUFFER& GetText(BASE_BUFFER& buffer) override;
  STANDARD_READ_BUFFER GetTextBuffer() override;
  int16_t SetText(const char* text) override;
  int16_t SetTextNoNotify(const char* text) override;
  int16_t SetTextQuiet(const char* text) override;
  int32_t GetLong() override { return value_; }
  int16_t SetLong(int32_t value) override;
  double GetDouble() override { return value_; }
  int16_t SetDouble(double value) override;
  uint16_t GetBool() override { return value_; }
  int16_t SetBool(uint16_t value) override;
  double GetDateTime() override { return 0.0; }
  int16_t SetDateTime(double) override { return -1; }
  // From another boolean field only; -1 for any other source.
  int16_t CopyFrom(SCHEMA_FIELD* source) override;
  const SCHEMA_FIELD_INFO* GetFieldInfo() const override { return info_; }
  void ClearValue() override { value_ = 0; }

 private:
  const char* Word() const { return value_ != 0 ? "True" : "False"; }
  int16_t Store(uint16_t value) {
    value_ = value;
    MarkValued();
    return 0;
  }

  // 0 false, anything else true; 0 when not valued.
  uint16_t value_ = 0;
  const SCHEMA_BOOL_FIELD_INFO* info_;
};
