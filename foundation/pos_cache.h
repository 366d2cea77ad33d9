// POS_CACHE: a cache of 1-byte records read and written as a byte stream with a position.
#pragma once

#include "foundation/cache.h"

class POS_CACHE : public CACHE {
 public:
  // The position starts at 0, or at the end of the file in mode 3 (append).
  POS_CACHE(const char* fileName, int16_t mode, uint32_t windowSize, POOL* pool, uint8_t flags);

  int16_t ChangeSize(int32_t records) override;

  // origin 0 start, 1 current position, 2 end of file; other values count as 0. No bounds check.
  int16_t Seek(int32_t offset, int16_t origin);
  void Rewind();
  int16_t GetChar() {
    if (error_ == 0 && position_ < length_ && InWindow(position_)) {
      return buffer_[position_++ - first_];
    }
    return GetCharSlow();
  }
  void PutChar(int16_t byte) {
    if (error_ == 0 && InWindow(position_)) {
      const int32_t offset = position_ - first_;
      buffer_[offset] = static_cast<unsigned char>(byte);
      MarkDirty(offset);
      if (position_ >= length_) length_ = position_ + 1;
      ++position_;
      return;
    }
    PutCharSlow(byte);
  }

  // count bytes in a row, exactly as that many PutChar calls write them, copied a window's worth
  // at a time.
  void PutBytes(const char* bytes, uint32_t count);

  int32_t Position() const { return position_; }
  bool AtEnd() const { return endOfFile_ != 0; }

 protected:
  int16_t GetCharSlow();
  void PutCharSlow(int16_t byte);

  int32_t position_ = 0;
  uint8_t endOfFile_ = 0;
};
