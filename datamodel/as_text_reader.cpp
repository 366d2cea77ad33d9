// The display-text lookup: unknown and inappropriate values through the menu's "?" and "/"
// entries, every other value through its own text.
#include "datamodel/as_text_reader.h"

#include <cstdio>
#include <cstring>

#include "datamodel/mem_dm_schema.h"
#include "foundation/bounded_text.h"
#include "foundation/text_buffer.h"

AS_TEXT_READER::AS_TEXT_READER(MEM_DM_SCHEMA* record, const char* fileName, int16_t openMode)
    : index_(new (PoolOf(this)) SXREF2(fileName, 8, openMode)), record_(record) {}

AS_TEXT_READER::~AS_TEXT_READER() { delete index_; }

int16_t AS_TEXT_READER::Lookup(const char* popup, const char* value, char* out, uint16_t size) {
  char key[kAsTextKeyLength + 1];
  // A key that does not fit is not looked up: a cut key could name another entry.
  const int length = std::snprintf(key, sizeof key, "%s:%s", popup, value);
  const bool fits = length >= 0 && static_cast<size_t>(length) < sizeof key;
  if (fits && out != nullptr) {
    if (size > 0 && index_->Lookup(out, size, key) != nullptr) return 0;
    // An output of size 0 receives nothing, but a value in its menu is still found.
    char probe[2];
    if (size == 0 && index_->Lookup(probe, sizeof probe, key) != nullptr) return 0;
  }
  CopyToOutput(out, size, value);
  return -1;
}

int16_t AS_TEXT_READER::AsText(SCHEMA_FIELD* field, char* out, uint16_t size) {
  char popup[kAsTextBufferSize];
  const bool hasPopup = record_->GetStringProperty(field, "Popup", popup, sizeof popup) >= 0;
  if (field->IsUnknown()) {
    if (hasPopup && Lookup(popup, "?", out, size) == 0) return 0;
    CopyToOutput(out, size, kAsTextUnknown);
    return 0;
  }
  if (field->IsInappropriate()) {
    if (hasPopup && Lookup(popup, "/", out, size) == 0) return 0;
    CopyToOutput(out, size, kAsTextInappropriate);
    return 0;
  }
  char value[kAsTextBufferSize] = "";
  if (field->IsValued()) {
    EXTERNAL_BUFFER text(value, sizeof value);
    field->GetText(text);
  }
  if (hasPopup) return Lookup(popup, value, out, size);
  CopyToOutput(out, size, value);
  return -1;
}
