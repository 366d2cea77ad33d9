// BUFFERED_STREAM, one pool block of buffering over an inner stream for reading or writing, and
// BUFFERED_FILE_STREAM, which buffers a FILE_STREAM of its own.
#pragma once

#include <cstdint>

#include "serialization/stream.h"

class BUFFERED_STREAM : public STREAM {
 public:
  // The buffer is taken from the pool of this object; the inner stream is not owned.
  BUFFERED_STREAM(STREAM* inner, uint16_t bufferSize);
  // Writes a dirty buffer out.
  ~BUFFERED_STREAM() override;

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int16_t Flush() override;
  int64_t GetSize() override;
  int16_t SetSize(int64_t size) override;
  int64_t GetPos() override;
  int16_t SetPos(int64_t position) override;
  uint16_t GetCapabilities() override { return inner_->GetCapabilities(); }
  int16_t HasError() override { return inner_->HasError(); }
  int16_t SetError(int16_t flag) override { return inner_->SetError(flag); }

 protected:
  enum State : uint8_t { kIdle = 0, kReadFilled = 1, kWriteDirty = 2 };

  // For a subclass that makes its inner stream after the buffer.
  explicit BUFFERED_STREAM(uint16_t bufferSize);

  // Reads a buffer's worth from the inner stream's position: the inner result.
  int32_t FillBuffer();
  void BeginWriteBuffer();
  // Writes the filled bytes and leaves the inner stream at the logical position: 0 or -1.
  int16_t FlushBuffer();

  STREAM* inner_ = nullptr;
  char* buffer_;
  uint16_t bufferSize_;
  uint16_t filled_ = 0;
  uint16_t cursor_ = 0;
  int64_t base_ = 0;  // the inner position of buffer byte 0
  State state_ = kIdle;
};

class BUFFERED_FILE_STREAM : public BUFFERED_STREAM {
 public:
  // A FILE_STREAM (file name, access, share) in the pool of this object as the inner stream.
  BUFFERED_FILE_STREAM(const char* fileName, uint16_t access, uint16_t share, uint16_t bufferSize);
  // Flushes, then destroys the file stream, which closes the file.
  ~BUFFERED_FILE_STREAM() override;
};
