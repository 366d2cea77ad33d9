// SCHEMA_BOOL_FIELD: boolean words in, "True" and "False" out.
#include "datamodel/bool_field.h"

#include "foundation/text_utilities.h"

// Text setters parse a word into a 16-bit flag, numeric setters reduce theirs to 0 or 1, and both
// then mark the field valued; readers turn any nonzero flag into "True".
BASE_BUFFER& SCHEMA_BOOL_FIELD::GetText(BASE_BUFFER& buffer) {
  buffer.Set(Word());
  return buffer;
}

STANDARD_READ_BUFFER SCHEMA_BOOL_FIELD::GetTextBuffer() {
  return STANDARD_READ_BUFFER(Word(), false);
}

int16_t SCHEMA_BOOL_FIELD::SetText(const char* text) {
  int16_t value = 0;
  // A result of 0 means the text was not recognised; returning here keeps the old value and state.
  if (ParseBoolean(TextOrEmpty(text), &value) == 0) return -1;
  return Store(static_cast<uint16_t>(value));
}

int16_t SCHEMA_BOOL_FIELD::SetTextNoNotify(const char* text) {
  int16_t value = 0;
  if (ParseBoolean(TextOrEmpty(text), &value) == 0) return -1;
  value_ = static_cast<uint16_t>(value);
  MarkValuedNoNotify();
  return 0;
}

int16_t SCHEMA_BOOL_FIELD::SetTextQuiet(const char* text) {
  int16_t value = 0;
  if (ParseBoolean(TextOrEmpty(text), &value) == 0) return -1;
  value_ = static_cast<uint16_t>(value);
  MarkValuedQuiet();
  return 0;
}

// Compared rather than cast, since 65536 cut to 16 bits would become 0, hence false.
int16_t SCHEMA_BOOL_FIELD::SetLong(int32_t value) { return Store(value != 0 ? 1 : 0); }

int16_t SCHEMA_BOOL_FIELD::SetDouble(double value) { return Store(value != 0.0 ? 1 : 0); }

int16_t SCHEMA_BOOL_FIELD::SetBool(uint16_t value) { return Store(value); }

int16_t SCHEMA_BOOL_FIELD::CopyFrom(SCHEMA_FIELD* source) {
  // The type check must precede the downcast, which itself checks nothing.
  if (source->GetType() != kTypeBool) return -1;
  const SCHEMA_BOOL_FIELD* other = static_cast<const SCHEMA_BOOL_FIELD*>(source);
  state_ = other->state_;
  value_ = other->value_;
  return 0;
}
