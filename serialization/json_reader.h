// JSON_READER: feeds a stream or file in chunks through the yajl parser to a processor, and
// YAJL_PARSE_STATE, the parse under way as the processor sees it.
#pragma once

#include <cstdint>

#include "foundation/pool.h"
#include "serialization/json_processor.h"

class STREAM;
struct yajl_handle_t;

// Input is read and parsed in chunks of this size.
inline constexpr int32_t kJsonChunkSize = 4096;

class YAJL_PARSE_STATE : public JSON_PARSE_STATE {
 public:
  // The chunk buffer of chunkSize bytes is taken from the pool of this object.
  YAJL_PARSE_STATE(yajl_handle_t* handle, int32_t chunkSize);

  // The bytes yajl has consumed of the current chunk plus the chunk's offset in the input.
  int64_t GetOffset() override;

  char* Chunk() const { return chunk_; }
  void SetChunkOffset(int64_t offset) { chunkOffset_ = offset; }

 private:
  int64_t chunkOffset_ = 0;
  yajl_handle_t* handle_;
};

// A reader that lies in a pool frees its parser handle when that pool drops it without its
// destructor (a stack release of an earlier object).
class JSON_READER : public NEW_VIA_POOL, private POOL_HEAP_OWNER {
 public:
  JSON_READER() = default;
  JSON_READER(const JSON_READER&) = delete;
  JSON_READER& operator=(const JSON_READER&) = delete;
  ~JSON_READER() override;

  // Binds the processor (not owned) and makes the parser: 0, or -1 when yajl cannot make one.
  int16_t Init(BASE_JSON_PROCESSOR* processor);
  // Reads the stream from its position to its end (or until the processor stops the reading):
  // 0, or -1 after a read failure, a syntax error, a cancelled event or a failing EndParse.
  int16_t Parse(STREAM* stream);
  // Parse of the named file through a buffered file stream; a file that cannot be opened
  // answers -1 without a message.
  int16_t ParseFile(const char* fileName);

 protected:
  BASE_JSON_PROCESSOR* processor_ = nullptr;

 private:
  // A yajl handle serves one document: each parse after the first gets a fresh one.
  bool RenewHandle();
  void ReleaseHeap() override;

  yajl_handle_t* handle_ = nullptr;
  bool handleUsed_ = false;
  YAJL_PARSE_STATE* state_ = nullptr;
};
