// Record helpers of the string cross references.
#include "foundation/sxref_record.h"

#include <cstring>

#include "foundation/bounded_text.h"

// Measures and splits records of two zero-terminated texts and makes bounded copies; key "ab" with
// value "c" takes 5 bytes, the value starting at offset 3.
int32_t SxrefRecordLength(const char* record) {
  const size_t key = std::strlen(record);
  return static_cast<int32_t>(key + 1 + std::strlen(record + key + 1) + 1);
}

const char* SxrefRecordValue(const char* record) { return record + std::strlen(record) + 1; }

void CopyToBuffer(char* buffer, uint16_t size, const char* text) {
  if (size == 0) return;
  CopyBounded(buffer, text, size - 1u);
}
