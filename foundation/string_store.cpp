// STRING_STORE: records in the partitions of a B-tree file.
//
// Record (one B-tree key, index value 0), at most 242 bytes:
//
//   offset      size   meaning
//   0           k      key text
//   k           1      0
//   k + 1       v      value text
//   k + 1 + v   1      0
//
// Records are ordered and found by key text alone (the default comparison stops at the key's
// zero). The file has 1,024-byte blocks and so 253 indexes, of which partitions 0 to 63 are used.
#include "foundation/string_store.h"

#include <cstring>

#include "build_variant.h"
#include "foundation/bounded_text.h"
#include "foundation/cache.h"
#include "foundation/file_layer.h"
#include "foundation/sxref_record.h"

int16_t STRING_STORE::ComposeRecord(char* record, const char* key, const char* value) {
  size_t keyLength = std::strlen(key);
  size_t valueLength = std::strlen(value);
  int16_t result = 0;
  if constexpr (build_variant::kStoreCutsOnlyOverlongRecords) {
    if (keyLength + valueLength + 2 > static_cast<size_t>(kRecordSize)) {
      if (keyLength > build_variant::kStoreKeyCut) keyLength = build_variant::kStoreKeyCut;
      const size_t room = build_variant::kStoreValueCut - keyLength;
      if (valueLength > room) valueLength = room;
      result = 1;
    }
  } else {
    if (keyLength > build_variant::kStoreKeyCut) keyLength = build_variant::kStoreKeyCut;
    if (valueLength > build_variant::kStoreValueCut) valueLength = build_variant::kStoreValueCut;
  }
  std::memcpy(record, key, keyLength);
  record[keyLength] = 0;
  std::memcpy(record + keyLength + 1, value, valueLength);
  record[keyLength + 1 + valueLength] = 0;
  return result;
}

int16_t STRING_STORE::DoCreate(const char* fileName) {
  const uint8_t flags = kCacheQuietOpen | kCacheFatalIo;
  return BTREE::Create(PoolOf(this), fileName, kBlockSize, kRecordSize, flags) != 0 ? -1 : 0;
}

int16_t STRING_STORE::DoOpen(const char* fileName, int16_t readOnly) {
  POOL* pool = PoolOf(this);
  btree_ = new (pool) BTREE(pool, fileName, readOnly != 0 ? kOpenRead : kOpenUpdate, 1,
                            kCacheStandardFlags);
  btree_->SetKeyFunctions(nullptr, SxrefRecordLength);
  return 0;
}

int16_t STRING_STORE::DoClose() {
  delete btree_;
  btree_ = nullptr;
  return 0;
}

int16_t STRING_STORE::SelectPartition(int16_t partition) {
  if (btree_ == nullptr || partition < 0 || partition >= kPartitions) return -1;
  btree_->Select(partition);
  return 0;
}

int16_t STRING_STORE::Seek(const char* key) {
  if (btree_ == nullptr) return -1;
  // The empty key sorts before every other one.
  btree_->Find(key != nullptr ? key : "", 1, nullptr);
  return btree_->GetKey() != nullptr ? 0 : -1;
}

int16_t STRING_STORE::Next() {
  if (btree_ == nullptr) return -1;
  return btree_->Next() < 0 ? -1 : 0;
}

int16_t STRING_STORE::GetCurrentKey(char* buffer, uint16_t size) {
  const char* record = btree_ != nullptr ? btree_->GetKey() : nullptr;
  if (record == nullptr || size == 0) return -1;
  CopyToBuffer(buffer, size, record);
  return 0;
}

int16_t STRING_STORE::GetCurrentValue(char* buffer, uint16_t size) {
  const char* record = btree_ != nullptr ? btree_->GetKey() : nullptr;
  if (record == nullptr || size == 0) return -1;
  CopyToBuffer(buffer, size, SxrefRecordValue(record));
  return 0;
}

int16_t STRING_STORE::SetCurrentValue(const char* value) {
  const char* record = btree_ != nullptr ? btree_->GetKey() : nullptr;
  if (record == nullptr) return -1;
  char key[kRecordSize];
  CopyBounded(key, record, kRecordSize - 1);
  const int16_t cut = ComposeRecord(record_, key, value);
  btree_->Replace(record_, 0, 2);
  return cut;
}

int16_t STRING_STORE::Get(const char* key, char* buffer, uint16_t size) {
  if (btree_ == nullptr || size == 0 || btree_->Find(key, 2, nullptr) != 0) return -1;
  CopyToBuffer(buffer, size, SxrefRecordValue(btree_->GetKey()));
  return 0;
}

// A key that the cut rules shorten is stored, and found afterwards, in its cut form only, so
// it is looked up in that form: a second insert of the same long key then meets the first.
int16_t STRING_STORE::Insert(const char* key, const char* value) {
  if (btree_ == nullptr) return -1;
  const int16_t cut = ComposeRecord(record_, key, value);
  if (btree_->Find(record_, 2, nullptr) == 0) return -1;
  btree_->Insert(record_, 0, 2);
  return cut;
}

int16_t STRING_STORE::Update(const char* key, const char* value) {
  if (btree_ == nullptr) return -1;
  const int16_t cut = ComposeRecord(record_, key, value);
  if (btree_->Find(record_, 2, nullptr) != 0) return -1;
  btree_->Replace(record_, 0, 2);
  return cut;
}
