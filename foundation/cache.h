// CACHE: buffered access to one open file as numbered fixed-size records, through one window of
// consecutive records of which only the changed part is written back.
#pragma once

#include <cstdint>

#include "foundation/pool.h"

// Failure rule (flags): values 0 and 1 make a failed open fatal, higher values leave the cache
// without a file and with its error flag set; bit 0 makes an I/O failure fatal.
inline constexpr uint8_t kCacheFatalIo = 1;
inline constexpr uint8_t kCacheQuietOpen = 2;
// The rule of nearly every cache of the system, and its usual window.
inline constexpr uint8_t kCacheStandardFlags = 1;
inline constexpr uint16_t kStandardWindow = 512;

// A cache made without a pool has its window on the heap; one that lies in a pool (made there,
// or a member of an object that is) frees that window when the pool gives it back unclosed.
class CACHE : public DELETE_VIA_POOL, protected POOL_HEAP_OWNER {
 public:
  // Record and window sizes are 16-bit quantities taken as 32 bits, so that an oversized value
  // is the fatal "64K violation" rather than a wrapped small window.
  CACHE(const char* fileName, int16_t mode, uint32_t recordSize, uint32_t windowSize, POOL* pool,
        uint8_t flags);
  // Virtual because derived caches are deleted through a CACHE pointer.
  ~CACHE() override;
  CACHE(const CACHE&) = delete;
  CACHE& operator=(const CACHE&) = delete;

  // Caches are made in a pool (new (pool) TEXT_CACHE(...)), as members, or on the stack.
  static void* operator new(std::size_t size, POOL* pool);
  static void operator delete(void* object) { ReleasePoolBlock(object); }

  virtual int16_t Refresh();
  virtual int16_t Flush();
  virtual int16_t ReadRecord(void* buffer, int32_t record);
  virtual int16_t WriteRecord(const void* buffer, int32_t record);
  virtual int16_t Dump();
  virtual int16_t ChangeSize(int32_t records);

  int16_t Clear() { return ChangeSize(0); }
  int16_t Close();
  // For files that die with their owner (a run's temporary files): Dump, and so Clear and
  // ChangeSize, write the window back but skip the device flush, which the process does not need
  // to see its own data and which would cost a disk round trip on every per-record clear.
  void SkipDeviceFlush() { deviceFlush_ = false; }

  int32_t Handle() const { return handle_; }
  bool Failed() const { return error_ != 0; }
  int32_t Length() const { return length_; }
  uint16_t RecordSize() const { return recordSize_; }
  uint16_t WindowSize() const { return windowSize_; }

 protected:
  // The heap window of a cache made without a pool; the file stays as it is.
  void ReleaseHeap() override;
  // Flushes the window and moves it to start at the record.
  int16_t Load(int32_t record);
  void ResetWindow();
  int32_t MeasureLength();
  // Only the first failure counts: it sets the error flag and, with flags bit 0, is fatal.
  int16_t IoFailure(const char* operation);
  bool InWindow(int32_t record) const { return last_ >= 0 && record >= first_ && record <= last_; }
  void MarkDirty(int32_t byteOffset) {
    if (byteOffset < dirtyLow_) dirtyLow_ = byteOffset;
    if (byteOffset > dirtyHigh_) dirtyHigh_ = byteOffset;
  }
  void ClearDirty() {
    dirtyLow_ = kNoDirtyLow;
    dirtyHigh_ = -1;
  }
  bool IsDiskFile() const { return isDisk_; }
  // The file on disk reaches at least to this record now.
  void NoteWrittenUpTo(int32_t endRecord) {
    if (endRecord > diskLength_) diskLength_ = endRecord;
  }

  static constexpr int32_t kNoDirtyLow = 2147483647;
  static constexpr int32_t kLastRecord = 2147483647;

  int32_t handle_ = -1;
  POOL* pool_;
  unsigned char* buffer_ = nullptr;
  uint16_t recordSize_;
  uint16_t windowSize_;
  int32_t first_ = 0;
  int32_t last_ = -1;
  int32_t length_ = 0;
  // The records on disk, as far as this cache's own writes tell (kept for ChangeSize).
  int32_t diskLength_ = 0;
  uint8_t writeOnly_ = 0;
  uint8_t readOnly_ = 0;
  uint8_t flags_;
  uint8_t error_ = 0;
  int32_t dirtyLow_ = kNoDirtyLow;
  int32_t dirtyHigh_ = -1;
  int16_t mode_;
  bool isDisk_ = true;
  bool deviceFlush_ = true;
  // The record a pipe or terminal delivers next, which a window load may take without a seek.
  int32_t nextSequentialRecord_ = 0;
};
