// The decimal numbers of the engine's data texts (rule-table columns, rule-number entries): read
// from the start of a text as the C library's atol reads one, and held within 32 bits.
#pragma once

#include <cstdint>

// Leading white space is skipped, an optional sign taken, then decimal digits up to the first
// other character; a text without digits (or no text) reads as 0. A number beyond 32 bits is held
// at INT32_MIN or INT32_MAX rather than wrapped.
int32_t ReadDecimalNumber(const char* text);
