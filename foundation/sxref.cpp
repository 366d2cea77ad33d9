// SXREF: lookups and ordered walks in a cross-reference file (record layout:
// foundation/sxref_record.h).
#include "foundation/sxref.h"

#include "foundation/cache.h"
#include "foundation/sxref_record.h"

// Stores key and value texts as records of one B-tree, looks values up by exact key and walks the
// pairs in key order. The constructor takes the tree from the pool holding the object and sets its
// record-length function before any search. Lookup, FindFirst and FindNext share the tree's
// current record, so a Lookup made during a walk moves the walk's position.
int16_t SXREF::Create(POOL* pool, const char* fileName) {
  return BTREE::Create(pool, fileName, kBlockSize, kRecordSize, kCacheStandardFlags);
}

SXREF::SXREF(const char* fileName, uint16_t cacheSlots, int16_t openMode, int16_t create) {
  POOL* pool = PoolOf(this);
  if (create != 0) Create(pool, fileName);
  btree_ = new (pool) BTREE(pool, fileName, openMode, cacheSlots, kCacheStandardFlags);
  btree_->SetKeyFunctions(nullptr, SxrefRecordLength);
}

SXREF::~SXREF() { delete btree_; }

char* SXREF::Lookup(char* buffer, uint16_t size, const char* key) {
  if (btree_->Find(key, 2, nullptr) != 0 || size == 0) return nullptr;
  CopyToBuffer(buffer, size, SxrefRecordValue(btree_->GetKey()));
  return buffer;
}

int16_t SXREF::CopyCurrent(char* keyOut, uint16_t keySize, char* valueOut, uint16_t valueSize) {
  const char* record = btree_->GetKey();
  if (record == nullptr) return -1;
  CopyToBuffer(keyOut, keySize, record);
  CopyToBuffer(valueOut, valueSize, SxrefRecordValue(record));
  return 0;
}

int16_t SXREF::FindFirst(char* keyOut, uint16_t keySize, char* valueOut, uint16_t valueSize,
                         const char* key) {
  // Find's answer is not tested here, because CopyCurrent answers -1 itself when the tree has no
  // current record.
  btree_->Find(key, 1, nullptr);
  return CopyCurrent(keyOut, keySize, valueOut, valueSize);
}

int16_t SXREF::FindNext(char* keyOut, uint16_t keySize, char* valueOut, uint16_t valueSize) {
  if (btree_->Next() < 0) return -1;
  return CopyCurrent(keyOut, keySize, valueOut, valueSize);
}
