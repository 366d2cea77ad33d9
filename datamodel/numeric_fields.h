// Numeric fields (types 5 to 9): a number of fixed width in its machine form, bounded by
// effective limits fixed when the field is made; integer, floating and fixed-point text forms.
#pragma once

#include <cstdint>

#include "datamodel/schema_field.h"

// Holds the value, the descriptor and the effective bounds: the descriptor's bound where its
// range flag is set, else the limit of the value type.
template <typename T, typename INFO>
class BASE_NUMERIC_SCHEMA_FIELD : public BASIC_SCHEMA_FIELD {
 public:
  BASE_NUMERIC_SCHEMA_FIELD(const INFO* info, SCHEMA_FIELD* parent);

  int32_t GetLong() override;
  int16_t SetLong(int32_t value) override;
  double GetDouble() override { return static_cast<double>(value_); }
  int16_t SetDouble(double value) override;
  uint16_t GetBool() override { return value_ != 0 ? 1 : 0; }
  int16_t SetBool(uint16_t value) override;
  double GetDateTime() override { return 0.0; }
  int16_t SetDateTime(double) override { return -1; }
  // From a field of the same type code; -1 for any other source.
  int16_t CopyFrom(SCHEMA_FIELD* source) override;
  const SCHEMA_FIELD_INFO* GetFieldInfo() const override { return info_; }
  void ClearValue() override { value_ = 0; }
  int16_t SetText(const char* text) override { return SetTextChecked(text, false); }
  int16_t SetTextQuiet(const char* text) override { return SetTextChecked(text, true); }

  T Value() const { return value_; }
  T EffectiveMinimum() const { return minimum_; }
  T EffectiveMaximum() const { return maximum_; }

 protected:
  // Whether a candidate lies within the bounds, compared before it is narrowed to the field's
  // width; a value that is not a number never does.
  bool Admits(int64_t candidate) const;
  bool Admits(double candidate) const;
  // Stores an admitted candidate: valued, then the report unless quiet; -1 for any other.
  int16_t StoreChecked(int64_t candidate, bool quiet);
  int16_t StoreChecked(double candidate, bool quiet);
  // Stores a value already admitted: valued, then the report unless quiet.
  int16_t StoreAdmitted(T value, bool quiet);
  // The checked text input of SetText and SetTextQuiet in the field's text form.
  virtual int16_t SetTextChecked(const char* text, bool quiet) = 0;

  T value_ = 0;
  const INFO* info_;
  T minimum_;
  T maximum_;
};

template <typename T, typename INFO>
class INTEGER_TYPE_SCHEMA_FIELD : public BASE_NUMERIC_SCHEMA_FIELD<T, INFO> {
 public:
  using BASE_NUMERIC_SCHEMA_FIELD<T, INFO>::BASE_NUMERIC_SCHEMA_FIELD;

  BASE_BUFFER& GetText(BASE_BUFFER& buffer) override;
  // Owns a copy of the text.
  STANDARD_READ_BUFFER GetTextBuffer() override;
  // Read as atol reads, stored without a check (saturated to the field's width).
  int16_t SetTextNoNotify(const char* text) override;
  // From a valued field of the same type: its value through this field's bounds, as the copy
  // through its text gives it, without writing and reading the text. Any other source as
  // SCHEMA_FIELD::Assign.
  int16_t Assign(SCHEMA_FIELD* source) override;

 private:
  // An optional sign and digits only; the empty text is refused (blanking is SetBlank's).
  int16_t SetTextChecked(const char* text, bool quiet) override;
};

template <typename T, typename INFO>
class FLOAT_TYPE_SCHEMA_FIELD : public BASE_NUMERIC_SCHEMA_FIELD<T, INFO> {
 public:
  using BASE_NUMERIC_SCHEMA_FIELD<T, INFO>::BASE_NUMERIC_SCHEMA_FIELD;

  // "%.*f" with the descriptor's decimal places.
  BASE_BUFFER& GetText(BASE_BUFFER& buffer) override;
  STANDARD_READ_BUFFER GetTextBuffer() override;
  int16_t SetTextNoNotify(const char* text) override;

 protected:
  // An optional sign, digits and at most one "."; the empty text is refused.
  int16_t SetTextChecked(const char* text, bool quiet) override;
};

// Refuses texts with more digits behind the "." than the descriptor's decimal places.
template <typename T, typename INFO>
class FIXED_TYPE_SCHEMA_FIELD : public FLOAT_TYPE_SCHEMA_FIELD<T, INFO> {
 public:
  using FLOAT_TYPE_SCHEMA_FIELD<T, INFO>::FLOAT_TYPE_SCHEMA_FIELD;

 private:
  int16_t SetTextChecked(const char* text, bool quiet) override;
  bool FitsPlaces(const char* text) const;
};

using SCHEMA_BYTE_FIELD = INTEGER_TYPE_SCHEMA_FIELD<uint8_t, SCHEMA_BYTE_FIELD_INFO>;
using SCHEMA_SHORT_FIELD = INTEGER_TYPE_SCHEMA_FIELD<int16_t, SCHEMA_SHORT_FIELD_INFO>;
using SCHEMA_LONG_FIELD = INTEGER_TYPE_SCHEMA_FIELD<int32_t, SCHEMA_LONG_FIELD_INFO>;
using SCHEMA_FLOAT_FIELD = FLOAT_TYPE_SCHEMA_FIELD<double, SCHEMA_FLOAT_FIELD_INFO>;
using SCHEMA_FIXED_FIELD = FIXED_TYPE_SCHEMA_FIELD<double, SCHEMA_FIXED_FIELD_INFO>;

extern template class BASE_NUMERIC_SCHEMA_FIELD<uint8_t, SCHEMA_BYTE_FIELD_INFO>;
extern template class BASE_NUMERIC_SCHEMA_FIELD<int16_t, SCHEMA_SHORT_FIELD_INFO>;
extern template class BASE_NUMERIC_SCHEMA_FIELD<int32_t, SCHEMA_LONG_FIELD_INFO>;
extern template class BASE_NUMERIC_SCHEMA_FIELD<double, SCHEMA_FLOAT_FIELD_INFO>;
extern template class BASE_NUMERIC_SCHEMA_FIELD<double, SCHEMA_FIXED_FIELD_INFO>;
extern template class INTEGER_TYPE_SCHEMA_FIELD<uint8_t, SCHEMA_BYTE_FIELD_INFO>;
extern template class INTEGER_TYPE_SCHEMA_FIELD<int16_t, SCHEMA_SHORT_FIELD_INFO>;
extern template class INTEGER_TYPE_SCHEMA_FIELD<int32_t, SCHEMA_LONG_FIELD_INFO>;
extern template class FLOAT_TYPE_SCHEMA_FIELD<double, SCHEMA_FLOAT_FIELD_INFO>;
extern template class FLOAT_TYPE_SCHEMA_FIELD<double, SCHEMA_FIXED_FIELD_INFO>;
extern template class FIXED_TYPE_SCHEMA_FIELD<double, SCHEMA_FIXED_FIELD_INFO>;
