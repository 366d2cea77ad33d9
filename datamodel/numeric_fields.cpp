// Numeric fields: the bounds check before narrowing, the integer and floating text forms and the
// stricter fixed-point input.
#include "datamodel/numeric_fields.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "datamodel/field_conversions.h"
#include "foundation/c_locale.h"
#include "foundation/text_utilities.h"

namespace {

// lowest() is used because min() of a floating type is its smallest positive normal value, which
// would shut out zero and all negative numbers.
template <typename T, typename INFO>
T MinimumOf(const INFO* info) {
  return info->HasMinimum() ? info->minimum : std::numeric_limits<T>::lowest();
}

// Without the descriptor's flag the bound is the limit of the type itself, such as 255 for a byte
// field.
template <typename T, typename INFO>
T MaximumOf(const INFO* info) {
  return info->HasMaximum() ? info->maximum : std::numeric_limits<T>::max();
}

}  // namespace

// The descriptor must not be null, as its flags are read here. Its bounds are copied once, so a
// later change to them would not reach this field; the pointer is kept for the decimal places and
// GetFieldInfo.
template <typename T, typename INFO>
BASE_NUMERIC_SCHEMA_FIELD<T, INFO>::BASE_NUMERIC_SCHEMA_FIELD(const INFO* info,
                                                              SCHEMA_FIELD* parent)
    : BASIC_SCHEMA_FIELD(parent),
      info_(info),
      minimum_(MinimumOf<T>(info)),
      maximum_(MaximumOf<T>(info)) {}

template <typename T, typename INFO>
bool BASE_NUMERIC_SCHEMA_FIELD<T, INFO>::Admits(int64_t candidate) const {
  if constexpr (std::is_floating_point_v<T>) {
    return Admits(static_cast<double>(candidate));
  } else {
    // Both sides are compared in 64 bits. For a byte field 300 is refused here, whereas narrowing
    // it first would turn it into 44, which could pass.
    return candidate >= int64_t{minimum_} && candidate <= int64_t{maximum_};
  }
}

template <typename T, typename INFO>
bool BASE_NUMERIC_SCHEMA_FIELD<T, INFO>::Admits(double candidate) const {
  // Written so that a value that is not a number fails both comparisons.
  return candidate >= static_cast<double>(minimum_) && candidate <= static_cast<double>(maximum_);
}

template <typename T, typename INFO>
int16_t BASE_NUMERIC_SCHEMA_FIELD<T, INFO>::StoreChecked(int64_t candidate, bool quiet) {
  // A refused candidate leaves the old value and state untouched, and nothing is reported.
  if (!Admits(candidate)) return -1;
  return StoreAdmitted(static_cast<T>(candidate), quiet);
}

template <typename T, typename INFO>
int16_t BASE_NUMERIC_SCHEMA_FIELD<T, INFO>::StoreChecked(double candidate, bool quiet) {
  if constexpr (std::is_floating_point_v<T>) {
    if (!Admits(candidate)) return -1;
    return StoreAdmitted(static_cast<T>(candidate), quiet);
  } else {
    // An integer field takes the whole part; anything beyond its bounds (which lie within 32
    // bits) is refused before the conversion, so the conversion cannot overflow.
    const double whole = std::trunc(candidate);
    // The bounds apply to the whole part, not to the candidate: with a maximum of 255, 255.9 is
    // stored as 255 and 256.0 is refused. A value that is not a number stays so through trunc and
    // is refused here too.
    if (!Admits(whole)) return -1;
    return StoreChecked(static_cast<int64_t>(whole), quiet);
  }
}

template <typename T, typename INFO>
int16_t BASE_NUMERIC_SCHEMA_FIELD<T, INFO>::StoreAdmitted(T value, bool quiet) {
  // The value is set before the field is marked, so that whoever is told of the change by
  // MarkValued already reads the new value.
  value_ = value;
  if (quiet) {
    MarkValuedQuiet();
  } else {
    MarkValued();
  }
  return 0;
}

template <typename T, typename INFO>
int32_t BASE_NUMERIC_SCHEMA_FIELD<T, INFO>::GetLong() {
  if constexpr (std::is_floating_point_v<T>) {
    return TruncateToInt32(value_);
  } else {
    // Nothing is lost here, as the integer fields are at most 32 bits wide.
    return static_cast<int32_t>(value_);
  }
}

template <typename T, typename INFO>
int16_t BASE_NUMERIC_SCHEMA_FIELD<T, INFO>::SetLong(int32_t value) {
  // The widening picks the 64-bit integer overload; a plain int32_t would fit the integer and the
  // double overload equally and not compile.
  return StoreChecked(int64_t{value}, false);
}

template <typename T, typename INFO>
int16_t BASE_NUMERIC_SCHEMA_FIELD<T, INFO>::SetDouble(double value) {
  return StoreChecked(value, false);
}

template <typename T, typename INFO>
int16_t BASE_NUMERIC_SCHEMA_FIELD<T, INFO>::SetBool(uint16_t value) {
  if constexpr (std::is_floating_point_v<T>) {
    return StoreChecked(static_cast<double>(value), false);
  } else {
    // Read as a 16-bit signed number and not reduced to 0 or 1.
    return StoreChecked(int64_t{static_cast<int16_t>(value)}, false);
  }
}

template <typename T, typename INFO>
int16_t BASE_NUMERIC_SCHEMA_FIELD<T, INFO>::CopyFrom(SCHEMA_FIELD* source) {
  // The type code has to match before the cast below, which relies on it to know the source's
  // class.
  if (source->GetType() != INFO::kTypeCode) return -1;
  const BASE_NUMERIC_SCHEMA_FIELD* other = static_cast<const BASE_NUMERIC_SCHEMA_FIELD*>(source);
  // State and value are taken over as they are, without this field's bounds and without a report.
  // A source with no value thus passes on its state too, unlike in Assign, which goes through
  // StoreChecked.
  state_ = other->state_;
  value_ = other->value_;
  return 0;
}

namespace {

// "%ld" of the value, which no locale changes, without the formatter: a list row's numbers are
// copied through their texts every time a check moves the list to the row.
void FormatInteger(long value, char (&text)[24]) {
  *std::to_chars(text, text + sizeof text - 1, value).ptr = 0;
}

}  // namespace

template <typename T, typename INFO>
BASE_BUFFER& INTEGER_TYPE_SCHEMA_FIELD<T, INFO>::GetText(BASE_BUFFER& buffer) {
  // A field without a value clears the buffer, so text left there by an earlier call is not taken
  // for this field's.
  if (!this->IsValued()) {
    buffer.Clear();
    return buffer;
  }
  char text[24];
  FormatInteger(static_cast<long>(this->value_), text);
  buffer.Set(text);
  return buffer;
}

template <typename T, typename INFO>
STANDARD_READ_BUFFER INTEGER_TYPE_SCHEMA_FIELD<T, INFO>::GetTextBuffer() {
  if (!this->IsValued()) return STANDARD_READ_BUFFER("", false);
  char text[24];
  FormatInteger(static_cast<long>(this->value_), text);
  // The text array ends with this method, so the buffer is told to keep its own copy. The empty
  // literal above lasts for the whole program and needs none.
  return STANDARD_READ_BUFFER(text, true);
}

template <typename T, typename INFO>
int16_t INTEGER_TYPE_SCHEMA_FIELD<T, INFO>::SetTextChecked(const char* text, bool quiet) {
  const char* value = TextOrEmpty(text);
  // The form is checked before the number is read, so a text such as "12x" is refused as a whole
  // and not stored as 12.
  if (!IsDigits(value, true)) return -1;
  int64_t number = 0;
  // Digits beyond 64 bits lie beyond every bound as well.
  if (!ParseInt64(value, number)) return -1;
  return this->StoreChecked(number, quiet);
}

template <typename T, typename INFO>
int16_t INTEGER_TYPE_SCHEMA_FIELD<T, INFO>::Assign(SCHEMA_FIELD* source) {
  // The "%ld" text of a value of this type is a sign and digits that read back as the value,
  // which SetText then takes through the bounds; every list row a rule visits is copied so.
  if (source->GetType() == INFO::kTypeCode && source->IsValued() != 0) {
    const auto* other = static_cast<const INTEGER_TYPE_SCHEMA_FIELD*>(source);
    // The source may have wider bounds than this field, so the value can still be refused with -1,
    // leaving this field as it was.
    return this->StoreChecked(static_cast<int64_t>(other->value_), false);
  }
  return SCHEMA_FIELD::Assign(source);
}

template <typename T, typename INFO>
int16_t INTEGER_TYPE_SCHEMA_FIELD<T, INFO>::SetTextNoNotify(const char* text) {
  const int32_t number = ReadLongLikeAtol(text);
  // Only the limits of the type count here, not the descriptor's bounds: a byte field turns "300"
  // into 255 and "-5" into 0. For a 32-bit field neither comparison can be true, and the number is
  // stored as read.
  if (number < int32_t{std::numeric_limits<T>::lowest()}) {
    this->value_ = std::numeric_limits<T>::lowest();
  } else if (number > int32_t{std::numeric_limits<T>::max()}) {
    this->value_ = std::numeric_limits<T>::max();
  } else {
    this->value_ = static_cast<T>(number);
  }
  this->MarkValuedNoNotify();
  return 0;
}

template <typename T, typename INFO>
BASE_BUFFER& FLOAT_TYPE_SCHEMA_FIELD<T, INFO>::GetText(BASE_BUFFER& buffer) {
  if (!this->IsValued()) {
    buffer.Clear();
    return buffer;
  }
  // The decimal places come from the descriptor, so 2.5 with two places reads "2.50". The object
  // is a named local because its text is used in the next statement.
  const FIXED_POINT_TEXT text(this->value_, this->info_->decimalPlaces);
  buffer.Set(text.Text());
  return buffer;
}

template <typename T, typename INFO>
STANDARD_READ_BUFFER FLOAT_TYPE_SCHEMA_FIELD<T, INFO>::GetTextBuffer() {
  if (!this->IsValued()) return STANDARD_READ_BUFFER("", false);
  const FIXED_POINT_TEXT text(this->value_, this->info_->decimalPlaces);
  return STANDARD_READ_BUFFER(text.Text(), true);
}

template <typename T, typename INFO>
int16_t FLOAT_TYPE_SCHEMA_FIELD<T, INFO>::SetTextChecked(const char* text, bool quiet) {
  const char* value = TextOrEmpty(text);
  // A reader in the manner of atof stops at the first character it cannot use and gives 0 for a
  // text with no number, so malformed input has to be refused beforehand.
  if (!IsNumber(value, true)) return -1;
  return this->StoreChecked(ReadDoubleLikeAtof(value), quiet);
}

template <typename T, typename INFO>
int16_t FLOAT_TYPE_SCHEMA_FIELD<T, INFO>::SetTextNoNotify(const char* text) {
  // Neither the form nor the bounds are checked: a text that does not start with a number is
  // stored as 0. FIXED_TYPE_SCHEMA_FIELD inherits this, so its limit on places does not apply on
  // this path either.
  this->value_ = static_cast<T>(ReadDoubleLikeAtof(text));
  this->MarkValuedNoNotify();
  return 0;
}

template <typename T, typename INFO>
bool FIXED_TYPE_SCHEMA_FIELD<T, INFO>::FitsPlaces(const char* text) const {
  const char* point = std::strchr(TextOrEmpty(text), '.');
  // With two places, "1.25" and "1." fit and "1.250" does not: the characters behind the point are
  // counted, trailing zeros included. A text without a point fits, and so does a null one, which
  // is read as empty and refused later by IsNumber.
  return point == nullptr || std::strlen(point + 1) <= this->info_->decimalPlaces;
}

template <typename T, typename INFO>
int16_t FIXED_TYPE_SCHEMA_FIELD<T, INFO>::SetTextChecked(const char* text, bool quiet) {
  if (!FitsPlaces(text)) return -1;
  // The base class is named explicitly, since an unqualified call would come back to this override
  // and never end.
  return FLOAT_TYPE_SCHEMA_FIELD<T, INFO>::SetTextChecked(text, quiet);
}

// The member bodies are defined only in this source file, so the code for other files is generated
// here. Each line matches an extern template declaration in the header; a new numeric type needs
// both, or its users will not link.
template class BASE_NUMERIC_SCHEMA_FIELD<uint8_t, SCHEMA_BYTE_FIELD_INFO>;
template class BASE_NUMERIC_SCHEMA_FIELD<int16_t, SCHEMA_SHORT_FIELD_INFO>;
template class BASE_NUMERIC_SCHEMA_FIELD<int32_t, SCHEMA_LONG_FIELD_INFO>;
template class BASE_NUMERIC_SCHEMA_FIELD<double, SCHEMA_FLOAT_FIELD_INFO>;
template class BASE_NUMERIC_SCHEMA_FIELD<double, SCHEMA_FIXED_FIELD_INFO>;
template class INTEGER_TYPE_SCHEMA_FIELD<uint8_t, SCHEMA_BYTE_FIELD_INFO>;
template class INTEGER_TYPE_SCHEMA_FIELD<int16_t, SCHEMA_SHORT_FIELD_INFO>;
template class INTEGER_TYPE_SCHEMA_FIELD<int32_t, SCHEMA_LONG_FIELD_INFO>;
template class FLOAT_TYPE_SCHEMA_FIELD<double, SCHEMA_FLOAT_FIELD_INFO>;
// The fixed-point field derives from this form of the floating field, which therefore needs its
// own instantiation besides the one for SCHEMA_FLOAT_FIELD_INFO.
template class FLOAT_TYPE_SCHEMA_FIELD<double, SCHEMA_FIXED_FIELD_INFO>;
template class FIXED_TYPE_SCHEMA_FIELD<double, SCHEMA_FIXED_FIELD_INFO>;
