// LRU_CACHE: whole blocks in slots, written back only when dirty, replaced oldest-loaded first.
#include "foundation/lru_cache.h"

#include <cstring>

#include "foundation/file_layer.h"

uint16_t LRU_CACHE::SlotsThatFit(uint16_t blockSize, uint16_t slots) {
  // A block size of 0 counts as 1 to keep the division defined. Within 65,520 bytes, blocks of
  // 4,096 bytes allow 15 slots, so a request for 20 gives 15.
  const uint32_t size = blockSize == 0 ? 1 : blockSize;
  uint32_t fit = kMax16BitBlock / size;
  if (fit < 1) fit = 1;
  if (slots < 1) slots = 1;
  return static_cast<uint16_t>(slots < fit ? slots : fit);
}

LRU_CACHE::LRU_CACHE(const char* fileName, int16_t mode, uint16_t blockSize, uint16_t slots,
                     POOL* pool, uint8_t flags)
    : CACHE(fileName, mode, blockSize, SlotsThatFit(blockSize, slots), pool, flags),
      slotCount_(windowSize_) {
  const uint32_t tableBytes = uint32_t{slotCount_} * sizeof(SLOT);
  // The table follows the window in the pool, so the base gives both back together.
  slots_ = static_cast<SLOT*>(pool_ != nullptr ? pool_->AllocObject(tableBytes)
                                               : AllocMainMemory(tableBytes));
  for (uint16_t i = 0; i < slotCount_; ++i) {
    slots_[i].dirty = 0;
    slots_[i].block = -1;
    // Each entry starts with its own piece of the window. Entries later change places in the table
    // and carry their buffer pointers along, so an index says nothing about the buffer's position.
    slots_[i].buffer = buffer_ + uint32_t{i} * recordSize_;
  }
}

// The table is freed only after Close, because writing back dirty slots goes through it.
LRU_CACHE::~LRU_CACHE() {
  LeavePool();
  Close();
  if (pool_ == nullptr) FreeMainMemory(slots_);
}

void LRU_CACHE::ReleaseHeap() {
  if (pool_ == nullptr) FreeMainMemory(slots_);
  slots_ = nullptr;
  CACHE::ReleaseHeap();
}

void LRU_CACHE::ForgetSlots() {
  for (uint16_t i = 0; i < slotCount_; ++i) {
    slots_[i].dirty = 0;
    slots_[i].block = -1;
  }
}

int16_t LRU_CACHE::LoadSlot(SLOT& slot) {
  // Nothing can be read here, so the buffer is zeroed to hide the previous block's bytes, and the
  // read is not counted.
  if (writeOnly_ || slot.block >= length_) {
    std::memset(slot.buffer, 0, recordSize_);
    return 0;
  }
  const int64_t offset = int64_t{slot.block} * recordSize_;
  ++blocksRead_;
  // The 64-bit product is checked before it is narrowed: block 524,288 of 4,096 bytes starts at
  // 2,147,483,648, one past INT32_MAX, and fails without a file call.
  if (offset > INT32_MAX ||
      FileReadAt(handle_, static_cast<int32_t>(offset), slot.buffer, recordSize_) != recordSize_) {
    return IoFailure("ReadBlock");
  }
  return 0;
}

int16_t LRU_CACHE::WriteSlot(SLOT& slot) {
  const int64_t offset = int64_t{slot.block} * recordSize_;
  // The mark is cleared before the write, so a block whose write fails is not tried again.
  slot.dirty = 0;
  if (offset > INT32_MAX ||
      FileWriteAt(handle_, static_cast<int32_t>(offset), slot.buffer, recordSize_) != recordSize_) {
    return IoFailure("FlushBlock");
  }
  NoteWrittenUpTo(slot.block + 1);
  return 0;
}

// A hit leaves the table order alone, so use does not protect a block from replacement. On a miss
// the last entry goes, the others move down one place and the new block enters in front: with 7,
// 4, 2 in the slots, asking for 9 drops 2 and leaves 9, 7, 4.
LRU_CACHE::SLOT* LRU_CACHE::FindSlot(int32_t block, bool load) {
  for (uint16_t i = 0; i < slotCount_; ++i) {
    if (slots_[i].block == block) return &slots_[i];
  }
  SLOT& oldest = slots_[slotCount_ - 1];
  if (oldest.dirty != 0 && WriteSlot(oldest) < 0) return nullptr;
  // Saved because the move overwrites the last entry; the freed buffer then goes to the front
  // entry, so no two slots share one.
  unsigned char* buffer = oldest.buffer;
  std::memmove(slots_ + 1, slots_, (slotCount_ - 1u) * sizeof(SLOT));
  slots_[0].dirty = 0;
  slots_[0].block = block;
  slots_[0].buffer = buffer;
  if (load && LoadSlot(slots_[0]) < 0) {
    // The buffer may hold partial data, and -1 matches no request because callers reject negative
    // blocks.
    slots_[0].block = -1;
    return nullptr;
  }
  return &slots_[0];
}

int16_t LRU_CACHE::Refresh() {
  const int16_t result = CACHE::Refresh();
  ForgetSlots();
  return result;
}

int16_t LRU_CACHE::Flush() {
  if (handle_ < 0) return 1;
  if (error_ != 0) return -1;
  for (uint16_t i = 0; i < slotCount_; ++i) {
    if (slots_[i].dirty != 0 && WriteSlot(slots_[i]) < 0) return -1;
  }
  return 0;
}

int16_t LRU_CACHE::ReadRecord(void* buffer, int32_t block) {
  if (handle_ < 0 || error_ != 0 || block < 0) return -1;
  if (block >= length_) return 0;
  SLOT* slot = FindSlot(block, true);
  if (slot == nullptr) return -1;
  std::memcpy(buffer, slot->buffer, recordSize_);
  return 1;
}

int16_t LRU_CACHE::WriteRecord(const void* buffer, int32_t block) {
  if (handle_ < 0 || error_ != 0 || block < 0) return -1;
  // No load is needed, since the copy replaces the whole block.
  SLOT* slot = FindSlot(block, false);
  if (slot == nullptr) return -1;
  std::memcpy(slot->buffer, buffer, recordSize_);
  slot->dirty = 1;
  if (block >= length_) length_ = block + 1;
  return 1;
}

int16_t LRU_CACHE::ChangeSize(int32_t blocks) {
  // As in the base: blocks past the new end of a file that dies with its owner are not written.
  if (!deviceFlush_) {
    // This must precede the base call, which writes out whatever is still dirty. Shrinking to 5
    // blocks discards changes to block 5 and above.
    for (uint16_t i = 0; i < slotCount_; ++i) {
      if (slots_[i].block >= blocks) slots_[i].dirty = 0;
    }
  }
  const int16_t result = CACHE::ChangeSize(blocks);
  ForgetSlots();
  return result;
}
