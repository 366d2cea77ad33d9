// Text fields: one bounded-text implementation and the character checks of the kinds.
#include "datamodel/text_fields.h"

#include <cstring>

#include "datamodel/field_conversions.h"
#include "foundation/c_locale.h"
#include "foundation/text_utilities.h"

// Holds a bounded text in a pool buffer and offers it as text, number or boolean. SetText and
// SetTextQuiet turn an empty text into a blank field and send any other through Accept, which
// checks and then stores it, before they mark the field as valued. The number and boolean setters
// only format their value and hand it to SetText. Derived constructors have to call AllocText
// before anything else uses the text, since the buffer pointer starts null and is used without a
// test.
void SCHEMA_BASE_STRING_FIELD::AllocText(uint16_t maximumLength) {
  text_ = static_cast<char*>(PoolOf(this)->Alloc(uint32_t{maximumLength} + 1));
  text_[0] = 0;
  maxLength_ = maximumLength;
}

BASE_BUFFER& SCHEMA_BASE_STRING_FIELD::GetText(BASE_BUFFER& buffer) {
  buffer.Set(text_);
  return buffer;
}

STANDARD_READ_BUFFER SCHEMA_BASE_STRING_FIELD::GetTextBuffer() {
  return STANDARD_READ_BUFFER(text_, false);
}

// Makes no length check of its own: callers must keep length at or below maxLength_, where the
// terminator takes the last byte of the buffer.
void SCHEMA_BASE_STRING_FIELD::Store(const char* text, size_t length) {
  // The text may be the field's own (a copy from itself).
  std::memmove(text_, text, length);
  text_[length] = 0;
}

// Both checks come before the store, so a refused text leaves the old value in place.
int16_t SCHEMA_BASE_STRING_FIELD::Accept(const char* text, size_t length) {
  if (length > maxLength_) return -1;
  const int16_t check = CheckChars(text);
  if (check < 0) return check;
  Store(text, length);
  return 0;
}

int16_t SCHEMA_BASE_STRING_FIELD::SetText(const char* text) {
  const char* value = TextOrEmpty(text);
  if (*value == 0) return SetBlank();
  const int16_t result = Accept(value, std::strlen(value));
  if (result < 0) return result;
  MarkValued();
  return 0;
}

int16_t SCHEMA_BASE_STRING_FIELD::SetTextQuiet(const char* text) {
  const char* value = TextOrEmpty(text);
  if (*value == 0) {
    MakeBlankUnmodified();
    return 0;
  }
  const int16_t result = Accept(value, std::strlen(value));
  if (result < 0) return result;
  MarkValuedQuiet();
  return 0;
}

int16_t SCHEMA_BASE_STRING_FIELD::SetTextN(const char* text, uint16_t length) {
  if (length == 0) {
    MakeBlankUnmodified();
    return 0;
  }
  // The length passed in is what counts, not the text's own: "abc" given with length 20 is refused
  // by a field of 10.
  if (length > maxLength_) return -1;
  const char* value = TextOrEmpty(text);
  const int16_t check = CheckChars(value);
  if (check < 0) return check;
  // A text shorter than the length it came with is copied only as far as it goes.
  Store(value, strnlen(value, length));
  MarkValuedQuiet();
  return 0;
}

// Skips CheckChars, so a digits-only field takes "12A" here although SetText refuses it; the
// length limit still holds.
int16_t SCHEMA_BASE_STRING_FIELD::SetTextNoNotify(const char* text) {
  const char* value = TextOrEmpty(text);
  if (*value == 0) {
    MakeBlankUnmodified();
    return 0;
  }
  const size_t length = std::strlen(value);
  if (length > maxLength_) return -1;
  Store(value, length);
  MarkValuedNoNotify();
  return 0;
}

int32_t SCHEMA_BASE_STRING_FIELD::GetLong() { return ReadLongLikeAtol(text_); }

int16_t SCHEMA_BASE_STRING_FIELD::SetLong(int32_t value) {
  // The longest value, -2147483648, needs 11 characters and the terminator. A number longer than
  // the field is refused by SetText, not cut.
  char text[16];
  FormatInCLocale(text, sizeof text, "%ld", static_cast<long>(value));
  return SetText(text);
}

double SCHEMA_BASE_STRING_FIELD::GetDouble() { return ReadDoubleLikeAtof(text_); }

int16_t SCHEMA_BASE_STRING_FIELD::SetDouble(double value) {
  const FIXED_POINT_TEXT text(value, 8);
  return SetText(text.Text());
}

uint16_t SCHEMA_BASE_STRING_FIELD::GetBool() {
  // A field without a value and a text that does not parse both answer 0, so callers cannot tell
  // them from a stored false.
  if (!IsValued()) return 0;
  int16_t value = 0;
  if (ParseBoolean(text_, &value) == 0) return 0;
  return static_cast<uint16_t>(value);
}

int16_t SCHEMA_BASE_STRING_FIELD::SetBool(uint16_t value) {
  // "False" needs five characters. Both words depend on that limit, so a field of four holds "T"
  // and not "True", in the same style as its "F".
  if (maxLength_ >= 5) return SetText(value != 0 ? "True" : "False");
  return SetText(value != 0 ? "T" : "F");
}

// The type test makes the cast valid. State and text are taken over without CheckChars, and a
// longer text is cut, not refused: 12 characters copied into a field of 8 keep the first 8 and
// still return 0.
int16_t SCHEMA_BASE_STRING_FIELD::CopyFrom(SCHEMA_FIELD* source) {
  if (!IsTextType(source->GetType())) return -1;
  const SCHEMA_BASE_STRING_FIELD* other = static_cast<const SCHEMA_BASE_STRING_FIELD*>(source);
  state_ = other->state_;
  Store(other->text_, strnlen(other->text_, maxLength_));
  return 0;
}

void SCHEMA_BASE_STRING_FIELD::Reset() {
  if (state_ != kStateBlank) MakeBlankUnmodified();
}

SCHEMA_STRING_FIELD::SCHEMA_STRING_FIELD(const SCHEMA_STRING_FIELD_INFO* info, SCHEMA_FIELD* parent)
    : SCHEMA_BASE_STRING_FIELD(parent), info_(info) {
  // The limit is read once, here, and fixes the buffer size. The descriptor itself is kept by
  // pointer for GetFieldInfo, so it must outlive the field.
  AllocText(info->maxLength);
}

int16_t SCHEMA_TEXT_STRING_FIELD::CheckChars(const char* text) {
  return IsPrintable(text) ? 0 : -1;
}

int16_t SCHEMA_ALPHA_STRING_FIELD::CheckChars(const char* text) { return IsAlpha(text) ? 0 : -1; }

int16_t SCHEMA_ALPHANUM_STRING_FIELD::CheckChars(const char* text) {
  return IsAlphaNumeric(text) ? 0 : -1;
}

int16_t SCHEMA_ALPHADASH_STRING_FIELD::CheckChars(const char* text) {
  return IsAlphaNumericDash(text) ? 0 : -1;
}

int16_t SCHEMA_ID_STRING_FIELD::CheckChars(const char* text) { return IsIdentifier(text) ? 0 : -1; }

// SetLong ends in this check too, so a negative number such as "-5" is refused and the old text
// stays.
int16_t SCHEMA_NUMERIC_STRING_FIELD::CheckChars(const char* text) {
  return IsDigits(text, false) ? 0 : -1;
}

SCHEMA_MASKED_FIELD::SCHEMA_MASKED_FIELD(const SCHEMA_MASKED_FIELD_INFO* info, SCHEMA_FIELD* parent)
    : SCHEMA_BASE_STRING_FIELD(parent), info_(info) {
  AllocText(info->maxLength);
}

SCHEMA_FILENAME_FIELD::SCHEMA_FILENAME_FIELD(const SCHEMA_FILENAME_FIELD_INFO* info,
                                             SCHEMA_FIELD* parent)
    : SCHEMA_BASE_STRING_FIELD(parent), info_(info) {
  // CheckChars is not overridden for this kind, so only the length can make it refuse a text.
  AllocText(info->maxLength);
}

SCHEMA_DIRNAME_FIELD::SCHEMA_DIRNAME_FIELD(const SCHEMA_DIRNAME_FIELD_INFO* info,
                                           SCHEMA_FIELD* parent)
    : SCHEMA_BASE_STRING_FIELD(parent), info_(info) {
  AllocText(info->maxLength);
}
