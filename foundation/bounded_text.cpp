#include "foundation/bounded_text.h"

#include <cstring>

char* TrimLine(char* line, int16_t mode) {
  if (mode == 0 || line == nullptr) return line;
  if (mode > 3 || mode < 0) mode = 1;
  if (mode == 3) {
    size_t lead = 0;
    while (line[lead] == ' ') ++lead;
    if (lead > 0) std::memmove(line, line + lead, std::strlen(line + lead) + 1);
  }
  size_t length = std::strlen(line);
  if (length > 0 && line[length - 1] == '\n') line[--length] = 0;
  if (mode >= 2) {
    while (length > 0 && line[length - 1] == ' ') line[--length] = 0;
  }
  return line;
}

void CopyToOutput(char* output, uint32_t size, const char* text) {
  if (output == nullptr || size == 0) return;
  const size_t copied = strnlen(text, size - 1u);
  std::memcpy(output, text, copied);
  output[copied] = 0;
}

void CopyBounded(char* destination, const char* source, uint32_t n) {
  const size_t length = strnlen(source, n);
  std::memmove(destination, source, length);
  // The zero goes at position n; the characters in between, if the source was shorter, are
  // zeros too, as a bounded copy leaves them.
  std::memset(destination + length, 0, size_t{n} - length + 1);
}
