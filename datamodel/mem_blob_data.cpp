// MEM_BLOB_DATA: reservation in a private pool, byte copies, and the value file moves.
//
// A value file holds the value's bytes exactly, from offset 0 to its end, and nothing else.
#include "datamodel/mem_blob_data.h"

#include <cstring>

#include "datamodel/schema_field.h"
#include "foundation/bin_cache.h"
#include "foundation/file_layer.h"

int16_t FileSizeOf(const char* fileName, uint32_t* size) {
  *size = 0;
  const int32_t handle = FileOpen(fileName, kAccessRead);
  if (handle < 0) return -1;
  // A handle that is not a disk file has no length to take: its "0" would read as an empty file.
  const bool disk = FileIsDisk(handle);
  const int32_t length = FileLength(handle);
  FileClose(handle);
  if (!disk || length < 0) return -1;
  *size = static_cast<uint32_t>(length);
  return 0;
}

MEM_BLOB_DATA::~MEM_BLOB_DATA() {
  LeavePool();
  delete pool_;
}

void MEM_BLOB_DATA::ReleaseHeap() {
  delete pool_;
  pool_ = nullptr;
  data_ = nullptr;
  capacity_ = 0;
  length_ = 0;
}

int16_t MEM_BLOB_DATA::Reserve(uint32_t needed) {
  // The maximum comes first: a value of exactly the maximum reserves room beyond it, which
  // must not let a later, larger value past the limit.
  if (maxSize_ > 0 && needed > maxSize_) return -1;
  if (pool_ != nullptr && needed <= capacity_) return 0;
  if (needed > kLargestBlobValue) return -1;
  uint32_t capacity = needed + kBlobReserveSlack;
  if (maxSize_ > 0 && needed < maxSize_) {
    if (maxSize_ <= kBlobWholeMaximumSize) {
      capacity = maxSize_;
    } else if (capacity > maxSize_) {
      capacity = maxSize_;
    }
  }
  // The old block goes first, so that a large value never has two blocks at once.
  delete pool_;
  pool_ = nullptr;
  data_ = nullptr;
  capacity_ = 0;
  length_ = 0;
  pool_ = new POOL(static_cast<int32_t>(capacity + kBlobPoolSpare));
  EnterPool();
  data_ = static_cast<unsigned char*>(pool_->AllocRaw(static_cast<int32_t>(capacity)));
  capacity_ = capacity;
  return 0;
}

int16_t MEM_BLOB_DATA::GetData(void* buffer, uint32_t bufferSize) {
  if (bufferSize < length_) return -1;
  if (length_ > 0) std::memcpy(buffer, data_, length_);
  return 0;
}

int16_t MEM_BLOB_DATA::SetData(const void* data, uint32_t length) {
  if (length == 0) {
    Clear();
    return 0;
  }
  if (data == nullptr) return -1;
  if (Reserve(length) < 0) return -1;
  // The bytes may be this value's own: a block that holds them is never replaced.
  std::memmove(data_, data, length);
  length_ = length;
  state_ = kStateValued;
  return 0;
}

void MEM_BLOB_DATA::Clear() {
  length_ = 0;
  state_ = kStateBlank;
}

int16_t MEM_BLOB_DATA::SetValueState(uint8_t state) {
  if (state != kStateValued) Clear();
  state_ = state;
  return 0;
}

int16_t MEM_BLOB_DATA::SaveToFile(const char* fileName) {
  // The window is a heap block, not taken from this object's pool: a row of a grown list lives
  // in a pool with only a few spare bytes.
  BIN_CACHE cache(fileName, kOpenWriteNew, kBlobFileWindow, nullptr, kBlobFileCacheFlags);
  int16_t result = cache.Failed() ? -1 : 0;
  uint32_t written = 0;
  while (result == 0 && written < length_) {
    const uint32_t remaining = length_ - written;
    const uint32_t piece = remaining < kBlobWritePiece ? remaining : kBlobWritePiece;
    if (cache.Write(data_ + written, piece, 1) != 1) result = -1;
    written += piece;
  }
  // The last window reaches the file only here; a failed write-back is a failed save.
  if (cache.Close() < 0) result = -1;
  return result;
}

int16_t MEM_BLOB_DATA::LoadFromFile(const char* fileName) {
  uint32_t size = 0;
  // A file that cannot be opened is a failure, not an empty file: the value stays as it was.
  if (FileSizeOf(fileName, &size) < 0) return -1;
  if (size == 0) {
    Clear();
    return 0;
  }
  // Reserve takes a new block exactly when there is none or it is too small.
  const bool replaced = pool_ == nullptr || size > capacity_;
  if (Reserve(size) < 0) return -1;
  int16_t result = 0;
  uint32_t total = 0;
  {
    // A heap window, as in SaveToFile.
    BIN_CACHE cache(fileName, kOpenRead, kBlobFileWindow, nullptr, kBlobFileCacheFlags);
    if (cache.Failed()) result = -1;
    unsigned char piece[kBlobReadPiece];
    while (result == 0) {
      const int32_t got = cache.Read(piece, 1, kBlobReadPiece);
      if (got < 0) {
        result = -1;
      } else if (got == 0) {
        break;
      } else if (static_cast<uint32_t>(got) > capacity_ - total) {
        // The file grew beyond the room reserved for the size it had.
        result = -1;
      } else {
        std::memcpy(data_ + total, piece, static_cast<uint32_t>(got));
        total += static_cast<uint32_t>(got);
      }
    }
  }
  if (result == 0) {
    if (total == 0) {
      Clear();
    } else {
      length_ = total;
      state_ = kStateValued;
    }
    return 0;
  }
  // Bytes read over the old value, or a new block, leave nothing of the old value to keep.
  if (total > 0 || replaced) Clear();
  return result;
}

BLOB_DATA_INTERFACE* MEM_BLOB_DATA_INTERFACE_FACTORY::Create(SCHEMA_FIELD* field) {
  uint32_t maxSize = 0;
  const SCHEMA_FIELD_INFO* info = field->GetFieldInfo();
  if (info != nullptr && (info->GetType() == kTypeMemo || info->GetType() == kTypeBlob)) {
    maxSize = static_cast<const SCHEMA_BLOB_FIELD_INFO*>(info)->maxSize;
  }
  return new (PoolOf(field)) MEM_BLOB_DATA(maxSize);
}
