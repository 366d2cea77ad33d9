// BIN_CACHE: a byte-stream cache for binary files (little-endian items).
#pragma once

#include "foundation/pos_cache.h"

class BIN_CACHE : public POS_CACHE {
 public:
  BIN_CACHE(const char* fileName, int16_t mode, uint32_t windowSize, POOL* pool, uint8_t flags);

  // Whole items copied (fewer at the end of the file), or -1 when the error flag is set, also
  // when a window load fails during the call.
  int32_t Read(void* buffer, uint32_t itemSize, uint32_t itemCount);
  int32_t ReadU16(void* buffer) { return Read(buffer, 2, 1); }
  int32_t ReadU32(void* buffer) { return Read(buffer, 4, 1); }
  // Whole items written, stopping at the first failure.
  int32_t Write(const void* buffer, uint32_t itemSize, uint32_t itemCount);
};
