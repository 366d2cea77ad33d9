// SXREF: a string cross reference with lookup and ordered iteration on a B-tree file whose
// index 0 holds one record per pair, optionally created fresh when opened.
#pragma once

#include <cstdint>

#include "foundation/btree.h"
#include "foundation/pool.h"

class SXREF : public NEW_VIA_POOL {
 public:
  static constexpr int32_t kBlockSize = 512;
  static constexpr int32_t kRecordSize = 96;

  // A fresh empty file of 512-byte blocks and records of at most 96 bytes (an existing file is
  // emptied). Answers 0, or nonzero when the file was not created.
  static int16_t Create(POOL* pool, const char* fileName);

  // Made in a pool (new (pool) SXREF(...)); with create nonzero the file is made fresh first.
  // Cache flags 1: a file that cannot be opened, read or written is fatal.
  SXREF(const char* fileName, uint16_t cacheSlots, int16_t openMode, int16_t create);
  ~SXREF();
  SXREF(const SXREF&) = delete;
  SXREF& operator=(const SXREF&) = delete;

  // As SXREF2::Lookup.
  char* Lookup(char* buffer, uint16_t size, const char* key);
  // The first pair whose key text is not less than key: 0 with both texts copied (each cut to
  // its buffer size - 1; a size of 0 receives nothing), -1 when there is none.
  int16_t FindFirst(char* keyOut, uint16_t keySize, char* valueOut, uint16_t valueSize,
                    const char* key);
  // The next pair in key order (the first one without a preceding FindFirst); -1 at the end.
  int16_t FindNext(char* keyOut, uint16_t keySize, char* valueOut, uint16_t valueSize);

  BTREE* Tree() const { return btree_; }

 private:
  int16_t CopyCurrent(char* keyOut, uint16_t keySize, char* valueOut, uint16_t valueSize);

  BTREE* btree_;
};
