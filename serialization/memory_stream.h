// The memory streams: BASE_MEMORY_STREAM over a block of fixed size, BASE_DYNAMIC_MEMORY_STREAM
// over a heap block that grows by steps, and DYNAMIC_STRING_STREAM, readable as a text.
#pragma once

#include <cstdint>

#include "serialization/stream.h"

// Sizes, capacities and positions of the memory streams stay below 2^31.
class BASE_MEMORY_STREAM : public STREAM {
 public:
  // A stream over the caller's block of capacity bytes, of which the first size are content;
  // the block is not owned and never grows.
  BASE_MEMORY_STREAM(void* data, int32_t size, int32_t capacity, int16_t writable);

  int32_t Read(void* buffer, int32_t count) override;
  // Grows the block when the bytes and the reserve do not fit; after a failed growth the write
  // is short, and it never reaches into the reserve.
  int32_t Write(const void* buffer, int32_t count) override;
  int16_t Flush() override { return 0; }
  int64_t GetSize() override { return size_; }
  // New bytes are zeros; a position behind the new size moves back to it.
  int16_t SetSize(int64_t size) override;
  int64_t GetPos() override { return position_; }
  // Only positions inside the content: the size itself is refused.
  int16_t SetPos(int64_t position) override;
  uint16_t GetCapabilities() override;
  int16_t HasError() override { return error_; }
  int16_t SetError(int16_t flag) override;
  // Makes room for size bytes and the reserve: 0 or -1.
  virtual int16_t Grow(int64_t size);

 protected:
  BASE_MEMORY_STREAM() = default;
  // Whether size bytes and the reserve fit in the block.
  bool Fits(int64_t size) const { return size + reserve_ <= capacity_; }

  char* data_ = nullptr;
  int32_t size_ = 0;
  int32_t capacity_ = 0;
  int32_t position_ = 0;
  int16_t writable_ = 0;
  uint16_t reserve_ = 0;  // bytes kept free behind the content
  int16_t error_ = 0;
};

// A stream that lies in a pool frees its block when that pool drops it without its destructor (a
// stack release of an earlier object).
class BASE_DYNAMIC_MEMORY_STREAM : public BASE_MEMORY_STREAM, private POOL_HEAP_OWNER {
 public:
  // Both sizes must be at least 1, else the fatal-error routine. When the first block cannot be
  // had the stream has capacity 0 and is not writable.
  BASE_DYNAMIC_MEMORY_STREAM(int32_t initialSize, int32_t growthStep);
  ~BASE_DYNAMIC_MEMORY_STREAM() override;

  int16_t Grow(int64_t size) override;
  // The capacity that covers needed bytes, grown by increments of the smaller of the step and
  // the current capacity (at least 1); at most 2147483647.
  int32_t GrownCapacity(int64_t needed) const;

 protected:
  int32_t growthStep_;

 private:
  void ReleaseHeap() override;
};

class DYNAMIC_STRING_STREAM : public BASE_DYNAMIC_MEMORY_STREAM {
 public:
  // One byte more than asked for, kept free for the terminating zero of GetString.
  DYNAMIC_STRING_STREAM(int32_t initialSize, int32_t growthStep);

  // The content followed by a terminating zero.
  const char* GetString();
  // The same, writable in place up to the size; null when the stream has no block.
  char* GetBuffer();
};
