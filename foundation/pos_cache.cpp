/*
 * Reads and writes a file as a byte stream over a cache of 1-byte records, so a record number is
 * also a byte offset. The inline GetChar and PutChar work straight in the cached window and fall
 * back to the slow versions here, which go through ReadRecord and WriteRecord. All of them share
 * position_, and a nonzero error_ blocks reading and writing; Rewind clears it.
 */
#include "foundation/pos_cache.h"

#include <cstring>

#include "foundation/file_layer.h"

POS_CACHE::POS_CACHE(const char* fileName, int16_t mode, uint32_t windowSize, POOL* pool,
                     uint8_t flags)
    : CACHE(fileName, mode, 1, windowSize, pool, flags) {
  if (mode == kOpenAppend) position_ = length_;
}

int16_t POS_CACHE::ChangeSize(int32_t records) {
  const int16_t result = CACHE::ChangeSize(records);
  // A position past the new end would leave a gap of zeros at the next write.
  if (position_ > length_) position_ = length_;
  endOfFile_ = 0;
  return result;
}

int16_t POS_CACHE::Seek(int32_t offset, int16_t origin) {
  const int64_t base = origin == 1 ? position_ : origin == 2 ? length_ : 0;
  // Summed in 64 bits: position 2,147,483,000 plus 1,000 is held at INT32_MAX instead of wrapping
  // negative.
  const int64_t target = base + offset;
  position_ = target < 0 ? 0 : target > INT32_MAX ? INT32_MAX : static_cast<int32_t>(target);
  endOfFile_ = 0;
  return 0;
}

void POS_CACHE::Rewind() {
  error_ = 0;
  Seek(0, 0);
}

int16_t POS_CACHE::GetCharSlow() {
  if (error_ != 0) return -1;
  if (position_ >= length_) {
    endOfFile_ = 1;
    return -1;
  }
  unsigned char byte;
  const int16_t got = ReadRecord(&byte, position_);
  if (got == 1) {
    ++position_;
    // An unsigned byte gives 0 to 255, so 0xFF stays distinct from the -1 of a failed read.
    return byte;
  }
  // A pipe that has run dry has set the length to where it ended.
  if (got == 0 || position_ >= length_) endOfFile_ = 1;
  return -1;
}

void POS_CACHE::PutBytes(const char* bytes, uint32_t count) {
  while (count > 0) {
    if (error_ != 0 || !InWindow(position_)) {
      // Moves the window, or fails as PutChar does.
      PutChar(static_cast<unsigned char>(*bytes++));
      // Counted off even when the write failed, so the loop also ends under a standing error.
      --count;
      continue;
    }
    const int32_t offset = position_ - first_;
    // last_ is inclusive: position 4,090 with last_ 4,095 leaves room for 6 bytes.
    const uint32_t room = static_cast<uint32_t>(last_ - position_) + 1u;
    const uint32_t n = count < room ? count : room;
    std::memcpy(buffer_ + offset, bytes, n);
    MarkDirty(offset);
    MarkDirty(offset + static_cast<int32_t>(n) - 1);
    position_ += static_cast<int32_t>(n);
    if (position_ > length_) length_ = position_;
    bytes += n;
    count -= n;
  }
}

void POS_CACHE::PutCharSlow(int16_t byte) {
  if (error_ != 0) return;
  const unsigned char value = static_cast<unsigned char>(byte);
  if (WriteRecord(&value, position_) == 1) ++position_;
}
