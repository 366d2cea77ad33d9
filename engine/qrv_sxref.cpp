/*
 * Keeps string pairs as single records of a B-tree, the key first and the value behind the key's
 * terminating zero, so a search with the bare key text finds the pair. Set goes through Add, where
 * the size check stands in front of the copy into a fixed stack buffer. Lookups take the newest
 * record of a key, so adding a key again hides its older values.
 */
#include "engine/qrv_sxref.h"

#include <cstring>

#include "foundation/cache.h"
#include "foundation/fatal_error.h"
#include "foundation/sxref_record.h"

namespace {

// Find mode for the last record of a key: the one inserted last.
constexpr int16_t kFindLast = 2;
// Insert mode after equal records.
constexpr int16_t kInsertAfter = 0;

}  // namespace

int16_t QRV_SXREF::CreateSxrefFile(POOL* pool, const char* fileName) {
  return BTREE::Create(pool, fileName, kBlockSize, kRecordSize, kCacheStandardFlags);
}

int32_t QRV_SXREF::RecordLength(const char* record) { return SxrefRecordLength(record); }

bool QRV_SXREF::Fits(const char* key, const char* value) {
  return std::strlen(key) + std::strlen(value) <= kMaxTexts;
}

QRV_SXREF::QRV_SXREF(const char* fileName, uint16_t cachedBlocks, int16_t openMode,
                     int16_t create) {
  POOL* pool = PoolOf(this);
  if (create != 0) CreateSxrefFile(pool, fileName);
  btree_ = new (pool) BTREE(pool, fileName, openMode, cachedBlocks, kCacheStandardFlags);
  btree_->SetKeyFunctions(nullptr, RecordLength);
}

QRV_SXREF::~QRV_SXREF() { delete btree_; }

void QRV_SXREF::BuildRecord(char* buffer, const char* key, const char* value) {
  const size_t keyLength = std::strlen(key);
  // With key "AB" and value "7" the bytes are A, B, 0, 7, 0: the value starts at offset 3, one
  // past the copied zero.
  std::memcpy(buffer, key, keyLength + 1);
  std::memcpy(buffer + keyLength + 1, value, std::strlen(value) + 1);
}

void QRV_SXREF::Add(const char* key, const char* value) {
  if (!Fits(key, value)) FatalError("Invalid SXREF Mapping (%s)", key);
  char record[kRecordSize];
  BuildRecord(record, key, value);
  btree_->Insert(record, 0, kInsertAfter);
}

void QRV_SXREF::Set(const char* key, const char* value) {
  // Removes one record at most: of three equal keys two stay, and the new one goes in behind them.
  if (btree_->Find(key, kFindLast, nullptr) == 0) btree_->Delete();
  Add(key, value);
}

int16_t QRV_SXREF::Exists(const char* key) {
  return btree_->Find(key, kFindLast, nullptr) == 0 ? 1 : 0;
}

char* QRV_SXREF::Get(char* buffer, uint16_t size, const char* key) {
  if (btree_->Find(key, kFindLast, nullptr) != 0) return nullptr;
  CopyToBuffer(buffer, size, SxrefRecordValue(btree_->GetKey()));
  return buffer;
}

void QRV_SXREF::Clear() { btree_->Clear(); }
