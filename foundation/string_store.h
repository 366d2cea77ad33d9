// STRING_STORE: text keys with text values in up to 64 partitions (B-tree indexes) of one file,
// each record being the key, a zero, the value and a zero, cut to fit the store's limits.
#pragma once

#include <cstdint>

#include "foundation/btree.h"
#include "foundation/persistent_store.h"

class STRING_STORE : public PERSISTENT_STORE {
 public:
  static constexpr int32_t kBlockSize = 1024;
  static constexpr int32_t kRecordSize = 242;
  static constexpr int16_t kPartitions = 64;

  // Made in a pool (new (pool) STRING_STORE); the B-tree of the open file is taken from it.
  STRING_STORE() = default;
  ~STRING_STORE() override = default;

  // 0, or -1 for a partition outside 0 to 63. No current record afterwards.
  int16_t SelectPartition(int16_t partition);
  // 0 positioned at the first record whose key is not less than key (the partition's first
  // record for a null key); -1 when there is none.
  int16_t Seek(const char* key);
  // Steps to the next record of the partition: 0, or -1 at the end.
  int16_t Next();
  // The current record's key (value) cut to size - 1 characters: 0, or -1 without a current
  // record or with size 0.
  int16_t GetCurrentKey(char* buffer, uint16_t size);
  int16_t GetCurrentValue(char* buffer, uint16_t size);
  // Rewrites the current record with a new value: 0, 1 when it had to be cut (newer foundation
  // only), -1 without a current record.
  int16_t SetCurrentValue(const char* value);
  // The value of key cut to size - 1 characters: 0, or -1 when absent or with size 0.
  int16_t Get(const char* key, char* buffer, uint16_t size);
  // 0, 1 when cut (newer foundation only), -1 when the key already exists.
  int16_t Insert(const char* key, const char* value);
  // 0, 1 when cut (newer foundation only), -1 when the key is absent.
  int16_t Update(const char* key, const char* value);

  // The record for key and value as the store keeps it (record: kRecordSize bytes). Answers 1
  // when the newer foundation had to cut it, else 0.
  static int16_t ComposeRecord(char* record, const char* key, const char* value);

 protected:
  // 0, or -1 when the file was not created: 1,024-byte blocks, records of at most 242 bytes.
  int16_t DoCreate(const char* fileName) override;
  // Read-only opens in mode 0, otherwise mode 1 (update); one cache slot; fatal when the file
  // cannot be opened or read.
  int16_t DoOpen(const char* fileName, int16_t readOnly) override;
  // Closes the B-tree (its header is written in update mode).
  int16_t DoClose() override;

 private:
  BTREE* btree_ = nullptr;
  char record_[kRecordSize];
};
