// BTREE_NODE_CACHE: checked nodes read in place, from a file held whole or from frames.
#include "foundation/btree_node_cache.h"

#include <cstdlib>
#include <cstring>

#include "foundation/btree.h"
#include "foundation/fatal_error.h"
#include "foundation/file_layer.h"
#include "foundation/lru_cache.h"

namespace {

constexpr uint32_t kUnchecked = UINT32_MAX;

int32_t AlignTo8(int32_t n) { return (n + 7) & ~7; }

void* AllocateOrFail(size_t bytes) {
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block == nullptr) FatalError("Out of main memory");
  return block;
}

}  // namespace

BTREE_NODE_CACHE::BTREE_NODE_CACHE(BTREE* owner, LRU_CACHE* cache, int32_t blockSize)
    : owner_(owner), cache_(cache), blockSize_(blockSize),
      offsetSlots_((blockSize - 6) / 9 + 1) {}

BTREE_NODE_CACHE::~BTREE_NODE_CACHE() {
  std::free(image_);
  std::free(arena_);
}

void BTREE_NODE_CACHE::HoldWholeFile(int32_t handle) {
  const int64_t blocks = cache_->Length();
  const int64_t bytes = blocks * blockSize_;
  if (blocks < 1 || bytes > kWholeFileLimit || !FileIsDisk(handle)) return;
  // The guard bytes behind the last block keep a key length inside the image.
  image_ = static_cast<unsigned char*>(AllocateOrFail(static_cast<size_t>(bytes) + BTREE::kGuardBytes));
  std::memset(image_ + bytes, 0, BTREE::kGuardBytes);
  if (FileReadAt(handle, 0, image_, static_cast<uint32_t>(bytes)) != bytes) {
    std::free(image_);
    image_ = nullptr;
    return;
  }
  checkedAt_.assign(static_cast<size_t>(blocks), kUnchecked);
  wholeShapes_.assign(static_cast<size_t>(blocks), BTREE_NODE_SHAPE{});
  // Room for every node's offsets at once, so that the table never moves under a view.
  wholeOffsets_.reserve(static_cast<size_t>(blocks * offsetSlots_));
  holdsWhole_ = true;
}

BTREE_NODE_VIEW BTREE_NODE_CACHE::Node(int32_t block) {
  return holdsWhole_ ? WholeFileNode(block) : FrameNode(block);
}

BTREE_NODE_VIEW BTREE_NODE_CACHE::WholeFileNode(int32_t block) {
  const size_t at = static_cast<size_t>(block);
  const unsigned char* bytes = image_ + int64_t{block} * blockSize_;
  if (checkedAt_[at] == kUnchecked) {
    const size_t start = wholeOffsets_.size();
    wholeOffsets_.resize(start + static_cast<size_t>(offsetSlots_));
    // Every byte of a block is held, so nothing behind used needs zeroing; the next block's
    // bytes (or the guard after the last one) follow it.
    const BTREE_NODE_SHAPE shape = owner_->CheckNode(bytes, wholeOffsets_.data() + start);
    wholeOffsets_.resize(start + shape.count + 1u);
    checkedAt_[at] = static_cast<uint32_t>(start);
    wholeShapes_[at] = shape;
  }
  const BTREE_NODE_SHAPE& shape = wholeShapes_[at];
  return {bytes, wholeOffsets_.data() + checkedAt_[at], shape.count, shape.sorted};
}

void BTREE_NODE_CACHE::MakeFrames() {
  offsetsAt_ = AlignTo8(blockSize_ + BTREE::kGuardBytes);
  frameBytes_ = AlignTo8(offsetsAt_ + offsetSlots_ * static_cast<int32_t>(sizeof(uint16_t)));
  int64_t inner = kFrameBudget / frameBytes_ - kLeafFrames;
  if (inner > kInnerFrames) inner = kInnerFrames;
  if (inner < 2) inner = 2;
  innerFrames_ = static_cast<int32_t>(inner);
  leafFrames_ = kLeafFrames;
  const int32_t count = innerFrames_ + leafFrames_;
  arena_ = static_cast<unsigned char*>(
      AllocateOrFail(static_cast<size_t>(count + 1) * static_cast<size_t>(frameBytes_)));
  frames_.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    frames_[static_cast<size_t>(i)] = {-1, BTREE_NODE_SHAPE{}, 0, arena_ + int64_t{i} * frameBytes_,
                                      false};
  }
  spare_ = arena_ + int64_t{count} * frameBytes_;
}

BTREE_NODE_CACHE::FRAME_INFO* BTREE_NODE_CACHE::FrameOf(int32_t block) {
  if (frames_[lastFrame_].block == block) return &frames_[lastFrame_];
  for (FRAME_INFO& frame : frames_) {
    if (frame.block == block) return &frame;
  }
  return nullptr;
}

size_t BTREE_NODE_CACHE::Victim(bool inner) const {
  const size_t first = inner ? 0 : static_cast<size_t>(innerFrames_);
  const size_t last = first + static_cast<size_t>(inner ? innerFrames_ : leafFrames_);
  size_t victim = first;
  for (size_t i = first; i < last; ++i) {
    if (frames_[i].block < 0) return i;
    if (frames_[i].lastUse < frames_[victim].lastUse) victim = i;
  }
  return victim;
}

BTREE_NODE_CACHE::FRAME_INFO& BTREE_NODE_CACHE::Install(size_t victim, int32_t block,
                                                        const BTREE_NODE_SHAPE& shape,
                                                        bool stored) {
  FRAME_INFO& frame = frames_[victim];
  unsigned char* const freed = frame.memory;
  frame = {block, shape, ++uses_, spare_, stored};
  spare_ = freed;
  lastFrame_ = victim;
  return frame;
}

BTREE_NODE_VIEW BTREE_NODE_CACHE::FrameNode(int32_t block) {
  if (arena_ == nullptr) MakeFrames();
  // A search asks for the node it was given last as often as for any other (a small tree's root
  // is its only leaf): that frame is looked at before the walk over all of them.
  if (FRAME_INFO& last = frames_[lastFrame_];
      last.block == block && !(last.stored && cache_->Failed())) {
    last.lastUse = ++uses_;
    return ViewOf(last);
  }
  for (size_t i = 0; i < frames_.size(); ++i) {
    FRAME_INFO& frame = frames_[i];
    if (frame.block == block) {
      if (frame.stored && cache_->Failed()) {
        frame.block = -1;
        break;
      }
      frame.lastUse = ++uses_;
      lastFrame_ = i;
      return ViewOf(frame);
    }
  }
  if (cache_->ReadRecord(spare_, block) != 1) {
    // Only under non-fatal I/O flags: an unreadable node counts as a damaged one.
    std::memset(spare_, 0, static_cast<size_t>(blockSize_));
  }
  std::memset(spare_ + blockSize_, 0, BTREE::kGuardBytes);
  const BTREE_NODE_SHAPE shape = owner_->CheckNode(spare_, FrameOffsets(spare_));
  // The least recently used frame of the node's kind (an empty one first) takes it.
  return ViewOf(Install(Victim(shape.inner), block, shape, false));
}

void BTREE_NODE_CACHE::Written(int32_t block) {
  if (holdsWhole_) {
    holdsWhole_ = false;
    return;
  }
  for (FRAME_INFO& frame : frames_) {
    if (frame.block == block) frame.block = -1;
  }
}

void BTREE_NODE_CACHE::Stored(int32_t block, const unsigned char* bytes,
                              const BTREE_NODE_EDIT* edit) {
  if (holdsWhole_ || cache_->Failed()) {
    Written(block);
    return;
  }
  if (arena_ == nullptr) MakeFrames();
  FRAME_INFO* held = FrameOf(block);
  std::memcpy(spare_, bytes, static_cast<size_t>(blockSize_));
  std::memset(spare_ + blockSize_, 0, BTREE::kGuardBytes);
  BTREE_NODE_SHAPE shape;
  const bool known = edit != nullptr && held != nullptr
                         ? owner_->ShapeOfEdited(spare_, FrameOffsets(held->memory), held->shape,
                                                 *edit, FrameOffsets(spare_), &shape)
                         : owner_->ShapeOfStored(spare_, FrameOffsets(spare_), &shape);
  if (!known) {
    if (held != nullptr) held->block = -1;
    return;
  }
  // The block's own frame takes it when it is of the node's kind.
  if (held != nullptr && held->shape.inner == shape.inner) {
    Install(static_cast<size_t>(held - frames_.data()), block, shape, true);
    return;
  }
  if (held != nullptr) held->block = -1;
  Install(Victim(shape.inner), block, shape, true);
}

void BTREE_NODE_CACHE::ForgetAll() {
  if (holdsWhole_) {
    checkedAt_.assign(checkedAt_.size(), kUnchecked);
    wholeOffsets_.clear();
  }
  for (FRAME_INFO& frame : frames_) frame.block = -1;
}

bool BTREE_NODE_CACHE::MayOverwrite(const void* bytes) const {
  if (arena_ == nullptr) return false;
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  return p >= arena_ && p < arena_ + int64_t{innerFrames_ + leafFrames_ + 1} * frameBytes_;
}
