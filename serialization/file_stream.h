// BASE_FILE_STREAM, a stream over a handle of the file layer, and FILE_STREAM, which opens the
// handle by name and closes it with itself.
#pragma once

#include <cstdint>

#include "serialization/stream.h"

class BASE_FILE_STREAM : public STREAM {
 public:
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int16_t Flush() override;
  int64_t GetSize() override;
  int16_t SetSize(int64_t size) override;
  int64_t GetPos() override;
  int16_t SetPos(int64_t position) override;
  uint16_t GetCapabilities() override { return capabilities_; }
  // Set after a failure, and always while there is no handle.
  int16_t HasError() override { return error_ != 0 || handle_ < 0 ? 1 : 0; }
  int16_t SetError(int16_t flag) override;

 protected:
  BASE_FILE_STREAM() = default;
  // Readable and writable as the access word says; sizable and seekable only for a disk file.
  void ComputeCapabilities(uint16_t access);
  bool HasDiskHandle() const { return handle_ >= 0 && (capabilities_ & kStreamSizable) != 0; }

  uint16_t capabilities_ = 0;
  int16_t error_ = 0;
  int32_t handle_ = -1;
};

class FILE_STREAM : public BASE_FILE_STREAM {
 public:
  // access and share are the file layer's words (access 2 read, 4 write, 8 create, 16 truncate).
  // A failed open leaves the stream without a handle, reporting HasError; it does not throw.
  FILE_STREAM(const char* fileName, uint16_t access, uint16_t share);
  ~FILE_STREAM() override;
};
