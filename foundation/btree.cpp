// BTREE: search, walk and update of the B-trees of a block file. Every node read from the file
// is checked before it is used, so a damaged or foreign file ends in the fatal-error routine and
// never in a read past a buffer.
//
// Block 0, the header (all numbers little-endian; block n starts at byte n x block size):
//
//   offset  size   meaning
//   0       2      block size in bytes (unsigned; 16 to 32,512)
//   2       2      maximum key length in bytes (unsigned; 1 to block size / 4 - 9)
//   4       4      first free block (0 = none)
//   8       4      check word: first free block + root of index 0 + 16 (32-bit, wrapping)
//   12      4 x N  root block of each index, 0 for an empty index; N = (block size - 12) / 4
//
// A node (any block that is part of a tree):
//
//   offset  size   meaning
//   0       2      used: bytes in use including these two (2 = no entries)
//   2       ...    entries in key order, back to back
//   used    4      rightmost child: the subtree whose keys sort after the last entry; 0 in a leaf
//
// An entry:
//
//   offset  size   meaning
//   0       4      child: the subtree whose keys sort before this entry; 0 in a leaf
//   4       4      index value (signed, never negative)
//   8       n      key bytes, n given by the key-length function
//
// used + 4 never exceeds the block size on disk; bytes behind the rightmost child are not
// meaningful (we write zeros). A free block holds the next free block in its first 4 bytes (0
// ends the chain) and zeros elsewhere. All leaves are at the same depth, at most 32 levels.
#include "foundation/btree.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "foundation/fatal_error.h"
#include "foundation/file_layer.h"

namespace {

constexpr uint32_t kCheckWordBase = 16;
constexpr int32_t kHeaderRoots = 12;

uint16_t GetU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t GetU32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void PutU16(unsigned char* p, uint32_t value) {
  p[0] = static_cast<unsigned char>(value);
  p[1] = static_cast<unsigned char>(value >> 8);
}

void PutU32(unsigned char* p, uint32_t value) {
  p[0] = static_cast<unsigned char>(value);
  p[1] = static_cast<unsigned char>(value >> 8);
  p[2] = static_cast<unsigned char>(value >> 16);
  p[3] = static_cast<unsigned char>(value >> 24);
}

// strcmp orders by unsigned bytes, as the files are ordered.
int DefaultCompare(const char* left, const char* right) { return std::strcmp(left, right); }

int32_t DefaultKeyLength(const char* key) { return static_cast<int32_t>(std::strlen(key) + 1); }

const char* KeyAt(const unsigned char* node, int32_t offset) {
  return reinterpret_cast<const char*>(node + offset + 8);
}

// The scan of one node: the index of the first entry that is not less than the key (mode 1), or
// of the first one greater than it (other modes), and whether an equal key was passed or met.
// One comparison per entry; the offsets come from the node's check.
template <typename COMPARE>
uint16_t ScanNode(const BTREE_NODE_VIEW& node, const char* key, int16_t mode, COMPARE compare,
                  bool* equal) {
  if (node.sorted) {
    // In order, the entry by entry scan stops where a search by halves does.
    uint16_t low = 0;
    uint16_t high = node.count;
    while (low < high) {
      const uint16_t middle = static_cast<uint16_t>(low + (high - low) / 2);
      const int c = compare(KeyAt(node.bytes, node.offsets[middle]), key);
      if (mode == 1 ? c < 0 : c <= 0) {
        low = static_cast<uint16_t>(middle + 1);
      } else {
        high = middle;
      }
    }
    if (mode == 1) {
      if (low < node.count && compare(KeyAt(node.bytes, node.offsets[low]), key) == 0) *equal = true;
    } else if (low > 0 && compare(KeyAt(node.bytes, node.offsets[low - 1]), key) == 0) {
      *equal = true;
    }
    return low;
  }
  uint16_t i = 0;
  if (mode == 1) {
    for (; i < node.count; ++i) {
      const int c = compare(KeyAt(node.bytes, node.offsets[i]), key);
      if (c >= 0) {
        if (c == 0) *equal = true;
        break;
      }
    }
  } else {
    for (; i < node.count; ++i) {
      const int c = compare(KeyAt(node.bytes, node.offsets[i]), key);
      if (c > 0) break;
      if (c == 0) *equal = true;
    }
  }
  return i;
}

}  // namespace

int16_t BTREE::Create(POOL* pool, const char* fileName, int32_t blockSize, int32_t keySize,
                      uint8_t cacheFlags) {
  const int32_t largest = MaxKeyForBlock(blockSize);
  if (keySize <= 0) keySize = largest;
  if (IndexesForBlock(blockSize) < 1 || blockSize > kMaxBlockSize || keySize > largest ||
      keySize < 1) {
    FatalError("B-Tree(%s) Invalid block size", fileName);
  }
  std::vector<unsigned char> header(static_cast<size_t>(blockSize), 0);
  PutU16(&header[0], static_cast<uint32_t>(blockSize));
  PutU16(&header[2], static_cast<uint32_t>(keySize));
  PutU32(&header[4], 0);
  PutU32(&header[8], kCheckWordBase);
  CACHE cache(fileName, kOpenReadWriteNew, static_cast<uint16_t>(blockSize), 1, pool, cacheFlags);
  if (cache.Handle() >= 0) {
    cache.WriteRecord(header.data(), 0);
    cache.Close();
  }
  return cache.Failed() ? 1 : 0;
}

BTREE::BTREE(POOL* pool, const char* fileName, int16_t mode, uint16_t cacheSlots,
             uint8_t cacheFlags)
    : pool_(pool), mode_(mode), compare_(DefaultCompare), keyLength_(DefaultKeyLength) {
  // The block size is read through a cache of 2-byte blocks first. The buffer starts zeroed,
  // so a file shorter than two bytes is refused by the block-size check.
  unsigned char first[2] = {0, 0};
  LRU_CACHE* probe = new (pool_) LRU_CACHE(fileName, kOpenRead, 2, 1, pool_, cacheFlags);
  const bool opened = probe->Handle() >= 0;
  if (opened) probe->ReadRecord(first, 0);
  delete probe;
  if (!opened) return;
  const int32_t blockSize = GetU16(first);
  if (blockSize < 1 || blockSize > kMaxBlockSize) {
    FatalError("BTREE(%s): Invalid block size", fileName);
  }
  // A block that holds no index cannot hold the header fields either; they are not read then.
  if (IndexesForBlock(blockSize) < 1) FatalError("BTREE(%s): Invalid header", fileName);
  blockSize_ = static_cast<int16_t>(blockSize);
  indexCount_ = static_cast<int16_t>(IndexesForBlock(blockSize));

  // Every buffer is taken before the cache, so that giving the cache back releases only it.
  const int32_t largestKey = MaxKeyForBlock(blockSize) > 0 ? MaxKeyForBlock(blockSize) : 1;
  node_ = static_cast<unsigned char*>(pool_->AllocRaw(3 * blockSize + kGuardBytes));
  header_ = static_cast<unsigned char*>(pool_->AllocRaw(blockSize + kGuardBytes));
  entry_ = static_cast<unsigned char*>(pool_->AllocRaw(largestKey + 8 + kGuardBytes));
  searchKey_ = static_cast<unsigned char*>(pool_->AllocRaw(largestKey + kGuardBytes));
  roots_ = static_cast<uint32_t*>(pool_->AllocObject(4u * static_cast<uint32_t>(indexCount_)));
  std::memset(node_, 0, static_cast<size_t>(3 * blockSize + kGuardBytes));
  std::memset(header_, 0, static_cast<size_t>(blockSize + kGuardBytes));
  std::memset(entry_, 0, static_cast<size_t>(largestKey + 8 + kGuardBytes));
  std::memset(searchKey_, 0, static_cast<size_t>(largestKey + kGuardBytes));

  cache_ = new (pool_) LRU_CACHE(fileName, mode, static_cast<uint16_t>(blockSize), cacheSlots,
                                 pool_, cacheFlags);
  if (cache_->Handle() < 0) return;
  // Zeroed above: a file shorter than one block reads as a header of zeros.
  cache_->ReadRecord(header_, 0);
  firstFree_ = GetU32(header_ + 4);
  const uint32_t check = GetU32(header_ + 8);
  if (firstFree_ + GetU32(header_ + kHeaderRoots) + kCheckWordBase != check) {
    FatalError("PQX/PQ4 storage mismatch (%s)", fileName);
  }
  const int32_t maxKey = GetU16(header_ + 2);
  if (maxKey < 1 || maxKey > MaxKeyForBlock(blockSize)) {
    FatalError("BTREE(%s): Invalid header", fileName);
  }
  maxKey_ = static_cast<int16_t>(maxKey);
  minFill_ = static_cast<int16_t>(blockSize / 2 - maxKey - 4);
  for (int16_t i = 0; i < indexCount_; ++i) roots_[i] = GetU32(header_ + kHeaderRoots + 4 * i);
  currentIndex_ = 0;
  root_ = roots_[0];
  ResetPosition(kBeforeFirst);
  nodes_ = std::make_unique<BTREE_NODE_CACHE>(this, cache_, blockSize);
  // Nothing writes a file opened read-only, so its bytes can be taken once.
  if (mode_ == kOpenRead) nodes_->HoldWholeFile(cache_->Handle());
  EnterPool();
  notOpen_ = 0;
}

BTREE::~BTREE() {
  LeavePool();
  if (notOpen_ == 0 && mode_ != kOpenRead && headerChanged_ != 0) WriteHeader();
  delete cache_;
}

void BTREE::ReleaseHeap() { nodes_.reset(); }

void BTREE::WriteHeader() {
  std::memset(header_, 0, static_cast<size_t>(blockSize_));
  cache_->ReadRecord(header_, 0);
  roots_[currentIndex_] = root_;
  for (int16_t i = 0; i < indexCount_; ++i) PutU32(header_ + kHeaderRoots + 4 * i, roots_[i]);
  PutU32(header_ + 4, firstFree_);
  PutU32(header_ + 8, firstFree_ + roots_[0] + kCheckWordBase);
  WriteBlock(header_, 0);
  headerChanged_ = 0;
}

void BTREE::InvalidPointer(int32_t block) const {
  FatalError("BTREE: Invalid pointer (%d, %ld)", static_cast<int>(block),
             static_cast<long>(cache_->Length()));
}

void BTREE::InvalidNode() { FatalError("BTREE: Invalid internal node"); }

BTREE_NODE_SHAPE BTREE::CheckNode(const unsigned char* node, uint16_t* offsets) const {
  const int32_t used = GetU16(node);
  if (used < 2 || used + 4 > blockSize_) InvalidNode();
  bool leafChild = false;
  bool innerChild = false;
  const int32_t length = cache_->Length();
  auto noteChild = [&](uint32_t child) {
    if (child == 0) {
      leafChild = true;
    } else {
      if (child >= static_cast<uint32_t>(length)) InvalidPointer(static_cast<int32_t>(child));
      innerChild = true;
    }
  };
  uint16_t count = 0;
  int32_t offset = 2;
  while (offset < used) {
    if (offset + 8 > used) InvalidNode();
    if (static_cast<int32_t>(GetU32(node + offset + 4)) < 0) InvalidNode();
    const int32_t keyLength = keyLength_(KeyAt(node, offset));
    if (keyLength < 1 || keyLength > maxKey_ || offset + 8 + keyLength > used) InvalidNode();
    noteChild(GetU32(node + offset));
    offsets[count++] = static_cast<uint16_t>(offset);
    offset += 8 + keyLength;
  }
  offsets[count] = static_cast<uint16_t>(used);
  noteChild(GetU32(node + used));
  // A node is a leaf (every child 0) or an inner node (no child 0).
  if (leafChild && innerChild) InvalidNode();
  // A node out of order is no fault here: it is searched entry by entry, as the order of the
  // file has it, and gives the answers it always gave.
  bool sorted = compare_ == DefaultCompare;
  for (uint16_t i = 1; sorted && i < count; ++i) {
    sorted = std::strcmp(KeyAt(node, offsets[i - 1]), KeyAt(node, offsets[i])) <= 0;
  }
  return {count, innerChild, sorted};
}

bool BTREE::ShapeOfStored(const unsigned char* node, uint16_t* offsets,
                          BTREE_NODE_SHAPE* shape) const {
  const int32_t used = GetU16(node);
  if (used < 2 || used + 4 > blockSize_) return false;
  const bool inner = GetU32(node + used) != 0;
  uint16_t count = 0;
  int32_t offset = 2;
  while (offset < used) {
    if ((GetU32(node + offset) != 0) != inner) return false;
    const int32_t keyLength = keyLength_(KeyAt(node, offset));
    if (keyLength < 1) return false;
    offsets[count++] = static_cast<uint16_t>(offset);
    offset += 8 + keyLength;
  }
  if (offset != used) return false;
  offsets[count] = static_cast<uint16_t>(used);
  bool sorted = compare_ == DefaultCompare;
  for (uint16_t i = 1; sorted && i < count; ++i) {
    sorted = std::strcmp(KeyAt(node, offsets[i - 1]), KeyAt(node, offsets[i])) <= 0;
  }
  *shape = {count, inner, sorted};
  return true;
}

bool BTREE::ShapeOfEdited(const unsigned char* node, const uint16_t* beforeOffsets,
                          const BTREE_NODE_SHAPE& before, const BTREE_NODE_EDIT& edit,
                          uint16_t* offsets, BTREE_NODE_SHAPE* shape) const {
  const uint16_t* const first = beforeOffsets;
  const uint16_t* const last = beforeOffsets + before.count + 1;
  const uint16_t* const at = std::lower_bound(first, last, static_cast<uint16_t>(edit.offset));
  if (at == last || *at != edit.offset) return ShapeOfStored(node, offsets, shape);
  const size_t i = static_cast<size_t>(at - first);
  const bool removes = edit.removed > 0;
  const bool inserts = edit.inserted > 0;
  if (removes && i >= before.count) return ShapeOfStored(node, offsets, shape);
  if (inserts && (GetU32(node + edit.offset) != 0) != before.inner) return false;
  // Entries in front of the edit keep their offsets; those behind it move by the difference.
  std::memcpy(offsets, first, i * sizeof(uint16_t));
  const int32_t shift = edit.inserted - edit.removed;
  size_t out = i;
  if (inserts) offsets[out++] = static_cast<uint16_t>(edit.offset);
  for (size_t from = removes ? i + 1 : i; from <= before.count; ++from) {
    offsets[out++] = static_cast<uint16_t>(first[from] + shift);
  }
  const uint16_t count = static_cast<uint16_t>(out - 1);
  if (offsets[count] != GetU16(node) || GetU16(node) + 4 > blockSize_) {
    return ShapeOfStored(node, offsets, shape);
  }
  bool sorted = compare_ == DefaultCompare;
  if (sorted && !before.sorted) {
    // Taking an entry out may mend the order; putting one in never does.
    if (inserts && !removes) {
      sorted = false;
    } else {
      for (uint16_t k = 1; sorted && k < count; ++k) {
        sorted = std::strcmp(KeyAt(node, offsets[k - 1]), KeyAt(node, offsets[k])) <= 0;
      }
    }
  } else if (sorted && inserts) {
    const char* key = KeyAt(node, edit.offset);
    if (i > 0) sorted = std::strcmp(KeyAt(node, offsets[i - 1]), key) <= 0;
    if (sorted && i + 1 < count) sorted = std::strcmp(key, KeyAt(node, offsets[i + 1])) <= 0;
  }
  *shape = {count, before.inner, sorted};
#ifndef NDEBUG
  uint16_t measured[kMaxBlockSize / 9 + 2];
  BTREE_NODE_SHAPE check;
  assert(ShapeOfStored(node, measured, &check));
  assert(check.count == shape->count && check.inner == shape->inner &&
         check.sorted == shape->sorted);
  assert(std::memcmp(measured, offsets, (count + 1u) * sizeof(uint16_t)) == 0);
#endif
  return true;
}

BTREE_NODE_VIEW BTREE::NodeAt(int32_t block) {
  // Root and child numbers alike: 0 ends a path and is never read, and no number, however the
  // file spells it, is read before this check.
  if (block <= 0 || block >= cache_->Length()) InvalidPointer(block);
  return nodes_->Node(block);
}

void BTREE::ReadBlockChecked(unsigned char* buffer, int32_t block) {
  std::memcpy(buffer, NodeAt(block).bytes, static_cast<size_t>(blockSize_));
  std::memset(buffer + blockSize_, 0, kGuardBytes);
}

void BTREE::WriteBlock(const unsigned char* buffer, int32_t block) {
  cache_->WriteRecord(buffer, block);
  nodes_->Written(block);
  untouchedSinceClear_ = 0;
}

void BTREE::WriteNode(int32_t block, unsigned char* node, int32_t used,
                      const BTREE_NODE_EDIT* edit) {
  PutU16(node, static_cast<uint32_t>(used));
  std::memset(node + used + 4, 0, static_cast<size_t>(blockSize_ - used - 4));
  // What the tree wrote itself is read back from memory, unchecked; a write the cache refused
  // leaves the block to be read (and checked) as before.
  if (cache_->WriteRecord(node, block) == 1) {
    nodes_->Stored(block, node, edit);
  } else {
    nodes_->Written(block);
  }
  untouchedSinceClear_ = 0;
}

int32_t BTREE::EntrySize(const unsigned char* node, int32_t offset) const {
  return 8 + keyLength_(KeyAt(node, offset));
}

int32_t BTREE::PreviousOffset(const unsigned char* node, int32_t offset) const {
  int32_t previous = 2;
  int32_t at = 2;
  while (at < offset) {
    previous = at;
    at += EntrySize(node, at);
  }
  return previous;
}

int32_t BTREE::PreviousOffset(const BTREE_NODE_VIEW& node, int32_t offset) {
  const uint16_t* at = std::lower_bound(node.offsets, node.offsets + node.count + 1,
                                        static_cast<uint16_t>(offset));
  return at == node.offsets ? node.offsets[0] : at[-1];
}

int32_t BTREE::NextOffset(const BTREE_NODE_VIEW& node, int32_t offset) {
  const uint16_t* at = std::upper_bound(node.offsets, node.offsets + node.count + 1,
                                        static_cast<uint16_t>(offset));
  return at == node.offsets + node.count + 1 ? offset : *at;
}

int32_t BTREE::ChildAt(const unsigned char* node, int32_t offset) {
  return static_cast<int32_t>(GetU32(node + offset));
}

void BTREE::ResetPosition(int32_t state) {
  depth_ = -1;
  state_ = state;
}

void BTREE::Select(int16_t index) {
  if (notOpen_ != 0) return;
  if (index < 0 || index >= indexCount_) FatalError("BTREE: Invalid select (%d)", index);
  roots_[currentIndex_] = root_;
  currentIndex_ = index;
  root_ = roots_[index];
  ResetPosition(kBeforeFirst);
}

void BTREE::SetKeyFunctions(BTREE_COMPARE compare, BTREE_KEY_LENGTH keyLength) {
  compare_ = compare != nullptr ? compare : DefaultCompare;
  keyLength_ = keyLength != nullptr ? keyLength : DefaultKeyLength;
  // A node checked under the old length function proves nothing under the new one.
  if (nodes_ != nullptr) nodes_->ForgetAll();
}

// ----- search and walk -------------------------------------------------------------------------

int16_t BTREE::Descend(const char* key, int16_t mode, int16_t* leaf) {
  ResetPosition(mode == 1 ? kAfterLast : kBeforeFirst);
  int16_t found = -1;
  int16_t level = 0;
  int32_t block = static_cast<int32_t>(root_);
  const bool byText = compare_ == DefaultCompare;
  while (block != 0) {
    if (level >= kMaxLevels) InvalidPointer(block);
    const BTREE_NODE_VIEW node = NodeAt(block);
    bool equal = false;
    // The default order is strcmp's, called directly so that the compiler can inline it.
    const uint16_t stop = byText ? ScanNode(node, key, mode, std::strcmp, &equal)
                                 : ScanNode(node, key, mode, compare_, &equal);
    if (equal) found = level;
    const int32_t offset = node.offsets[stop];
    path_[level] = {block, offset};
    block = ChildAt(node.bytes, offset);
    ++level;
  }
  *leaf = static_cast<int16_t>(level - 1);
  return found;
}

int16_t BTREE::DescendLeftmost(int32_t block, int16_t level) {
  for (;;) {
    if (level >= kMaxLevels) InvalidPointer(block);
    const BTREE_NODE_VIEW node = NodeAt(block);
    path_[level] = {block, 2};
    const int32_t child = ChildAt(node.bytes, 2);
    if (child == 0) return level;
    block = child;
    ++level;
  }
}

int16_t BTREE::DescendRightmost(int32_t block, int16_t level) {
  for (;;) {
    if (level >= kMaxLevels) InvalidPointer(block);
    const BTREE_NODE_VIEW node = NodeAt(block);
    const int32_t used = Used(node);
    path_[level] = {block, used};
    const int32_t child = ChildAt(node.bytes, used);
    if (child == 0) return level;
    block = child;
    ++level;
  }
}

void BTREE::SettleForward(int16_t level) {
  for (; level >= 0; --level) {
    if (path_[level].offset < Used(NodeAt(path_[level].block))) {
      depth_ = level;
      return;
    }
  }
  ResetPosition(kAfterLast);
}

void BTREE::StepBack(int16_t level) {
  for (; level >= 0; --level) {
    if (path_[level].offset > 2) {
      path_[level].offset = PreviousOffset(NodeAt(path_[level].block), path_[level].offset);
      depth_ = level;
      return;
    }
  }
  ResetPosition(kBeforeFirst);
}

const char* BTREE::StableKey(const char* key) {
  // A key handed back by GetKey lives in memory that the next loads may overwrite.
  const unsigned char* k = reinterpret_cast<const unsigned char*>(key);
  const bool inNodeBuffer = k >= node_ && k < node_ + 3 * blockSize_ + kGuardBytes;
  if (!inNodeBuffer && !nodes_->MayOverwrite(key)) return key;
  // The copy holds at most the file's maximum key. A longer one is no key of this file (a stale
  // pointer, or one measured under other key functions).
  const int32_t length = keyLength_(key);
  if (length < 1 || length > maxKey_) return nullptr;
  std::memcpy(searchKey_, k, static_cast<size_t>(length));
  return reinterpret_cast<const char*>(searchKey_);
}

int16_t BTREE::Find(const char* key, int16_t mode, int32_t* index) {
  if (notOpen_ != 0) {
    if (index != nullptr) *index = mode == 1 ? kAfterLast : kBeforeFirst;
    return 1;
  }
  key = StableKey(key);
  if (key == nullptr) {
    // Such a key equals no entry.
    ResetPosition(mode == 1 ? kAfterLast : kBeforeFirst);
    if (index != nullptr) *index = state_;
    return 1;
  }
  int16_t leaf;
  const int16_t found = Descend(key, mode, &leaf);
  if (found >= 0) {
    depth_ = found;
    if (mode != 1) {
      path_[found].offset = PreviousOffset(NodeAt(path_[found].block), path_[found].offset);
    }
  } else if (leaf >= 0) {
    if (mode == 1) {
      SettleForward(leaf);
    } else {
      StepBack(leaf);
    }
  }
  if (index != nullptr) *index = GetIndex();
  return found >= 0 ? 0 : 1;
}

int32_t BTREE::Next() {
  if (notOpen_ != 0) return kAfterLast;
  if (depth_ < 0) {
    if (state_ == kAfterLast || root_ == 0) {
      ResetPosition(kAfterLast);
      return kAfterLast;
    }
    SettleForward(DescendLeftmost(static_cast<int32_t>(root_), 0));
    return GetIndex();
  }
  const BTREE_NODE_VIEW node = NodeAt(path_[depth_].block);
  const int32_t next = NextOffset(node, path_[depth_].offset);
  path_[depth_].offset = next;
  const int32_t child = ChildAt(node.bytes, next);
  if (child != 0) {
    SettleForward(DescendLeftmost(child, static_cast<int16_t>(depth_ + 1)));
  } else {
    SettleForward(depth_);
  }
  return GetIndex();
}

int32_t BTREE::Previous() {
  if (notOpen_ != 0) return kBeforeFirst;
  if (depth_ < 0) {
    if (state_ == kBeforeFirst || root_ == 0) {
      ResetPosition(kBeforeFirst);
      return kBeforeFirst;
    }
    StepBack(DescendRightmost(static_cast<int32_t>(root_), 0));
    return GetIndex();
  }
  const int32_t child = ChildAt(NodeAt(path_[depth_].block).bytes, path_[depth_].offset);
  if (child != 0) {
    StepBack(DescendRightmost(child, static_cast<int16_t>(depth_ + 1)));
  } else {
    StepBack(depth_);
  }
  return GetIndex();
}

const char* BTREE::GetKey() {
  if (notOpen_ != 0 || depth_ < 0) return nullptr;
  return KeyAt(NodeAt(path_[depth_].block).bytes, path_[depth_].offset);
}

int32_t BTREE::GetIndex() {
  if (notOpen_ != 0 || depth_ < 0) return state_;
  return static_cast<int32_t>(GetU32(NodeAt(path_[depth_].block).bytes + path_[depth_].offset + 4));
}

// ----- updates -----------------------------------------------------------------------------------

void BTREE::BuildEntry(const char* key, int32_t index, int32_t child) {
  const int32_t length = keyLength_(key);
  if (length < 1 || length > maxKey_ || index < 0) FatalError("BTREE: Invalid (Key,Index)");
  // memmove: the key may be the current entry's, in the node buffer, or this very buffer.
  std::memmove(entry_ + 8, key, static_cast<size_t>(length));
  PutU32(entry_, static_cast<uint32_t>(child));
  PutU32(entry_ + 4, static_cast<uint32_t>(index));
}

void BTREE::Insert(const char* key, int32_t index, int16_t mode) {
  if (notOpen_ != 0) return;
  BuildEntry(key, index, 0);
  int16_t leaf;
  Descend(reinterpret_cast<const char*>(entry_ + 8), mode, &leaf);
  UpdateNode(false, true, leaf);
}

void BTREE::Delete() {
  if (notOpen_ != 0 || depth_ < 0) return;
  const int32_t child = ChildAt(NodeAt(path_[depth_].block).bytes, path_[depth_].offset);
  if (child == 0) {
    UpdateNode(true, false, depth_);
    return;
  }
  // An inner entry gives way to its in-order predecessor, the last entry of the rightmost leaf
  // of its left subtree, which takes over the inner entry's child.
  const int16_t inner = depth_;
  int16_t leaf = DescendRightmost(child, static_cast<int16_t>(inner + 1));
  {
    const BTREE_NODE_VIEW node = NodeAt(path_[leaf].block);
    if (node.count == 0) InvalidNode();
    const int32_t last = node.offsets[node.count - 1];
    std::memcpy(entry_, node.bytes + last, static_cast<size_t>(Used(node) - last));
  }
  PutU32(entry_, static_cast<uint32_t>(child));
  UpdateNode(true, true, inner);
  // The copy is current now; its original is still the last entry of the rightmost leaf below.
  const int16_t copyLevel = depth_;
  leaf = DescendRightmost(ChildAt(NodeAt(path_[copyLevel].block).bytes, path_[copyLevel].offset),
                          static_cast<int16_t>(copyLevel + 1));
  {
    const BTREE_NODE_VIEW node = NodeAt(path_[leaf].block);
    if (node.count == 0) InvalidNode();
    path_[leaf].offset = node.offsets[node.count - 1];
  }
  UpdateNode(true, false, leaf);
  // The position came to rest on the copy, which precedes the place of the deleted entry.
  if (depth_ >= 0) Next();
}

void BTREE::Replace(const char* key, int32_t index, int16_t mode) {
  if (notOpen_ != 0 || depth_ < 0) return;
  // Delete and Insert load nodes before the key is copied.
  const char* stable = StableKey(key);
  if (stable != nullptr) key = stable;
  const BTREE_NODE_VIEW node = NodeAt(path_[depth_].block);
  const int32_t offset = path_[depth_].offset;
  if (compare_(KeyAt(node.bytes, offset), key) != 0) {
    Delete();
    Insert(key, index, mode);
    return;
  }
  BuildEntry(key, index, ChildAt(node.bytes, offset));
  const int32_t size = EntrySize(entry_, 0);
  if (size == NextOffset(node, offset) - offset &&
      std::memcmp(entry_, node.bytes + offset, static_cast<size_t>(size)) == 0) {
    return;
  }
  UpdateNode(true, true, depth_);
}

void BTREE::Clear() {
  if (notOpen_ != 0) return;
  // Nothing written since the last Clear: the file is that empty tree already. Per-record stores
  // are cleared for every record, and most records put nothing in most of them.
  if (untouchedSinceClear_ == 0) {
    cache_->ChangeSize(0);
    std::memset(header_, 0, static_cast<size_t>(blockSize_));
    PutU16(header_, static_cast<uint32_t>(blockSize_));
    PutU16(header_ + 2, static_cast<uint32_t>(maxKey_));
    PutU32(header_ + 8, kCheckWordBase);
    WriteBlock(header_, 0);
    untouchedSinceClear_ = 1;
  }
  nodes_->ForgetAll();
  firstFree_ = 0;
  for (int16_t i = 0; i < indexCount_; ++i) roots_[i] = 0;
  currentIndex_ = 0;
  root_ = 0;
  headerChanged_ = 0;
  ResetPosition(kBeforeFirst);
}

int32_t BTREE::AllocateBlock() {
  if (firstFree_ != 0) {
    const int32_t block = static_cast<int32_t>(firstFree_);
    if (block <= 0 || block >= cache_->Length()) InvalidPointer(block);
    std::memset(header_, 0, static_cast<size_t>(blockSize_));
    cache_->ReadRecord(header_, block);
    // A free block is zero behind its link. Anything else there means the chain leads into a
    // live node (a damaged file, or a header whose chain is older than its nodes), which the
    // caller would overwrite.
    for (int32_t at = 4; at < blockSize_; ++at) {
      if (header_[at] != 0) InvalidPointer(block);
    }
    firstFree_ = GetU32(header_);
    headerChanged_ = 1;
    return block;
  }
  // Written at once, so that a second allocation before any write gets the block after it.
  const int32_t block = cache_->Length();
  std::memset(header_, 0, static_cast<size_t>(blockSize_));
  WriteBlock(header_, block);
  return block;
}

void BTREE::FreeBlock(int32_t block) {
  std::memset(header_, 0, static_cast<size_t>(blockSize_));
  PutU32(header_, firstFree_);
  WriteBlock(header_, block);
  firstFree_ = static_cast<uint32_t>(block);
  headerChanged_ = 1;
}

void BTREE::MergeWithSibling(int16_t level, int32_t& used, int32_t& tracked, int32_t& freed) {
  ReadBlockChecked(header_, path_[level - 1].block);
  const int32_t parentUsed = GetU16(header_);
  const int32_t at = path_[level - 1].offset;
  if (parentUsed == 2) InvalidNode();
  if (at < parentUsed) {
    // The node is the left child of the separator at the path offset: the separator and the
    // whole right sibling are appended, and the result takes the sibling's block.
    const int32_t separatorSize = EntrySize(header_, at);
    const int32_t sibling = ChildAt(header_, at + separatorSize);
    const uint32_t rightmost = GetU32(node_ + used);
    std::memcpy(node_ + used, header_ + at, static_cast<size_t>(separatorSize));
    PutU32(node_ + used, rightmost);
    used += separatorSize;
    ReadBlockChecked(header_, sibling);
    const int32_t siblingUsed = GetU16(header_);
    std::memcpy(node_ + used, header_ + 2, static_cast<size_t>(siblingUsed - 2 + 4));
    used += siblingUsed - 2;
    freed = path_[level].block;
    path_[level].block = sibling;
  } else {
    // The node is the rightmost child: the parent's last entry is the separator, and the left
    // sibling and the separator go in front of the node's entries.
    const int32_t last = PreviousOffset(header_, parentUsed);
    const int32_t separatorSize = parentUsed - last;
    const int32_t sibling = ChildAt(header_, last);
    std::memcpy(entry_, header_ + last, static_cast<size_t>(separatorSize));
    ReadBlockChecked(header_, sibling);
    const int32_t siblingUsed = GetU16(header_);
    PutU32(entry_, GetU32(header_ + siblingUsed));
    const int32_t shift = siblingUsed - 2 + separatorSize;
    std::memmove(node_ + 2 + shift, node_ + 2, static_cast<size_t>(used - 2 + 4));
    std::memcpy(node_ + 2, header_ + 2, static_cast<size_t>(siblingUsed - 2));
    std::memcpy(node_ + siblingUsed, entry_, static_cast<size_t>(separatorSize));
    used += shift;
    tracked += shift;
    freed = sibling;
    path_[level - 1].offset = last;
  }
  PutU16(node_, static_cast<uint32_t>(used));
}

void BTREE::UpdateNode(bool remove, bool insert, int16_t level) {
  int16_t current = level;
  // The level and offset of the entry (or, after a removal, the place) the position follows.
  int16_t affectedLevel = level;
  int32_t affectedOffset = 2;
  // Set by a split for the pass above: the path goes on through the left half, which is the
  // child of the separator inserted there (else through the right half behind it).
  bool pathLeft = false;
  for (;;) {
    // The node comes from its frame, as the edit below leaves it unless a merge or a split
    // reshapes it.
    const bool fromFrame = current >= 0;
    if (current < 0) {
      // The insert comes above the root: a new root whose rightmost child is the old one.
      const int32_t newRoot = AllocateBlock();
      std::memmove(path_ + 1, path_, sizeof(LEVEL) * (kMaxLevels - 1));
      ++affectedLevel;
      path_[0] = {newRoot, 2};
      PutU16(node_, 2);
      PutU32(node_ + 2, root_);
      root_ = static_cast<uint32_t>(newRoot);
      headerChanged_ = 1;
      current = 0;
    } else {
      ReadBlockChecked(node_, path_[current].block);
    }
    int32_t used = GetU16(node_);
    const int32_t offset = path_[current].offset;
    int32_t removed = 0;
    if (remove) {
      removed = EntrySize(node_, offset);
      std::memmove(node_ + offset, node_ + offset + removed,
                   static_cast<size_t>(used + 4 - offset - removed));
      used -= removed;
    }
    int32_t inserted = 0;
    if (insert) {
      inserted = EntrySize(entry_, 0);
      std::memmove(node_ + offset + inserted, node_ + offset,
                   static_cast<size_t>(used + 4 - offset));
      std::memcpy(node_ + offset, entry_, static_cast<size_t>(inserted));
      used += inserted;
    }
    PutU16(node_, static_cast<uint32_t>(used));
    const bool affectedHere = affectedLevel == current;
    int32_t tracked = affectedHere ? offset : offset + (insert && !pathLeft ? inserted : 0);

    int32_t freed = 0;
    bool removeAbove = false;
    bool insertAbove = false;
    bool leftAbove = false;
    if (current > 0 && used + 4 < minFill_) {
      MergeWithSibling(current, used, tracked, freed);
      removeAbove = true;
    }
    if (current == 0 && used == 2) {
      // A root without entries gives way to its only child (none when the tree became empty).
      const uint32_t child = GetU32(node_ + 2);
      FreeBlock(path_[0].block);
      root_ = child;
      std::memmove(path_, path_ + 1, sizeof(LEVEL) * (kMaxLevels - 1));
      --affectedLevel;
      break;
    }
    if (used == 2) InvalidNode();
    if (used + 4 > blockSize_) {
      // Split at the entry that holds byte offset block size / 2: the entries before it go to
      // a new block (or the one the merge above freed), those after it stay in this block.
      const int32_t half = blockSize_ / 2;
      int32_t separator = 2;
      for (int32_t at = 2; at < used && at <= half; at += EntrySize(node_, at)) separator = at;
      const int32_t separatorSize = EntrySize(node_, separator);
      const int32_t separatorEnd = separator + separatorSize;
      const int32_t left = freed != 0 ? freed : AllocateBlock();
      freed = 0;
      std::memcpy(header_ + 2, node_ + 2, static_cast<size_t>(separator - 2));
      PutU32(header_ + separator, GetU32(node_ + separator));
      WriteNode(left, header_, separator);
      std::memcpy(entry_, node_ + separator, static_cast<size_t>(separatorSize));
      PutU32(entry_, static_cast<uint32_t>(left));
      std::memmove(node_ + 2, node_ + separatorEnd, static_cast<size_t>(used + 4 - separatorEnd));
      used -= separatorEnd - 2;
      WriteNode(path_[current].block, node_, used);
      if (tracked < separator || (tracked == separator && !affectedHere)) {
        path_[current].block = left;
        leftAbove = true;
      } else if (tracked == separator) {
        // The affected entry is the separator itself and goes up with it.
        --affectedLevel;
      } else {
        tracked -= separatorEnd - 2;
      }
      insertAbove = true;
    } else {
      const BTREE_NODE_EDIT edit{offset, removed, inserted};
      WriteNode(path_[current].block, node_, used, fromFrame && !removeAbove ? &edit : nullptr);
    }
    if (freed != 0) FreeBlock(freed);
    if (affectedLevel == current) {
      affectedOffset = tracked;
    } else if (affectedLevel > current) {
      path_[current].offset = tracked;
    }
    if (!removeAbove && !insertAbove) break;
    remove = removeAbove;
    insert = insertAbove;
    pathLeft = leftAbove;
    --current;
  }
  if (affectedLevel < 0) {
    ResetPosition(kAfterLast);
    return;
  }
  path_[affectedLevel].offset = affectedOffset;
  SettleForward(affectedLevel);
}
