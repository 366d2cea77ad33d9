/*
 * Passes stream calls on to a file-layer handle. The constructor opens the handle and then derives
 * the capability bits from it and from the access word; later calls test those bits first, so an
 * operation the opening did not allow never reaches the handle. Reading, writing, resizing and
 * seeking pass their failures to Fail, while Flush, GetSize and GetPos only return a value.
 */
#include "serialization/file_stream.h"

#include <cstdio>

#include "foundation/file_layer.h"
#include "serialization/file_64.h"

int32_t BASE_FILE_STREAM::Read(void* buffer, int32_t count) {
  if ((capabilities_ & kStreamReadable) == 0) return Fail("File not in read mode", -1);
  if (count < 0) return Fail("File read failed", -1);
  const int32_t result = FileRead(handle_, buffer, static_cast<uint32_t>(count));
  // The layer's own negative code goes back to the caller; Fail's return value is not used here.
  if (result < 0) Fail("File read failed", result);
  return result;
}

int32_t BASE_FILE_STREAM::Write(const void* buffer, int32_t count) {
  if ((capabilities_ & kStreamWritable) == 0) return Fail("File not in write mode", -1);
  if (count < 0) return Fail("File write failed", -1);
  const int32_t result = FileWrite(handle_, buffer, static_cast<uint32_t>(count));
  if (result < 0) Fail("File write failed", result);
  return result;
}

int16_t BASE_FILE_STREAM::Flush() {
  // A stream that cannot write has nothing to flush, which counts as success.
  if ((capabilities_ & kStreamWritable) == 0) return 0;
  return FileFlush(handle_) == 0 ? 0 : -1;
}

int64_t BASE_FILE_STREAM::GetSize() { return HasDiskHandle() ? FileSize64(handle_) : -1; }

int16_t BASE_FILE_STREAM::SetSize(int64_t size) {
  if (!HasDiskHandle()) return static_cast<int16_t>(Fail("Not a sizable file", -1));
  const int16_t result = FileTruncate64(handle_, size);
  if (result < 0) Fail("SetSize", result);
  return result;
}

int64_t BASE_FILE_STREAM::GetPos() { return HasDiskHandle() ? FileTell64(handle_) : -1; }

int16_t BASE_FILE_STREAM::SetPos(int64_t position) {
  if ((capabilities_ & kStreamSeekable) == 0) {
    return static_cast<int16_t>(Fail("Not a seekable file", -1));
  }
  const int16_t result = FileSeek64(handle_, position);
  if (result < 0) Fail("SetPos Failed", result);
  return result;
}

int16_t BASE_FILE_STREAM::SetError(int16_t flag) {
  error_ = flag;
  return 0;
}

// Needs handle_ set beforehand. Without a handle the bits stay 0, so Read and Write are refused by
// their first test.
void BASE_FILE_STREAM::ComputeCapabilities(uint16_t access) {
  capabilities_ = 0;
  if (handle_ < 0) return;
  if (FileIsDisk(handle_)) capabilities_ = kStreamSizable | kStreamSeekable;
  if ((access & kAccessRead) != 0) capabilities_ |= kStreamReadable;
  if ((access & kAccessWrite) != 0) capabilities_ |= kStreamWritable;
}

FILE_STREAM::FILE_STREAM(const char* fileName, uint16_t access, uint16_t share) {
  handle_ = FileOpenShared(fileName, access, share);
  if (handle_ < 0) {
    error_ = 1;
    char text[300];
    // snprintf cuts a long name so that the message, with its terminator, fits the 300 bytes.
    std::snprintf(text, sizeof text, "Error opening %s", fileName != nullptr ? fileName : "");
    Fail(text, -1);
  }
  ComputeCapabilities(access);
}

FILE_STREAM::~FILE_STREAM() {
  if (handle_ >= 0) FileClose(handle_);
}
