// BTREE: a file of fixed-size blocks holding several independent B-trees ("indexes") of
// variable-length byte-string keys, each key with a 32-bit index value; duplicates are ordered.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/btree_node_cache.h"
#include "foundation/lru_cache.h"
#include "foundation/pool.h"

// Key functions. A comparison answers negative, 0 or positive; a key length counts the bytes of
// a key, its terminator included. Keys read from a file are measured before they are trusted, so
// a length function must count through zero-terminated texts only (one or more), never past the
// zero that ends its last text: the node buffers keep zeros behind every block read.
using BTREE_COMPARE = int (*)(const char* left, const char* right);
using BTREE_KEY_LENGTH = int32_t (*)(const char* key);

class BTREE : public NEW_VIA_POOL, private POOL_HEAP_OWNER {
 public:
  static constexpr int16_t kMaxLevels = 32;
  static constexpr int32_t kMaxBlockSize = 32512;
  // Position states while there is no current entry.
  static constexpr int32_t kBeforeFirst = -1;
  static constexpr int32_t kAfterLast = -2;

  // Makes a new file (an existing one is emptied) with block 0 set up and every index empty. A
  // key size of 0 or less takes the largest the block size allows. Impossible sizes are fatal.
  // Answers 0 when made, nonzero when the file was not created (only under non-fatal flags).
  static int16_t Create(POOL* pool, const char* fileName, int32_t blockSize, int32_t keySize,
                        uint8_t cacheFlags);

  // Opens and checks the file and selects index 0; the buffers are taken from pool. The object
  // stays not open when the file cannot be opened under non-fatal cache flags.
  BTREE(POOL* pool, const char* fileName, int16_t mode, uint16_t cacheSlots, uint8_t cacheFlags);
  // Writes the header back when the file is open in a writing mode and the header changed.
  ~BTREE() override;
  BTREE(const BTREE&) = delete;
  BTREE& operator=(const BTREE&) = delete;

  bool IsOpen() const { return notOpen_ == 0; }

  // Makes another index current; no current entry afterwards.
  void Select(int16_t index);
  // Null for either selects the default: unsigned byte order of zero-terminated texts, and the
  // text length + 1.
  void SetKeyFunctions(BTREE_COMPARE compare, BTREE_KEY_LENGTH keyLength);

  // Mode 1 positions at the first equal key (or the first greater one); any other mode at the
  // last equal key (or the greatest smaller one). 0 when an equal key exists, 1 when not; index
  // (may be null) receives GetIndex().
  int16_t Find(const char* key, int16_t mode, int32_t* index);
  // Index value of the next entry, kAfterLast at the end.
  int32_t Next();
  // Index value of the previous entry, kBeforeFirst at the start.
  int32_t Previous();
  // The current entry's key, or null. Valid until the next operation on the tree.
  const char* GetKey();
  // The current entry's index value, or the position state when there is none.
  int32_t GetIndex();

  // Adds an entry, in mode 1 before existing equal keys and in any other mode after them; the
  // new entry becomes current.
  void Insert(const char* key, int32_t index, int16_t mode);
  // Removes the current entry; the entry that followed it becomes current (none at the end).
  void Delete();
  // With a key that compares equal to the current one the entry is rewritten in place (its
  // bytes and index value); with another key, Delete then Insert.
  void Replace(const char* key, int32_t index, int16_t mode);
  // Empties the whole file (all indexes) and selects index 0.
  void Clear();

  static int32_t IndexesForBlock(int32_t blockSize) { return (blockSize - 12) / 4; }
  static int32_t MaxKeyForBlock(int32_t blockSize) { return blockSize / 4 - 9; }
  static int32_t BlockForKey(int32_t keySize) { return (keySize + 9) * 4; }

  int16_t BlockSize() const { return blockSize_; }
  int16_t MaxKeyLength() const { return maxKey_; }
  int16_t IndexCount() const { return indexCount_; }
  int16_t CurrentIndex() const { return currentIndex_; }
  LRU_CACHE* Cache() const { return cache_; }
  // Whether the file is read from memory, having been small enough to be read whole at open.
  bool HoldsWholeFile() const { return nodes_ != nullptr && nodes_->HoldsWholeFile(); }

 private:
  friend class BTREE_NODE_CACHE;

  struct LEVEL {
    int32_t block;
    // Byte offset in the node: of the current entry at the current level; above it, of the
    // entry whose child leads down the path (the node's used count for its rightmost child).
    int32_t offset;
  };

  // Zeros kept behind every block read, so that a key length cannot run off the buffer.
  static constexpr int32_t kGuardBytes = 8;

  // The node cache, the one part on the heap, when the tree's pool gives it back unclosed.
  void ReleaseHeap() override;

  [[noreturn]] void InvalidPointer(int32_t block) const;
  [[noreturn]] static void InvalidNode();

  // Checks everything in a node before it is used (damaged files are fatal) and writes the
  // offsets of its entries followed by its used count; answers the number of entries, whether
  // its children are blocks (else they are all 0: a leaf) and whether the default comparison
  // orders its keys.
  BTREE_NODE_SHAPE CheckNode(const unsigned char* node, uint16_t* offsets) const;
  // The shape of a node this tree wrote, built from checked nodes and checked entries, so that
  // it needs no check; false leaves the node to the check of its next load: a node that mixes
  // leaf and inner children (a merge across the depths of a damaged file makes one), or one
  // whose counts do not add up.
  bool ShapeOfStored(const unsigned char* node, uint16_t* offsets, BTREE_NODE_SHAPE* shape) const;
  // The same for a node written after one edit of the checked or stored node before, whose
  // offsets are moved; an inserted entry is a leaf's entry exactly when the node is a leaf.
  bool ShapeOfEdited(const unsigned char* node, const uint16_t* beforeOffsets,
                     const BTREE_NODE_SHAPE& before, const BTREE_NODE_EDIT& edit,
                     uint16_t* offsets, BTREE_NODE_SHAPE* shape) const;
  // The checked node at a block of the tree; any other block number is fatal.
  BTREE_NODE_VIEW NodeAt(int32_t block);
  // A checked node copied into buffer for an update, with zeros behind it.
  void ReadBlockChecked(unsigned char* buffer, int32_t block);
  void WriteBlock(const unsigned char* buffer, int32_t block);
  void WriteNode(int32_t block, unsigned char* node, int32_t used,
                 const BTREE_NODE_EDIT* edit = nullptr);
  int32_t EntrySize(const unsigned char* node, int32_t offset) const;
  // Offset of the entry that ends at offset (the last entry for offset = used).
  int32_t PreviousOffset(const unsigned char* node, int32_t offset) const;
  static int32_t PreviousOffset(const BTREE_NODE_VIEW& node, int32_t offset);
  static int32_t NextOffset(const BTREE_NODE_VIEW& node, int32_t offset);
  static int32_t Used(const BTREE_NODE_VIEW& node) { return node.offsets[node.count]; }
  static int32_t ChildAt(const unsigned char* node, int32_t offset);
  // The key itself, or a copy of it when it lies in memory that loading nodes may overwrite;
  // null for such a key that is longer than any key of the file.
  const char* StableKey(const char* key);

  void BuildEntry(const char* key, int32_t index, int32_t child);
  // Positions the path at the insertion point in a leaf; leaf receives the leaf's level (-1 for
  // an empty tree). Answers the deepest level where an equal key was met, or -1.
  int16_t Descend(const char* key, int16_t mode, int16_t* leaf);
  int16_t DescendLeftmost(int32_t block, int16_t level);
  int16_t DescendRightmost(int32_t block, int16_t level);
  // From the path offset at level: the entry there, else the next one through the ancestors.
  void SettleForward(int16_t level);
  // From the path offset at level: the entry before it, else through the ancestors.
  void StepBack(int16_t level);
  void ResetPosition(int32_t state);

  // Removes the entry at the path offset of level and/or inserts the entry buffer there, then
  // merges, splits and climbs as the nodes require; the position follows the affected entry.
  void UpdateNode(bool remove, bool insert, int16_t level);
  void MergeWithSibling(int16_t level, int32_t& used, int32_t& tracked, int32_t& freed);
  int32_t AllocateBlock();
  void FreeBlock(int32_t block);
  void WriteHeader();

  POOL* pool_;
  int16_t notOpen_ = 1;
  int16_t mode_;
  LRU_CACHE* cache_ = nullptr;
  int16_t blockSize_ = 0;
  int16_t maxKey_ = 0;
  int16_t indexCount_ = 0;
  int16_t minFill_ = 0;
  uint32_t firstFree_ = 0;
  uint32_t* roots_ = nullptr;
  unsigned char* node_ = nullptr;    // three blocks: a node may grow past its block
  unsigned char* header_ = nullptr;  // block 0, and the second node buffer during updates
  unsigned char* entry_ = nullptr;   // the entry being inserted or moved
  unsigned char* searchKey_ = nullptr;
  // On the heap: a file held whole is larger than any pool.
  std::unique_ptr<BTREE_NODE_CACHE> nodes_;
  BTREE_COMPARE compare_;
  BTREE_KEY_LENGTH keyLength_;
  int16_t currentIndex_ = 0;
  uint32_t root_ = 0;
  LEVEL path_[kMaxLevels] = {};
  int16_t depth_ = -1;
  int32_t state_ = kBeforeFirst;
  int16_t headerChanged_ = 0;
  // 1 from a Clear until the next block is written.
  int16_t untouchedSinceClear_ = 0;
};
