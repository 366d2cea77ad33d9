// SXREF2: lookups in a cross-reference file (record layout: foundation/sxref_record.h).
#include "foundation/sxref2.h"

#include "foundation/cache.h"
#include "foundation/fatal_error.h"
#include "foundation/sxref_record.h"

// Creates and opens B-tree files of text pairs and finds a value by its key. Create has
// CreationSizes settle both sizes before it touches a file, while the constructor opens a file
// whose key size was fixed earlier and so checks the limit again.
bool SXREF2::CreationSizes(int32_t keySize, int32_t blockSize, int32_t* chosenKey,
                           int32_t* chosenBlock) {
  if (keySize >= kKeySizeLimit) return false;
  if (blockSize < 1) {
    // The block comes first because a missing key size is derived from it. With both sizes 0, 36
    // bytes round up to 256, and the key size becomes 256 / 4 - 9 = 55.
    const int32_t bytes = BTREE::BlockForKey(keySize > 0 ? keySize : 0);
    blockSize = (bytes + 255) / 256 * 256;
  }
  if (keySize < 1) {
    keySize = BTREE::MaxKeyForBlock(blockSize);
    if (keySize > kKeySizeLimit - 1) keySize = kKeySizeLimit - 1;
  }
  *chosenKey = keySize;
  *chosenBlock = blockSize;
  return true;
}

int16_t SXREF2::Create(POOL* pool, const char* fileName, int32_t keySize, int32_t blockSize) {
  int32_t key;
  int32_t block;
  if (!CreationSizes(keySize, blockSize, &key, &block)) return -2;
  // An open failure is answered, an I/O failure afterwards is fatal.
  const uint8_t flags = kCacheQuietOpen | kCacheFatalIo;
  return BTREE::Create(pool, fileName, block, key, flags) != 0 ? -1 : 0;
}

SXREF2::SXREF2(const char* fileName, uint16_t cacheSlots, int16_t openMode) {
  POOL* pool = PoolOf(this);
  btree_ = new (pool) BTREE(pool, fileName, openMode, cacheSlots, kCacheStandardFlags);
  if (btree_->MaxKeyLength() >= kKeySizeLimit) {
    FatalError("Error: sxref %s excessive key size (%hd)", fileName, btree_->MaxKeyLength());
  }
  // The null keeps the default comparison, which stops at the key's zero, so Lookup can pass a
  // bare key without a value.
  btree_->SetKeyFunctions(nullptr, SxrefRecordLength);
}

SXREF2::~SXREF2() { delete btree_; }

char* SXREF2::Lookup(char* buffer, uint16_t size, const char* key) {
  if (btree_->Find(key, 2, nullptr) != 0 || size == 0) return nullptr;
  CopyToBuffer(buffer, size, SxrefRecordValue(btree_->GetKey()));
  return buffer;
}
