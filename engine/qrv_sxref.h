// QRV_SXREF: a string-key to string-value index on a B-tree file of 96-byte records, the
// engine's scratch index (field-status store, rule checks, aggregate checks, predot lookups).
#pragma once

#include <cstdint>

#include "foundation/btree.h"
#include "foundation/pool.h"

// Record, one key of the B-tree's first index (the layout of foundation/sxref_record.h):
//
//   offset      size   meaning
//   0           k      key text
//   k           1      0
//   k + 1       v      value text
//   k + 1 + v   1      0
//
// k + v + 2 is at most kRecordSize. Records are ordered and found by the key text alone.
class QRV_SXREF : public NEW_VIA_POOL {
 public:
  static constexpr int32_t kBlockSize = 512;
  static constexpr int32_t kRecordSize = 96;
  // Characters of key and value together.
  static constexpr uint32_t kMaxTexts = kRecordSize - 2;

  // An empty file of 512-byte blocks and records of up to 96 bytes (an existing one is emptied).
  static int16_t CreateSxrefFile(POOL* pool, const char* fileName);
  static int32_t RecordLength(const char* record);
  // Whether a key and a value fit one record.
  static bool Fits(const char* key, const char* value);

  // Made in a pool (new (pool) QRV_SXREF(...)); with create nonzero the file is made first. A
  // file that cannot be created, opened, read or written ends the process.
  QRV_SXREF(const char* fileName, uint16_t cachedBlocks, int16_t openMode, int16_t create);
  ~QRV_SXREF();
  QRV_SXREF(const QRV_SXREF&) = delete;
  QRV_SXREF& operator=(const QRV_SXREF&) = delete;

  // Inserts after equal records. A key and value that do not fit end the process with "Invalid
  // SXREF Mapping (%s)": the callers that pass a fixed key of their own (the field-status store
  // makes every key fit).
  void Add(const char* key, const char* value);
  // Deletes a record of the key when there is one, then Add.
  void Set(const char* key, const char* value);
  int16_t Exists(const char* key);
  // The value of the key's record cut to size - 1 characters (nothing for size 0); null, with the
  // buffer untouched, when there is no such record.
  char* Get(char* buffer, uint16_t size, const char* key);
  void Clear();

  // For an index on a temporary file: its clears write no device flush.
  void SkipDeviceFlush() { btree_->Cache()->SkipDeviceFlush(); }

  BTREE* Tree() const { return btree_; }

 private:
  static void BuildRecord(char* buffer, const char* key, const char* value);

  BTREE* btree_;
};
