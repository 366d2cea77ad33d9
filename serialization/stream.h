// STREAM: the byte stream with 64-bit positions and capability bits that the record serializers
// read and write through, and its formatted-output helpers.
#pragma once

#include <cstdint>

#include "foundation/pool.h"

// Capability bits answered by GetCapabilities.
inline constexpr uint16_t kStreamReadable = 1;
inline constexpr uint16_t kStreamWritable = 2;
inline constexpr uint16_t kStreamSizable = 16;
inline constexpr uint16_t kStreamSeekable = 64;

// Printf formats into a buffer of this size; longer output is cut.
inline constexpr uint32_t kStreamPrintfBuffer = 1024;

// Read and Write answer the bytes moved (0 at the end of the input) or a negative value; sizes
// and positions are -1 when the stream cannot tell; the other operations answer 0 or a negative
// status. A negative count moves nothing and fails.
class STREAM : public NEW_VIA_POOL {
 public:
  STREAM() = default;
  STREAM(const STREAM&) = delete;
  STREAM& operator=(const STREAM&) = delete;
  virtual ~STREAM() = default;

  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  virtual int16_t Flush() = 0;
  virtual int64_t GetSize() = 0;
  virtual int16_t SetSize(int64_t size) = 0;
  virtual int64_t GetPos() = 0;
  virtual int16_t SetPos(int64_t position) = 0;
  virtual uint16_t GetCapabilities() = 0;
  virtual int16_t HasError() = 0;
  virtual int16_t SetError(int16_t flag) = 0;
  // Raises the error flag when code is negative and answers code. The text names the failure
  // for a subclass that wants to report it; none of ours shows it.
  virtual int32_t Fail(const char* text, int32_t code);

  // Write of the whole buffer: 0, the negative result of Write, or -1 after a short write.
  int32_t CheckedWrite(const void* buffer, int32_t count);
  // CheckedWrite of the text without its terminating zero.
  int32_t WriteString(const char* text);
  // Formats in the C locale into kStreamPrintfBuffer bytes and writes the text: 0 or -1.
  int32_t Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
};
