// TEXT_CACHE: a byte-stream cache for text files, CR LF on write; CR and byte 26 skipped on read.
#pragma once

#include "foundation/pos_cache.h"

class TEXT_CACHE : public POS_CACHE {
 public:
  TEXT_CACHE(const char* fileName, int16_t mode, uint32_t windowSize, POOL* pool, uint8_t flags);

  // A line feed is written as carriage return and line feed.
  void PutChar(int16_t byte) {
    if (byte == '\n') POS_CACHE::PutChar('\r');
    POS_CACHE::PutChar(byte);
  }
  void PutString(const char* text);
  // Formats into 512 characters (longer results are cut) and writes the text.
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  int16_t GetChar() {
    for (;;) {
      const int16_t c = POS_CACHE::GetChar();
      if (c != '\r' && c != 26) return c;
    }
  }
  // Reads up to size - 1 characters, through a stored line feed or the end of the file, then
  // trims the line (TrimLine); null when nothing was read or the size is 0.
  char* GetLine(char* buffer, uint16_t size, int16_t trimMode);
};
