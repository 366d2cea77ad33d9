/*
 * Keeps a byte stream in one memory block, where reads and writes share a single position that
 * never passes the content size. A write or resize that does not fit asks the virtual Grow for
 * room: the fixed stream refuses, the dynamic one reallocates by whole increments. The string
 * stream sets one byte aside through reserve_, so that a terminating zero can be put behind the
 * content at any time. Failures go through Fail, which raises the error flag.
 */
#include "serialization/memory_stream.h"

#include <algorithm>
#include <cstring>

#include "foundation/fatal_error.h"
#include "serialization/global_memory.h"

namespace {
constexpr int64_t kMaxMemoryStreamSize = INT32_MAX;
}  // namespace

BASE_MEMORY_STREAM::BASE_MEMORY_STREAM(void* data, int32_t size, int32_t capacity, int16_t writable)
    : data_(static_cast<char*>(data)),
      size_(std::clamp<int32_t>(size, 0, std::max<int32_t>(capacity, 0))),
      capacity_(std::max<int32_t>(capacity, 0)),
      writable_(writable != 0 ? 1 : 0) {}

int32_t BASE_MEMORY_STREAM::Read(void* buffer, int32_t count) {
  if (count < 0) return Fail("Read: negative count", -1);
  // The position is at most size_, so the difference is not negative; at the end of the content it
  // is 0 and nothing is copied.
  const int32_t take = std::min(count, size_ - position_);
  if (take <= 0) return 0;
  std::memcpy(buffer, data_ + position_, static_cast<size_t>(take));
  position_ += take;
  return take;
}

int32_t BASE_MEMORY_STREAM::Write(const void* buffer, int32_t count) {
  if (writable_ == 0) return Fail("Write failed: writes not allowed", -1);
  if (count < 0) return Fail("Write: negative count", -1);
  // The sum is formed in 64 bits, because position and count together may pass 2^31.
  const int64_t end = int64_t{position_} + count;
  if (!Fits(end)) Grow(end);
  // What the block holds now, less the reserve: a failed growth cuts the write here.
  const int64_t room = int64_t{capacity_} - reserve_ - position_;
  // With a fixed block of 10 bytes, position 8 and count 5, room is 2: two bytes are copied, 2 is
  // answered and the failed Grow has raised the error flag.
  const int32_t take = static_cast<int32_t>(std::clamp<int64_t>(room, 0, count));
  if (take > 0) std::memcpy(data_ + position_, buffer, static_cast<size_t>(take));
  position_ += take;
  size_ = std::max(size_, position_);
  return take;
}

int16_t BASE_MEMORY_STREAM::SetSize(int64_t size) {
  if (writable_ == 0) return static_cast<int16_t>(Fail("SetSize not allowed", -1));
  if (size > kMaxMemoryStreamSize) {
    return static_cast<int16_t>(Fail("SetSize failed - buffers > 2GB not supported", -1));
  }
  if (size < 0) return static_cast<int16_t>(Fail("SetSize failed - negative size", -1));
  if (!Fits(size) && Grow(size) < 0) return -1;
  const int32_t newSize = static_cast<int32_t>(size);
  // The block may hold stale bytes behind the content, from before a shrink or from a growth, so
  // the gap is cleared.
  if (newSize > size_) std::memset(data_ + size_, 0, static_cast<size_t>(newSize - size_));
  size_ = newSize;
  position_ = std::min(position_, size_);
  return 0;
}

int16_t BASE_MEMORY_STREAM::SetPos(int64_t position) {
  // An empty stream refuses even position 0; SetSize(0) is the way to rewind while emptying.
  if (position < 0 || position >= size_) {
    return static_cast<int16_t>(Fail("Pos outside of buffer", -1));
  }
  position_ = static_cast<int32_t>(position);
  return 0;
}

uint16_t BASE_MEMORY_STREAM::GetCapabilities() {
  if (writable_ != 0) return kStreamReadable | kStreamWritable | kStreamSizable | kStreamSeekable;
  return kStreamReadable | kStreamSeekable;
}

int16_t BASE_MEMORY_STREAM::SetError(int16_t flag) {
  error_ = flag;
  return 0;
}

int16_t BASE_MEMORY_STREAM::Grow(int64_t /*size*/) {
  return static_cast<int16_t>(Fail("Buffer size for stream is fixed", -1));
}

BASE_DYNAMIC_MEMORY_STREAM::BASE_DYNAMIC_MEMORY_STREAM(int32_t initialSize, int32_t growthStep)
    : growthStep_(growthStep) {
  if (initialSize < 1 || growthStep < 1) {
    FatalError("Invalid sizes specified for DYNAMIC_MEMORY_STREAM constructor %ld, %ld",
               static_cast<long>(initialSize), static_cast<long>(growthStep));
  }
  // Until a block is obtained the default members stand, with capacity 0 and writable_ 0, so Write
  // and SetSize refuse after a failed allocation.
  data_ = static_cast<char*>(GlobalMemAlloc(static_cast<size_t>(initialSize)));
  if (data_ != nullptr) {
    capacity_ = initialSize;
    writable_ = 1;
    EnterPool();
  }
}

BASE_DYNAMIC_MEMORY_STREAM::~BASE_DYNAMIC_MEMORY_STREAM() {
  LeavePool();
  GlobalMemFree(data_);
}

void BASE_DYNAMIC_MEMORY_STREAM::ReleaseHeap() {
  GlobalMemFree(data_);
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
  position_ = 0;
}

int32_t BASE_DYNAMIC_MEMORY_STREAM::GrownCapacity(int64_t needed) const {
  if (needed <= capacity_) return capacity_;
  if (needed > kMaxMemoryStreamSize) return static_cast<int32_t>(kMaxMemoryStreamSize);
  // The increment is fixed for this growth; a capacity of 0 still grows by at least one byte.
  const int64_t increment = std::max<int64_t>(1, std::min(growthStep_, capacity_));
  // The division rounds up to whole increments. With capacity 1025, a larger step and 3000 bytes
  // needed, the increment is 1025, two steps are taken and the capacity becomes 3075.
  const int64_t steps = (needed - capacity_ + increment - 1) / increment;
  return static_cast<int32_t>(std::min(capacity_ + steps * increment, kMaxMemoryStreamSize));
}

int16_t BASE_DYNAMIC_MEMORY_STREAM::Grow(int64_t size) {
  // The reserve counts toward the limit, so a string stream holds at most 2147483646 bytes of
  // content.
  const int64_t needed = size + reserve_;
  if (needed < 1) return -1;
  if (needed > kMaxMemoryStreamSize) {
    return static_cast<int16_t>(Fail("MemStream: Increase buffer size failed", -1));
  }
  const int32_t capacity = GrownCapacity(needed);
  if (capacity == capacity_) return 0;
  void* grown = GlobalMemRealloc(data_, static_cast<size_t>(capacity));
  if (grown == nullptr)
    return static_cast<int16_t>(Fail("MemStream: Increase buffer size failed", -1));
  // Block and capacity change together and only after success. The block may have moved, so
  // pointers from GetString or GetBuffer do not survive a growth.
  data_ = static_cast<char*>(grown);
  capacity_ = capacity;
  return 0;
}

// The extra byte is added only below INT32_MAX to avoid overflow; an initial size of 0 becomes 1
// and passes the base check.
DYNAMIC_STRING_STREAM::DYNAMIC_STRING_STREAM(int32_t initialSize, int32_t growthStep)
    : BASE_DYNAMIC_MEMORY_STREAM(initialSize < INT32_MAX ? initialSize + 1 : INT32_MAX,
                                 growthStep) {
  reserve_ = 1;
}

const char* DYNAMIC_STRING_STREAM::GetString() {
  if (data_ == nullptr) return "";
  // Fits and the write limit keep size_ below capacity_ by the reserve, so this index lies inside
  // the block. The zero is not content, and the next write may overwrite it.
  data_[size_] = 0;
  return data_;
}

char* DYNAMIC_STRING_STREAM::GetBuffer() {
  if (data_ == nullptr) return nullptr;
  data_[size_] = 0;
  return data_;
}
