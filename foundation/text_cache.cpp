#include "foundation/text_cache.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/bounded_text.h"

namespace {
constexpr size_t kPrintfBuffer = 512;
}

TEXT_CACHE::TEXT_CACHE(const char* fileName, int16_t mode, uint32_t windowSize, POOL* pool,
                       uint8_t flags)
    : POS_CACHE(fileName, mode, windowSize, pool, flags) {}

void TEXT_CACHE::PutString(const char* text) {
  // The runs between line feeds in blocks; each line feed as PutChar writes it.
  for (;;) {
    const char* lineFeed = std::strchr(text, '\n');
    const size_t run = lineFeed != nullptr ? static_cast<size_t>(lineFeed - text) : std::strlen(text);
    PutBytes(text, static_cast<uint32_t>(run));
    if (lineFeed == nullptr) return;
    PutChar('\n');
    text = lineFeed + 1;
  }
}

void TEXT_CACHE::Printf(const char* format, ...) {
  char text[kPrintfBuffer];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  PutString(text);
}

char* TEXT_CACHE::GetLine(char* buffer, uint16_t size, int16_t trimMode) {
  if (size == 0) return nullptr;
  uint16_t stored = 0;
  while (stored + 1 < size) {
    // The bytes at hand in the window, up to the first that GetChar would skip or that ends the
    // line, in one copy; that byte, and any outside the window, one by one.
    if (error_ == 0 && position_ < length_ && InWindow(position_)) {
      const int32_t windowEnd = last_ < length_ - 1 ? last_ + 1 : length_;
      const unsigned char* from = buffer_ + (position_ - first_);
      uint32_t limit = static_cast<uint32_t>(windowEnd - position_);
      const uint32_t room = static_cast<uint32_t>(size - 1 - stored);
      if (limit > room) limit = room;
      uint32_t run = 0;
      while (run < limit && from[run] != '\n' && from[run] != '\r' && from[run] != 26) ++run;
      if (run > 0) {
        std::memcpy(buffer + stored, from, run);
        stored = static_cast<uint16_t>(stored + run);
        position_ += static_cast<int32_t>(run);
        continue;
      }
    }
    const int16_t c = GetChar();
    if (c < 0) break;
    buffer[stored++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[stored] = 0;
  if (stored == 0) return nullptr;
  return TrimLine(buffer, trimMode);
}
