#include "foundation/bin_cache.h"

#include <cstring>

BIN_CACHE::BIN_CACHE(const char* fileName, int16_t mode, uint32_t windowSize, POOL* pool,
                     uint8_t flags)
    : POS_CACHE(fileName, mode, windowSize, pool, flags) {}

int32_t BIN_CACHE::Read(void* buffer, uint32_t itemSize, uint32_t itemCount) {
  if (error_ != 0) return -1;
  if (itemSize == 0 || itemCount == 0) return 0;
  const uint64_t wanted = uint64_t{itemSize} * itemCount;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  uint64_t copied = 0;
  while (copied < wanted) {
    if (position_ >= length_) {
      endOfFile_ = 1;
      break;
    }
    if (!InWindow(position_)) {
      unsigned char byte;
      // Loads the window that holds the position, or fails.
      if (ReadRecord(&byte, position_) != 1) {
        if (position_ >= length_) endOfFile_ = 1;
        break;
      }
    }
    // Copy what the window holds from the position on, up to the end of the file.
    int64_t available = int64_t{last_} - position_ + 1;
    if (available > int64_t{length_} - position_) available = int64_t{length_} - position_;
    uint64_t chunk = wanted - copied;
    if (chunk > static_cast<uint64_t>(available)) chunk = static_cast<uint64_t>(available);
    std::memcpy(out + copied, buffer_ + (position_ - first_), chunk);
    copied += chunk;
    position_ += static_cast<int32_t>(chunk);
  }
  // A load that failed in this call is a failure, not a short read at the end of the file.
  if (error_ != 0) return -1;
  return static_cast<int32_t>(copied / itemSize);
}

int32_t BIN_CACHE::Write(const void* buffer, uint32_t itemSize, uint32_t itemCount) {
  const unsigned char* in = static_cast<const unsigned char*>(buffer);
  uint32_t items = 0;
  for (; items < itemCount; ++items) {
    for (uint32_t i = 0; i < itemSize; ++i) {
      if (error_ != 0) return static_cast<int32_t>(items);
      PutChar(*in++);
      if (error_ != 0) return static_cast<int32_t>(items);
    }
  }
  return static_cast<int32_t>(items);
}
