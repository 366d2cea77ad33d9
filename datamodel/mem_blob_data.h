// MEM_BLOB_DATA: the byte storage of a memo or blob value in a private pool of its own, moved to
// and from files whole; MEM_BLOB_DATA_INTERFACE_FACTORY makes it for a new field.
#pragma once

#include <cstdint>

#include "datamodel/blob_data.h"
#include "foundation/pool.h"

// Room reserved beyond a value so that small edits do not reserve again; a maximum up to the
// whole-maximum size is reserved at once.
inline constexpr uint32_t kBlobReserveSlack = 1024;
inline constexpr uint32_t kBlobWholeMaximumSize = 15000;
// Bytes a private pool holds beyond its data block.
inline constexpr uint32_t kBlobPoolSpare = 16;
// The largest value a private pool can hold: the pool's size is a 32-bit signed count and must
// take the value, its slack and the spare bytes.
inline constexpr uint32_t kLargestBlobValue = 2147483647u - kBlobReserveSlack - kBlobPoolSpare;
// Files are written in pieces of at most 16000 bytes and read in pieces of 4096.
inline constexpr uint32_t kBlobWritePiece = 16000;
inline constexpr uint32_t kBlobReadPiece = 4096;
// Caches on value files: a 512-byte window in a heap block (never from the pool of a field or
// storage, which may have no room to spare); an open failure is left to the caller and an I/O
// failure is a status, never fatal.
inline constexpr uint16_t kBlobFileWindow = 512;
inline constexpr uint8_t kBlobFileCacheFlags = 4;

// The length of a file through the file layer (opened for reading, measured, closed). -1 when
// the file cannot be opened or has no length to give (a pipe, a terminal, or a length between
// 2 and 4 GB, which the file layer answers as negative); longer files measure 2,147,483,647
// bytes, more than any value may hold.
int16_t FileSizeOf(const char* fileName, uint32_t* size);

// A value that lies in a pool frees its private pool when that pool gives it back without its
// destructor (a record dropped with its pool).
class MEM_BLOB_DATA : public BLOB_DATA_INTERFACE, private POOL_HEAP_OWNER {
 public:
  // A maximum size of 0 sets no limit. The new value is blank, with no block reserved.
  explicit MEM_BLOB_DATA(uint32_t maxSize) : maxSize_(maxSize) {}
  ~MEM_BLOB_DATA() override;

  // A new or emptied file holding exactly the bytes; a blank value gives an empty file.
  int16_t SaveToFile(const char* fileName) override;
  // The whole file becomes the value; an empty file blanks it. A file that cannot be opened, or
  // one above the maximum, leaves the value as it was. A read that fails (also a file that reads
  // shorter than the length it gave) answers -1 and blanks the value once bytes were read or a
  // new block was taken for the file; before either, the old bytes are intact and stay.
  int16_t LoadFromFile(const char* fileName) override;
  int16_t GetData(void* buffer, uint32_t bufferSize) override;
  int16_t SetData(const void* data, uint32_t length) override;
  uint32_t GetSize() override { return length_; }
  void Clear() override;
  int16_t SetValueState(uint8_t state) override;
  uint8_t GetValueState() override { return state_; }

  // Makes room for needed bytes. The bytes held before are not kept when a new block is taken:
  // every caller writes the whole value afterwards. -1 when the value would exceed the maximum.
  int16_t Reserve(uint32_t needed);

  uint32_t Capacity() const { return capacity_; }
  uint32_t MaxSize() const { return maxSize_; }
  const unsigned char* Data() const { return data_; }

 private:
  void ReleaseHeap() override;

  // Null until the first reservation.
  POOL* pool_ = nullptr;
  unsigned char* data_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t length_ = 0;
  uint32_t maxSize_;
  // 0 valued, 1 blank, 2 inappropriate, 3 unknown.
  uint8_t state_ = 1;
};

class MEM_BLOB_DATA_INTERFACE_FACTORY : public BLOB_DATA_INTERFACE_FACTORY {
 public:
  // A MEM_BLOB_DATA in the field's pool, with the maximum size of the field's descriptor.
  BLOB_DATA_INTERFACE* Create(SCHEMA_FIELD* field) override;
};
