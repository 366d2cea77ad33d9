#include "foundation/text_cache.h"

#include <cstdarg>
#include <cstdio>

#include "foundation/bounded_text.h"

namespace {
constexpr size_t kPrintfBuffer = 512;
}

TEXT_CACHE::TEXT_CACHE(const char* fileName, int16_t mode, uint32_t windowSize, POOL* pool,
                       uint8_t flags)
    : POS_CACHE(fileName, mode, windowSize, pool, flags) {}

void TEXT_CACHE::PutString(const char* text) {
  for (; *text != 0; ++text) PutChar(static_cast<unsigned char>(*text));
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
    const int16_t c = GetChar();
    if (c < 0) break;
    buffer[stored++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[stored] = 0;
  if (stored == 0) return nullptr;
  return TrimLine(buffer, trimMode);
}
