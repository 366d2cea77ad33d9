// KRZ2_READER: header check, entry lookup and checked item reads of the compiled schema file.
#include "datamodel/krz2_reader.h"

#include <cstring>
#include <type_traits>

#include "foundation/cache.h"
#include "foundation/file_layer.h"

// Finds the numbered entries of a compiled schema file and reads the items inside them. The
// constructor runs CheckHeader, which sets the entry count and table offset that EntryOffset
// needs; SeekEntry then places the file, and the item reads go on from there. All of them share
// one file position, so a lookup between two item reads moves the reader away.
KRZ2_READER::KRZ2_READER(const char* fileName) {
  file_ = new (PoolOf(this))
      BIN_CACHE(fileName, kOpenRead, kStandardWindow, PoolOf(this), kCacheStandardFlags);
  CheckHeader();
}

KRZ2_READER::~KRZ2_READER() { delete file_; }

int16_t KRZ2_READER::CheckHeader() {
  // Cleared before any read, so after a failed check EntryOffset refuses every entry number.
  entryCount_ = 0;
  tableOffset_ = 0;
  file_->Seek(0, 0);
  char magic[4];
  if (ReadBytes(magic, 1, 4) < 0 || std::memcmp(magic, kKrz2Magic, 4) != 0) return -1;
  uint32_t count = 0;
  uint32_t table = 0;
  // A header cut short holds no entries.
  if (ReadU32(count) < 0 || ReadU32(table) < 0) return -1;
  entryCount_ = count;
  tableOffset_ = table;
  return 0;
}

int32_t KRZ2_READER::EntryOffset(uint32_t entry) {
  if (entry >= entryCount_) return -1;
  // Summed in 64 bits because a 32-bit product would wrap: entry 0x40000000 times 4 is 2^32.
  const uint64_t slot = uint64_t{tableOffset_} + uint64_t{entry} * 4;
  // The cache addresses its file with 32-bit signed offsets.
  if (slot > INT32_MAX) return -1;
  file_->Seek(static_cast<int32_t>(slot), 0);
  int32_t offset = 0;
  if (ReadI32(offset) < 0) return -1;
  return offset;
}

int16_t KRZ2_READER::SeekEntry(uint32_t entry) {
  const int32_t offset = EntryOffset(entry);
  // The cast keeps the comparison signed, so EntryOffset's -1 counts as below 12 too.
  if (offset < static_cast<int32_t>(kKrz2HeaderSize)) return -1;
  file_->Seek(offset, 0);
  return 0;
}

int16_t KRZ2_READER::ReadBytes(void* buffer, uint16_t itemSize, uint16_t itemCount) {
  if (itemSize == 0 || itemCount == 0) return 0;
  return file_->Read(buffer, itemSize, itemCount) == itemCount ? 0 : -1;
}

char* KRZ2_READER::ReadName(char* buffer, uint16_t size) {
  uint16_t length = 0;
  if (ReadU16(length) < 0) return nullptr;
  const uint16_t kept = size == 0 ? 0 : (length < size - 1 ? length : size - 1);
  if (ReadBytes(buffer, 1, kept) < 0) return nullptr;
  if (size > 0) buffer[kept] = 0;
  // With length 10 and size 8, seven bytes are kept and three skipped, which leaves the file at
  // the item after the text.
  uint16_t rest = static_cast<uint16_t>(length - kept);
  char skipped[64];
  while (rest > 0) {
    const uint16_t piece = rest < sizeof skipped ? rest : sizeof skipped;
    if (ReadBytes(skipped, 1, piece) < 0) return nullptr;
    rest = static_cast<uint16_t>(rest - piece);
  }
  return buffer;
}

int16_t KRZ2_READER::ReadLittleEndian(uint64_t& value, uint16_t size) {
  unsigned char bytes[8];
  if (ReadBytes(bytes, 1, size) < 0) return -1;
  value = 0;
  // Starts at the last, most significant byte: 34 12 becomes 0x12, then 0x1234, whatever the
  // host's byte order.
  for (uint16_t i = size; i > 0; --i) value = value << 8 | bytes[i - 1];
  return 0;
}

template <typename T>
int16_t KRZ2_READER::ReadItem(T& value) {
  uint64_t raw;
  if (ReadLittleEndian(raw, static_cast<uint16_t>(sizeof value)) < 0) return -1;
  // A double takes over the bit pattern; a cast would convert it as an integer.
  if constexpr (std::is_floating_point_v<T>) {
    std::memcpy(&value, &raw, sizeof value);
  } else {
    // The low bytes as they stand: a signed item keeps its two's-complement sign.
    value = static_cast<T>(raw);
  }
  return 0;
}

int16_t KRZ2_READER::ReadU8(uint8_t& value) { return ReadItem(value); }
int16_t KRZ2_READER::ReadU16(uint16_t& value) { return ReadItem(value); }
int16_t KRZ2_READER::ReadI16(int16_t& value) { return ReadItem(value); }
int16_t KRZ2_READER::ReadU32(uint32_t& value) { return ReadItem(value); }
int16_t KRZ2_READER::ReadI32(int32_t& value) { return ReadItem(value); }
int16_t KRZ2_READER::ReadDouble(double& value) { return ReadItem(value); }
