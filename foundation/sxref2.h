// SXREF2: a string cross reference for lookup only, on a B-tree file whose index 0 holds one
// record per pair; refuses files whose keys may reach 2,048 bytes.
#pragma once

#include <cstdint>

#include "foundation/btree.h"
#include "foundation/pool.h"

class SXREF2 : public NEW_VIA_POOL {
 public:
  static constexpr int32_t kKeySizeLimit = 2048;

  // A block size below 1 becomes (key size + 9) x 4 rounded up to a multiple of 256; a key size
  // below 1 becomes block size / 4 - 9, capped at 2,047. Answers 0 made, -1 when the file was
  // not created, -2 for a key size of 2,048 or more (no file is made).
  static int16_t Create(POOL* pool, const char* fileName, int32_t keySize, int32_t blockSize);
  // The sizes Create chooses; false for a key size it refuses.
  static bool CreationSizes(int32_t keySize, int32_t blockSize, int32_t* chosenKey,
                            int32_t* chosenBlock);

  // Made in a pool (new (pool) SXREF2(...)); the B-tree is taken from the same pool, with cache
  // flags 1: a file that cannot be opened, read or written is fatal.
  SXREF2(const char* fileName, uint16_t cacheSlots, int16_t openMode);
  ~SXREF2();
  SXREF2(const SXREF2&) = delete;
  SXREF2& operator=(const SXREF2&) = delete;

  // The value of the last record with the key, cut to size - 1 characters; null, with the
  // buffer untouched, when the key is absent or the size is 0.
  char* Lookup(char* buffer, uint16_t size, const char* key);

  BTREE* Tree() const { return btree_; }

 private:
  BTREE* btree_;
};
