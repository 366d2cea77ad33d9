// CACHE: one window of records over a file, written back only where it changed.
#include "foundation/cache.h"

#include <cstring>

#include "build_variant.h"
#include "foundation/fatal_error.h"
#include "foundation/file_layer.h"

namespace {

// What a failing window load reports, by step; the older foundation says "load" for all.
const char* LoadFailureWord(const char* detailed) {
  if constexpr (build_variant::kDetailedLoadFailureWords) return detailed;
  return "load";
}

}  // namespace

void* CACHE::operator new(std::size_t size, POOL* pool) {
  return NEW_VIA_POOL::operator new(size, pool);
}

CACHE::CACHE(const char* fileName, int16_t mode, uint32_t recordSize, uint32_t windowSize,
             POOL* pool, uint8_t flags)
    : pool_(pool), flags_(flags), mode_(mode) {
  // Window counts are 16-bit all the way to the platform call, so a window stays below 64 KB.
  if (recordSize > kMax16BitBlock || windowSize > kMax16BitBlock ||
      uint64_t{recordSize} * windowSize > kMax16BitBlock) {
    FatalError("64K violation");
  }
  recordSize_ = static_cast<uint16_t>(recordSize == 0 ? 1 : recordSize);
  windowSize_ = static_cast<uint16_t>(windowSize == 0 ? 1 : windowSize);
  const uint32_t bytes = uint32_t{recordSize_} * windowSize_;
  buffer_ = static_cast<unsigned char*>(pool_ != nullptr ? pool_->AllocObject(bytes)
                                                         : AllocMainMemory(bytes));
  if (pool_ == nullptr) EnterPool();
  writeOnly_ = mode == kOpenWriteNew || mode == kOpenAppend;
  readOnly_ = mode == kOpenRead;
  handle_ = FileOpenShared(fileName, AccessOfMode(mode), ShareOfMode(mode));
  if (handle_ < 0) {
    if (flags_ <= 1) {
      const bool creates = mode == kOpenWriteNew || mode == kOpenReadWriteNew;
      FatalError("Can not %s \"%s\"", creates ? "create" : "access", fileName);
    }
    error_ = 1;
  } else {
    isDisk_ = FileIsDisk(handle_);
  }
  ResetWindow();
}

CACHE::~CACHE() {
  LeavePool();
  Close();
  if (pool_ != nullptr) {
    ReleasePoolBlock(buffer_);
  } else {
    FreeMainMemory(buffer_);
  }
}

void CACHE::ReleaseHeap() {
  if (pool_ != nullptr) return;
  FreeMainMemory(buffer_);
  buffer_ = nullptr;
}

int16_t CACHE::IoFailure(const char* operation) {
  if (error_ != 0) return -1;
  error_ = 1;
  if ((flags_ & kCacheFatalIo) != 0) FatalError("I/O FAILED (%s): Program Halted", operation);
  return -1;
}

int32_t CACHE::MeasureLength() {
  if (handle_ < 0) return -1;
  if constexpr (build_variant::kSequentialNonDiskHandles) {
    if (!isDisk_) {
      if (writeOnly_) return 0;
      if (readOnly_) return 0x7FFFFFF;
    }
  }
  if (writeOnly_ || readOnly_) return FileLength(handle_);
  // Records that another writer appended after the size was taken still count.
  int32_t position = FileSeek(handle_, 0, 2);
  if (position < 0) return -1;
  position -= position % recordSize_;
  if (FileSeek(handle_, position, 0) < 0) return -1;
  unsigned char* probe = buffer_;
  while (FileRead(handle_, probe, recordSize_) == recordSize_) {
    if (position > INT32_MAX - recordSize_) break;
    position += recordSize_;
  }
  return position;
}

void CACHE::ResetWindow() {
  last_ = -1;
  ClearDirty();
  const int32_t bytes = MeasureLength();
  if (bytes < 0) {
    length_ = 0;
    IoFailure("filelength");
    return;
  }
  length_ = bytes / recordSize_;
  diskLength_ = length_;
}

int16_t CACHE::Load(int32_t record) {
  if (Flush() < 0) return -1;
  const uint32_t windowBytes = uint32_t{recordSize_} * windowSize_;
  first_ = record;
  // The last record number a file of 32-bit offsets can hold is kept out of every window, so
  // that moving past it cannot overflow.
  last_ = record > kLastRecord - windowSize_ ? kLastRecord - 1 : record + windowSize_ - 1;
  if (writeOnly_ || record >= length_) {
    std::memset(buffer_, 0, windowBytes);
    return 0;
  }
  const int32_t expected = length_ - record < windowSize_ ? length_ - record : windowSize_;
  const int64_t offset = int64_t{record} * recordSize_;
  const bool sequential = build_variant::kSequentialNonDiskHandles && !isDisk_;
  if (offset > INT32_MAX ||
      (!isDisk_ && FileSeek(handle_, static_cast<int32_t>(offset), 0) < 0)) {
    // A pipe cannot seek, but a window that directly follows the previous one needs no seek.
    if (!(sequential && record == nextSequentialRecord_)) {
      last_ = -1;
      return IoFailure(LoadFailureWord("load seek"));
    }
  }
  // A disk file is read at the window's offset in one call; anything else from where it stands.
  const int32_t got = isDisk_ ? FileReadAt(handle_, static_cast<int32_t>(offset), buffer_, windowBytes)
                              : FileRead(handle_, buffer_, windowBytes);
  if (got < 0) {
    last_ = -1;
    return IoFailure(LoadFailureWord("load read"));
  }
  if (static_cast<uint32_t>(got) < windowBytes) {
    std::memset(buffer_ + got, 0, windowBytes - static_cast<uint32_t>(got));
  }
  if (sequential) {
    if (got == 0) {
      length_ = first_;
      last_ = -1;
      return -1;
    }
    if (static_cast<uint32_t>(got) < windowBytes) last_ = first_ + got / recordSize_ - 1;
    nextSequentialRecord_ = last_ + 1;
    return 0;
  }
  if (got < expected * recordSize_) {
    last_ = -1;
    return IoFailure(LoadFailureWord("load numBlocks"));
  }
  return 0;
}

int16_t CACHE::Refresh() {
  if (handle_ < 0) return -1;
  ResetWindow();
  return error_ != 0 ? -1 : 0;
}

int16_t CACHE::Flush() {
  if (handle_ < 0) return 1;
  if (dirtyHigh_ < 0) return 0;
  if (error_ != 0) return -1;
  const int32_t low = dirtyLow_;
  const int32_t bytes = dirtyHigh_ - low + recordSize_;
  const int64_t offset = int64_t{first_} * recordSize_ + low;
  ClearDirty();
  // Pipes and terminals are written in sequence and cannot seek.
  int32_t written;
  if (isDisk_) {
    if (offset > INT32_MAX) return IoFailure("flush");
    written = FileWriteAt(handle_, static_cast<int32_t>(offset), buffer_ + low,
                          static_cast<uint32_t>(bytes));
  } else {
    written = FileWrite(handle_, buffer_ + low, static_cast<uint32_t>(bytes));
  }
  if (written != bytes) return IoFailure("flush");
  NoteWrittenUpTo(static_cast<int32_t>((offset + bytes) / recordSize_));
  return 0;
}

int16_t CACHE::ReadRecord(void* buffer, int32_t record) {
  if (error_ != 0 || record < 0 || record >= kLastRecord) return -1;
  if (!InWindow(record) && Load(record) < 0) return -1;
  if (record >= length_) return 0;
  std::memcpy(buffer, buffer_ + int64_t{record - first_} * recordSize_, recordSize_);
  return 1;
}

int16_t CACHE::WriteRecord(const void* buffer, int32_t record) {
  if (error_ != 0 || record < 0) return -1;
  // A file of 32-bit offsets ends before this record.
  if (record >= kLastRecord) return IoFailure("flush");
  if (windowSize_ == 1) {
    if (!InWindow(record)) {
      // A one-record window is about to be overwritten whole: move it without reading.
      if (Flush() < 0) return -1;
      first_ = last_ = record;
    }
  } else if (!InWindow(record) && Load(record) < 0) {
    return -1;
  }
  const int32_t offset = (record - first_) * recordSize_;
  std::memcpy(buffer_ + offset, buffer, recordSize_);
  MarkDirty(offset);
  if (record >= length_) length_ = record + 1;
  return 1;
}

int16_t CACHE::Dump() {
  const int16_t flushed = Flush();
  if (flushed < 0) return -1;
  if (handle_ < 0) return -1;
  if (deviceFlush_ && FileFlush(handle_) < 0) return IoFailure("dump");
  return 0;
}

int16_t CACHE::ChangeSize(int32_t records) {
  // A file that dies with its owner (SkipDeviceFlush) has no other writer, so the cache knows its
  // length on disk: nothing is written back past the new end, a file already of that length is
  // not cut again and the length is not measured afresh. A run clears such files for every
  // record, and what a record put in them has mostly never left the cache.
  const bool knownLength = !deviceFlush_ && isDisk_ && handle_ >= 0 && records >= 0;
  if (knownLength && dirtyHigh_ >= 0 && first_ + dirtyLow_ / recordSize_ >= records) {
    ClearDirty();
  }
  int16_t result = Dump();
  const int64_t bytes = int64_t{records} * recordSize_;
  const bool sizeKept = knownLength && result >= 0 && error_ == 0 && diskLength_ == records;
  if (records < 0 || bytes > INT32_MAX ||
      (!sizeKept && FileChangeSize(handle_, static_cast<int32_t>(bytes)) < 0)) {
    result = IoFailure("chsize");
  }
  error_ = 0;
  if (knownLength && result >= 0) {
    last_ = -1;
    ClearDirty();
    length_ = records;
    diskLength_ = records;
  } else {
    ResetWindow();
  }
  return error_ != 0 ? -1 : result;
}

int16_t CACHE::Close() {
  if (handle_ < 0) return 0;
  const int16_t flushed = Flush();
  const int16_t closed = FileClose(handle_);
  handle_ = -1;
  last_ = -1;
  if (closed < 0) return IoFailure("close");
  return flushed < 0 ? -1 : 0;
}
