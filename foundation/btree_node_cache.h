// BTREE_NODE_CACHE: the nodes of a B-tree file as its searches read them, each checked once when
// it is loaded and then read in place: a small read-only file held whole, else loaded frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class BTREE;
class LRU_CACHE;

// A checked node: its bytes and the byte offsets of its entries in order, followed by the node's
// used count, so that entry i spans offsets[i] to offsets[i + 1]. Valid until the next load.
struct BTREE_NODE_VIEW {
  const unsigned char* bytes;
  const uint16_t* offsets;
  uint16_t count;
  // The keys are in the order of the default comparison, so that it may search them by halves.
  bool sorted;
};

// A node rewritten where it stands: at a byte offset, the entry there removed (its size in
// bytes, 0 for none), then an entry of the given size put there (0 for none).
struct BTREE_NODE_EDIT {
  int32_t offset;
  int32_t removed;
  int32_t inserted;
};

// What the check of a node found out beyond its offsets.
struct BTREE_NODE_SHAPE {
  uint16_t count;
  bool inner;
  bool sorted;
};

// Searches make one to three hundred lookups per record the engine checks; checking and copying
// a block at every visit, and reading it again once the block cache has passed it on, would cost
// more than the search itself. Nodes are therefore checked once, when they are loaded, and read
// where they lie. A file opened read-only and small enough is read whole at open; any other file
// is read block by block through its LRU_CACHE into frames that keep the inner nodes (the root and
// the levels below it, which every search passes) apart from the leaves, so that the stream of
// leaves never pushes the upper levels out. Writes go through the LRU_CACHE as before; the owner
// tells this cache which blocks it wrote.
class BTREE_NODE_CACHE {
 public:
  // Read-only files up to this size are held whole.
  static constexpr int64_t kWholeFileLimit = int64_t{8} << 20;
  // Frames for inner nodes and for leaves; fewer inner frames for large blocks.
  static constexpr int32_t kInnerFrames = 64;
  static constexpr int32_t kLeafFrames = 8;
  static constexpr int64_t kFrameBudget = int64_t{1} << 20;

  BTREE_NODE_CACHE(BTREE* owner, LRU_CACHE* cache, int32_t blockSize);
  ~BTREE_NODE_CACHE();
  BTREE_NODE_CACHE(const BTREE_NODE_CACHE&) = delete;
  BTREE_NODE_CACHE& operator=(const BTREE_NODE_CACHE&) = delete;

  // Reads the file whole when it is a disk file of at most kWholeFileLimit bytes; a file that
  // cannot be read whole is read block by block instead.
  void HoldWholeFile(int32_t handle);
  bool HoldsWholeFile() const { return holdsWhole_; }

  // The node at a block inside the file (the caller has checked the number), loaded and checked
  // when it is not at hand; a damaged node is fatal through the owner's check.
  BTREE_NODE_VIEW Node(int32_t block);

  // After the block was written through the LRU_CACHE. A file held whole is from then on read
  // block by block; its image stays allocated until destruction, so that a key handed out from
  // it stays readable.
  void Written(int32_t block);
  // After the owner wrote a node it built itself from checked nodes and entries: a frame takes
  // its bytes with the shape the owner works out, and no check, unless that shape leaves the node
  // to the check of its next load (then as Written).
  // With an edit, the node is the block's frame as it was last handed out, so edited: its
  // offsets are moved rather than measured again.
  void Stored(int32_t block, const unsigned char* bytes, const BTREE_NODE_EDIT* edit = nullptr);
  // After the key functions changed or the file was emptied: nothing checked counts any more.
  void ForgetAll();

  // Whether the bytes may be overwritten by a later load (a key read from a frame).
  bool MayOverwrite(const void* bytes) const;

 private:
  struct FRAME_INFO {
    int32_t block;  // -1: empty
    BTREE_NODE_SHAPE shape;
    uint64_t lastUse;
    unsigned char* memory;  // the node's bytes, guard bytes, then its offsets
    // Taken from the owner's write, not loaded: a load after the LRU_CACHE failed would have
    // read no node, so such a frame counts no more once the cache has failed.
    bool stored;
  };

  uint16_t* FrameOffsets(unsigned char* memory) const {
    return reinterpret_cast<uint16_t*>(memory + offsetsAt_);
  }
  BTREE_NODE_VIEW ViewOf(const FRAME_INFO& frame) const {
    return {frame.memory, FrameOffsets(frame.memory), frame.shape.count, frame.shape.sorted};
  }
  BTREE_NODE_VIEW WholeFileNode(int32_t block);
  BTREE_NODE_VIEW FrameNode(int32_t block);
  void MakeFrames();
  // The frame holding the block, or null.
  FRAME_INFO* FrameOf(int32_t block);
  // The least recently used frame of the kind (an empty one first).
  size_t Victim(bool inner) const;
  // The spare, holding a node of that shape, takes the place of the victim frame.
  FRAME_INFO& Install(size_t victim, int32_t block, const BTREE_NODE_SHAPE& shape, bool stored);

  BTREE* owner_;
  LRU_CACHE* cache_;
  int32_t blockSize_;
  // Entries a node can hold at most (keys of at least one byte), plus the used count behind them.
  int32_t offsetSlots_;

  // The file held whole, and each block's place in wholeOffsets_ once it was checked.
  unsigned char* image_ = nullptr;
  bool holdsWhole_ = false;
  std::vector<uint32_t> checkedAt_;
  std::vector<uint16_t> wholeOffsets_;
  std::vector<BTREE_NODE_SHAPE> wholeShapes_;

  // Frames: inner ones first, then leaves; the spare frame receives every load.
  unsigned char* arena_ = nullptr;
  int32_t frameBytes_ = 0;
  int32_t offsetsAt_ = 0;
  int32_t innerFrames_ = 0;
  int32_t leafFrames_ = 0;
  std::vector<FRAME_INFO> frames_;
  unsigned char* spare_ = nullptr;
  uint64_t uses_ = 0;
  // The frame of the node handed out last (any frame before the first load: all are empty).
  size_t lastFrame_ = 0;
};
