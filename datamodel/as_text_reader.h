// AS_TEXT_READER: the display text of a field's value, looked up in the display-text index
// (ASTEXT.IDX) under the field's value menu ("Popup" property), a colon and the value text.
#pragma once

#include <cstdint>

#include "datamodel/schema_field.h"
#include "foundation/pool.h"
#include "foundation/sxref2.h"

class MEM_DM_SCHEMA;

// Keys are cut to this many characters.
inline constexpr uint16_t kAsTextKeyLength = 256;
// The popup name and the value text are read into buffers of this size.
inline constexpr uint16_t kAsTextBufferSize = 256;
// The answers for an unknown and an inappropriate value whose menu has no entry for them.
inline constexpr const char* kAsTextUnknown = "UNK";
inline constexpr const char* kAsTextInappropriate = "N/A";

// Made in a pool; the index is taken from the same pool. The record is not owned.
class AS_TEXT_READER : public NEW_VIA_POOL {
 public:
  // The index is opened with 8 cache slots in the given mode (the engine reads an existing
  // file, mode 0); a file that cannot be opened ends the process.
  AS_TEXT_READER(MEM_DM_SCHEMA* record, const char* fileName, int16_t openMode);
  ~AS_TEXT_READER();
  AS_TEXT_READER(const AS_TEXT_READER&) = delete;
  AS_TEXT_READER& operator=(const AS_TEXT_READER&) = delete;

  // 0 with the display text of the popup's value, or -1 with the value text itself.
  int16_t Lookup(const char* popup, const char* value, char* out, uint16_t size);
  // 0 with the display text; -1 with the value text when the value has no entry or the field
  // no popup. Unknown and inappropriate values always answer 0.
  int16_t AsText(SCHEMA_FIELD* field, char* out, uint16_t size);

  SXREF2* Index() const { return index_; }

 private:
  SXREF2* index_;
  MEM_DM_SCHEMA* record_;
};
