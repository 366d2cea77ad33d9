// The text buffers through which field values travel: a read-only text, a bounded writable text
// on a caller's array, and a read buffer that points at or copies a caller's text.
#include "foundation/text_buffer.h"

#include <cstdlib>
#include <cstring>

#include "foundation/fatal_error.h"

void BASE_BUFFER::Reserve(uint32_t, bool) {}

void BASE_BUFFER::Clear() {
  Reserve(0, false);
  text_[0] = 0;
}

int16_t BASE_BUFFER::Set(const char* text) {
  if (text == nullptr) {
    Clear();
    return 0;
  }
  if (text == text_) return 0;
  const size_t length = std::strlen(text);
  Reserve(length > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(length), false);
  // memmove: the text may lie inside the buffer itself.
  if (length > capacity_) {
    std::memmove(text_, text, capacity_);
    text_[capacity_] = 0;
    return 1;
  }
  std::memmove(text_, text, length + 1);
  return 0;
}

EXTERNAL_BUFFER::EXTERNAL_BUFFER(char* array, uint16_t size)
    : BASE_BUFFER(array, static_cast<uint16_t>(size - 1)) {
  if (array == nullptr || size == 0) {
    text_ = &spare_;
    capacity_ = 0;
  }
}

STANDARD_READ_BUFFER::STANDARD_READ_BUFFER(const char* text, bool copy)
    // A read buffer never writes through its text.
    : BASE_READ_BUFFER(const_cast<char*>(text)) {
  if (copy && text != nullptr) {
    const size_t bytes = std::strlen(text) + 1;
    char* block = static_cast<char*>(std::malloc(bytes));
    if (block == nullptr) FatalError("Out of main memory");
    std::memcpy(block, text, bytes);
    text_ = block;
    ownsCopy_ = 1;
  }
}

STANDARD_READ_BUFFER::~STANDARD_READ_BUFFER() {
  if (ownsCopy_ != 0) std::free(text_);
}
