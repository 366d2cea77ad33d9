/*
 * Keeps one block of bytes over the inner stream, either read ahead or waiting to be written, with
 * state_ telling which. The logical position is base_ plus cursor_ while the block is in use and
 * the inner stream's own position when idle. Changing from writing to reading flushes the block,
 * and changing from reading to writing first moves the inner stream back to the logical position.
 * Requests of at least a buffer's size go straight to the inner stream once the block is idle.
 */
#include "serialization/buffered_stream.h"

#include <algorithm>
#include <cstring>

#include "serialization/file_stream.h"

BUFFERED_STREAM::BUFFERED_STREAM(uint16_t bufferSize)
    : buffer_(static_cast<char*>(PoolOf(this)->Alloc(bufferSize))), bufferSize_(bufferSize) {}

BUFFERED_STREAM::BUFFERED_STREAM(STREAM* inner, uint16_t bufferSize) : BUFFERED_STREAM(bufferSize) {
  inner_ = inner;
}

BUFFERED_STREAM::~BUFFERED_STREAM() {
  // The inner stream is null here when BUFFERED_FILE_STREAM has already flushed and deleted it.
  if (state_ == kWriteDirty && inner_ != nullptr) FlushBuffer();
}

int32_t BUFFERED_STREAM::FillBuffer() {
  state_ = kReadFilled;
  // Taken before the read, which moves the inner position past the block.
  base_ = inner_->GetPos();
  cursor_ = 0;
  const int32_t result = inner_->Read(buffer_, bufferSize_);
  filled_ = result > 0 ? static_cast<uint16_t>(result) : 0;
  // An empty buffer holds nothing to serve, so the stream goes on as if it had not been filled.
  if (filled_ == 0) state_ = kIdle;
  return result;
}

void BUFFERED_STREAM::BeginWriteBuffer() {
  state_ = kWriteDirty;
  base_ = inner_->GetPos();
  filled_ = 0;
  cursor_ = 0;
}

int16_t BUFFERED_STREAM::FlushBuffer() {
  state_ = kIdle;
  const int32_t written = filled_ > 0 ? inner_->Write(buffer_, filled_) : 0;
  // A short write counts as a failure. For the seek below, take base_ 100, 50 bytes filled and the
  // cursor set back to 20: the write leaves the inner stream at 150 and it is moved to 120.
  int16_t result = written == filled_ ? 0 : -1;
  // A seek back inside the dirty buffer moved only the cursor; the inner stream, now behind the
  // last filled byte, must stand where the next read or write belongs.
  if (result == 0 && cursor_ < filled_ && base_ >= 0 && inner_->SetPos(base_ + cursor_) < 0) {
    result = -1;
  }
  filled_ = 0;
  cursor_ = 0;
  return result;
}

int32_t BUFFERED_STREAM::Read(void* buffer, int32_t count) {
  if (count < 0) return Fail("Read: negative count", -1);
  if (state_ == kWriteDirty && FlushBuffer() < 0) return -1;
  char* target = static_cast<char*>(buffer);
  int32_t total = 0;
  while (total < count) {
    const int32_t wanted = count - total;
    if (state_ == kIdle) {
      // With a buffer of 4,096 bytes and 100 still unread, a read of 10,000 copies those 100 and
      // fetches the other 9,900 directly. The direct read ends the call even when it comes back
      // short.
      if (wanted >= bufferSize_) {
        const int32_t result = inner_->Read(target + total, wanted);
        return result < 0 ? result : total + result;
      }
      const int32_t result = FillBuffer();
      if (result < 0) return result;
      if (filled_ == 0) break;
    }
    const int32_t take = std::min<int32_t>(wanted, filled_ - cursor_);
    std::memcpy(target + total, buffer_ + cursor_, static_cast<size_t>(take));
    cursor_ = static_cast<uint16_t>(cursor_ + take);
    total += take;
    // Once the block is used up, the inner stream stands exactly at the logical position, so no
    // seek is needed.
    if (cursor_ == filled_) state_ = kIdle;
  }
  return total;
}

int32_t BUFFERED_STREAM::Write(const void* buffer, int32_t count) {
  if (count < 0) return Fail("Write: negative count", -1);
  if (state_ == kReadFilled) {
    state_ = kIdle;
    // The inner stream is ahead by the bytes read but not yet consumed; writing without this seek
    // would put the data after them.
    if (base_ < 0 || inner_->SetPos(base_ + cursor_) < 0) return -1;
  }
  const char* source = static_cast<const char*>(buffer);
  int32_t total = 0;
  while (total < count) {
    const int32_t wanted = count - total;
    if (state_ == kIdle) {
      if (wanted >= bufferSize_) {
        const int32_t result = inner_->Write(source + total, wanted);
        return result < 0 ? result : total + result;
      }
      BeginWriteBuffer();
    }
    const int32_t take = std::min<int32_t>(wanted, bufferSize_ - cursor_);
    std::memcpy(buffer_ + cursor_, source + total, static_cast<size_t>(take));
    cursor_ = static_cast<uint16_t>(cursor_ + take);
    // After a seek back the cursor may lie before the end of the dirty bytes: with 50 filled,
    // writing 10 at 20 leaves 50 filled.
    filled_ = std::max(filled_, cursor_);
    total += take;
    // A full block is flushed at once, so each pass of the loop has room for at least one byte.
    if (cursor_ == bufferSize_ && FlushBuffer() < 0) return -1;
  }
  return total;
}

int16_t BUFFERED_STREAM::Flush() {
  if (state_ == kWriteDirty && FlushBuffer() < 0) return -1;
  return inner_->Flush();
}

int64_t BUFFERED_STREAM::GetSize() {
  if (state_ == kWriteDirty && FlushBuffer() < 0) return -1;
  return inner_->GetSize();
}

int16_t BUFFERED_STREAM::SetSize(int64_t size) {
  if (state_ == kWriteDirty && FlushBuffer() < 0) return -1;
  return inner_->SetSize(size);
}

int64_t BUFFERED_STREAM::GetPos() {
  if (state_ == kIdle) return inner_->GetPos();
  return base_ < 0 ? base_ : base_ + cursor_;
}

int16_t BUFFERED_STREAM::SetPos(int64_t position) {
  // A seek inside the block moves only the cursor. The position just after the last filled byte
  // already goes to the inner stream.
  if (state_ != kIdle && base_ >= 0 && position >= base_ && position < base_ + filled_) {
    cursor_ = static_cast<uint16_t>(position - base_);
    return 0;
  }
  const int16_t flushed = state_ == kWriteDirty ? FlushBuffer() : int16_t{0};
  state_ = kIdle;
  const int16_t result = inner_->SetPos(position);
  return flushed < 0 ? int16_t{-1} : result;
}

BUFFERED_FILE_STREAM::BUFFERED_FILE_STREAM(const char* fileName, uint16_t access, uint16_t share,
                                           uint16_t bufferSize)
    : BUFFERED_STREAM(bufferSize) {
  inner_ = new (PoolOf(this)) FILE_STREAM(fileName, access, share);
}

BUFFERED_FILE_STREAM::~BUFFERED_FILE_STREAM() {
  // Must happen here, while the inner stream exists; the base destructor runs after it is gone.
  Flush();
  delete inner_;
  inner_ = nullptr;
}
