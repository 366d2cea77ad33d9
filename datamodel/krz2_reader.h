// KRZ2_READER: the compiled schema file NTDS.KRZ opened for reading, its header checked, its
// entries found by number and their little-endian items read with an end-of-file check.
#pragma once

#include <cstdint>

#include "foundation/bin_cache.h"
#include "foundation/pool.h"

// Compiled schema file, all numbers little-endian, no alignment or padding:
//
//   offset  size  meaning
//   0       4     magic, the characters "KRZ2"
//   4       4     entry count, 32-bit unsigned
//   8       4     offset of the entry-offset table, 32-bit
//   table   4*n   offset of each entry in entry-number order, 32-bit signed, at least 12
//
// An entry is a 16-bit entry code followed by its payload (see krz2_interpreter.h); a text
// inside a payload is a 16-bit length followed by that many bytes without a terminator.
inline constexpr uint32_t kKrz2HeaderSize = 12;
inline constexpr char kKrz2Magic[4] = {'K', 'R', 'Z', '2'};

// Made in a pool; the file cache is taken from the reader's own pool after it.
class KRZ2_READER : public NEW_VIA_POOL {
 public:
  // A missing or unreadable file is fatal with the file layer's message.
  explicit KRZ2_READER(const char* fileName);
  ~KRZ2_READER();
  KRZ2_READER(const KRZ2_READER&) = delete;
  KRZ2_READER& operator=(const KRZ2_READER&) = delete;

  // 0, or -1 (entry count 0) unless the file starts with "KRZ2" and a whole header.
  int16_t CheckHeader();
  // The entry's offset, or -1 when the number is not below the entry count or its table slot
  // cannot be read.
  int32_t EntryOffset(uint32_t entry);
  // 0 with the file at the entry, or -1 when its offset is below 12.
  int16_t SeekEntry(uint32_t entry);

  // 0, or -1 unless all items were read.
  int16_t ReadBytes(void* buffer, uint16_t itemSize, uint16_t itemCount);
  // A 16-bit length n, then min(n, size - 1) bytes and a terminating zero in the buffer; the
  // other bytes are skipped. The buffer, or null when the file ends inside the text.
  char* ReadName(char* buffer, uint16_t size);

  // Little-endian items; 0, or -1 at the end of the file.
  int16_t ReadU8(uint8_t& value);
  int16_t ReadU16(uint16_t& value);
  int16_t ReadI16(int16_t& value);
  int16_t ReadU32(uint32_t& value);
  int16_t ReadI32(int32_t& value);
  int16_t ReadDouble(double& value);

  uint32_t EntryCount() const { return entryCount_; }
  uint32_t TableOffset() const { return tableOffset_; }

 private:
  int16_t ReadLittleEndian(uint64_t& value, uint16_t size);
  // One item of the value's width.
  template <typename T>
  int16_t ReadItem(T& value);

  BIN_CACHE* file_;
  uint32_t entryCount_ = 0;
  uint32_t tableOffset_ = 0;
};
