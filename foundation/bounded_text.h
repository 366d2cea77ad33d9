// Helpers for fixed-size text buffers: the line trimmer and the bounded copy.
#pragma once

#include <cstdint>

// mode 0: unchanged; 1: one line feed at the end removed; 2: also trailing spaces;
// 3: also leading spaces. Only the space character counts as blank. Modes above 3 act as 1.
char* TrimLine(char* line, int16_t mode);

// Copies at most n characters and writes a terminating zero at position n (n + 1 bytes).
void CopyBounded(char* destination, const char* source, uint32_t n);

// Fills a caller's output buffer of the given size: at most size - 1 characters and a
// terminating zero; a size of 0 (or no buffer) receives nothing.
void CopyToOutput(char* output, uint32_t size, const char* text);
