// LRU_CACHE: the block cache of B-tree files, a fixed number of whole blocks kept in slots inside
// the cache's window buffer and replaced in the order they were loaded.
#pragma once

#include <cstdint>

#include "foundation/cache.h"

class LRU_CACHE : public CACHE {
 public:
  // The window holds slots x block size bytes and stays within 65,520 bytes like every window;
  // for very large blocks the slot count is lowered to what fits (at least one slot).
  LRU_CACHE(const char* fileName, int16_t mode, uint16_t blockSize, uint16_t slots, POOL* pool,
            uint8_t flags);
  // Writes the dirty slots before the base closes the file: its destructor no longer sees ours.
  ~LRU_CACHE() override;

  // The base work, then every slot is forgotten (dirty slots dropped unwritten).
  int16_t Refresh() override;
  // Writes back every dirty slot in order, stopping at the first failure (-1); 1 without a file.
  int16_t Flush() override;
  // 1 with the block copied; 0 for a block at or beyond the end of the file (buffer untouched).
  int16_t ReadRecord(void* buffer, int32_t block) override;
  // Copies the block into its slot (taken without reading) and raises the length past it.
  int16_t WriteRecord(const void* buffer, int32_t block) override;
  // The base work (which writes the dirty slots first), then every slot is forgotten.
  int16_t ChangeSize(int32_t blocks) override;

  uint16_t SlotCount() const { return slotCount_; }
  // Blocks read from the file since the cache was made (slot loads that reached the platform).
  int64_t BlocksRead() const { return blocksRead_; }

  static uint16_t SlotsThatFit(uint16_t blockSize, uint16_t slots);

 protected:
  // The slot table of a cache made without a pool, then the base's window.
  void ReleaseHeap() override;

 private:
  struct SLOT {
    int16_t dirty;
    int32_t block;  // -1: none
    unsigned char* buffer;
  };

  // The slot of a block; a miss writes back the oldest slot if dirty and takes it over as the
  // newest. With load, the block's bytes are read in. Null on an I/O failure.
  SLOT* FindSlot(int32_t block, bool load);
  int16_t LoadSlot(SLOT& slot);
  int16_t WriteSlot(SLOT& slot);
  void ForgetSlots();

  SLOT* slots_ = nullptr;
  uint16_t slotCount_;
  int64_t blocksRead_ = 0;
};
