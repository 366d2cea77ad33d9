// Stack pools and the process-wide pool table that object headers refer to.
#include "foundation/pool.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/fatal_error.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Released pool memory is poisoned so that a use after release is reported where it happens.
#define POOL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define POOL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define POOL_POISON(address, size) ((void)(address), (void)(size))
#define POOL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

POOL* GlobalPool = nullptr;
POOL* FilePool = nullptr;

namespace {

// Object headers hold 32-bit pool ids rather than 64-bit addresses: an id is an index into this
// table (0 names no pool). Freed slots are reused so that the table stays as small as the number
// of pools alive at once. The tables are heap blocks rather than static objects, because a
// library's unload routine gives its pools back after the exit-time destructors have run; they
// go with the last pool, so that a library unloaded from a running process leaves nothing behind.
std::vector<POOL*>* PoolTable = nullptr;
std::vector<uint32_t>* FreePoolIds = nullptr;
uint32_t LivePools = 0;

uint32_t RegisterPool(POOL* pool) {
  if (PoolTable == nullptr) {
    PoolTable = new std::vector<POOL*>(1, nullptr);
    FreePoolIds = new std::vector<uint32_t>;
  }
  ++LivePools;
  if (!FreePoolIds->empty()) {
    const uint32_t id = FreePoolIds->back();
    FreePoolIds->pop_back();
    (*PoolTable)[id] = pool;
    return id;
  }
  PoolTable->push_back(pool);
  return static_cast<uint32_t>(PoolTable->size() - 1);
}

void UnregisterPool(uint32_t id) {
  (*PoolTable)[id] = nullptr;
  FreePoolIds->push_back(id);
  if (--LivePools == 0) {
    delete PoolTable;
    PoolTable = nullptr;
    delete FreePoolIds;
    FreePoolIds = nullptr;
  }
}

// Reads a header word even when its object was already released (and, under AddressSanitizer,
// poisoned): a stale release must reach the stack-order check and its fatal text.
__attribute__((no_sanitize("address"))) uint32_t ReadHeaderWord(const void* object, int index) {
  const volatile unsigned char* p =
      static_cast<const unsigned char*>(object) - kPoolObjectHeaderSize + 4 * index;
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

POOL::POOL(int32_t size) : size_(size < 2 ? 1 : size), used_(0) {
  owners_.previous = &owners_;
  owners_.next = &owners_;
  base_ = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size_)));
  if (base_ == nullptr) FatalError("Cannot allocate pool");
  POOL_POISON(base_, static_cast<size_t>(size_));
  id_ = RegisterPool(this);
}

POOL::~POOL() {
  // The objects go without their destructors; the heap memory they hold goes with them.
  ReleaseOwnersFrom(0);
  POOL_UNPOISON(base_, static_cast<size_t>(size_));
  std::free(base_);
  UnregisterPool(id_);
}

void* POOL::AllocRaw(int32_t n) {
  // Written as n > size - used so that a large request cannot overflow the sum.
  if (n < 0 || n > size_ - used_) FatalError("Memory pool empty (%ld)", static_cast<long>(size_));
  unsigned char* block = base_ + used_;
  used_ += n;
  POOL_UNPOISON(block, static_cast<size_t>(n));
  return block;
}

void* POOL::Alloc(uint32_t n) {
  if (n > kMax16BitBlock) FatalError("64K violation");
  return AllocRaw(static_cast<int32_t>(n));
}

void* POOL::AllocObject(uint32_t n) {
  const int32_t savedTop = used_;
  // The object (behind the header) starts on an 8-byte boundary; the block itself is malloc's.
  const uint32_t padding = static_cast<uint32_t>(-static_cast<uint32_t>(used_ + kPoolObjectHeaderSize)) & 7u;
  const uint64_t total = uint64_t{n} + kPoolObjectHeaderSize + padding;
  if (total > static_cast<uint64_t>(size_ - used_)) {
    FatalError("Memory pool empty (%ld)", static_cast<long>(size_));
  }
  unsigned char* block = static_cast<unsigned char*>(AllocRaw(static_cast<int32_t>(total)));
  unsigned char* header = block + padding;
  const uint32_t words[2] = {id_, static_cast<uint32_t>(savedTop)};
  for (int i = 0; i < 8; ++i) header[i] = static_cast<unsigned char>(words[i / 4] >> (8 * (i % 4)));
  return header + kPoolObjectHeaderSize;
}

void POOL::ReleaseTo(int32_t savedTop) {
  if (savedTop > used_ || savedTop < 0) FatalError("Stack-Order Violation");
  // One comparison whether the highest owner lies in the bytes given back: the list's head lies
  // outside the block, so an empty list never does.
  const uintptr_t highest = reinterpret_cast<uintptr_t>(owners_.previous);
  const uintptr_t top = reinterpret_cast<uintptr_t>(base_ + savedTop);
  if (highest - top < static_cast<uintptr_t>(used_ - savedTop)) ReleaseOwnersFrom(savedTop);
  POOL_POISON(base_ + savedTop, static_cast<size_t>(used_ - savedTop));
  used_ = savedTop;
}

void POOL::ReleaseOwnersFrom(int32_t offset) {
  const uintptr_t from = reinterpret_cast<uintptr_t>(base_) + static_cast<uintptr_t>(offset);
  while (owners_.previous != &owners_ && reinterpret_cast<uintptr_t>(owners_.previous) >= from) {
    POOL_HEAP_OWNER* owner = static_cast<POOL_HEAP_OWNER*>(owners_.previous);
    // Out of the list first: whatever the release does, the owner is never reached again.
    owner->Unlink();
    owner->ReleaseHeap();
  }
}

void POOL::Enter(POOL_HEAP_OWNER* owner) {
  POOL_HEAP_LINK* link = owner;
  // Owners are nearly always entered at the top, so the place is sought from the highest down.
  POOL_HEAP_LINK* before = owners_.previous;
  const uintptr_t at = reinterpret_cast<uintptr_t>(link);
  while (before != &owners_ && reinterpret_cast<uintptr_t>(before) > at) before = before->previous;
  link->previous = before;
  link->next = before->next;
  before->next->previous = link;
  before->next = link;
}

namespace {

// The live pool that the header in front of an object names, or null.
POOL* NamedPool(const void* object) {
  // No table: no pool is alive, and a lookup must not make one.
  if (PoolTable == nullptr) return nullptr;
  const uint32_t id = ReadHeaderWord(object, 0);
  return id < PoolTable->size() ? (*PoolTable)[id] : nullptr;
}

}  // namespace

bool POOL::HoldsObject(const void* object) const {
  // Compared as integers: the object may lie in no block at all.
  const uintptr_t at = reinterpret_cast<uintptr_t>(object);
  const uintptr_t first = reinterpret_cast<uintptr_t>(base_) + kPoolObjectHeaderSize;
  return at >= first && at <= reinterpret_cast<uintptr_t>(base_) + static_cast<uintptr_t>(size_);
}

bool POOL::HoldsUsed(const void* address) const {
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  const uintptr_t first = reinterpret_cast<uintptr_t>(base_);
  return at >= first && at - first < static_cast<uintptr_t>(used_);
}

void POOL_HEAP_OWNER::EnterPool() {
  if (InPool() || PoolTable == nullptr) return;
  // Searched rather than named by the class: an owner may be a member of an object made in a
  // pool, a local, or a member of a heap object, and no header lies in front of it.
  for (POOL* pool : *PoolTable) {
    if (pool != nullptr && pool->HoldsUsed(this)) {
      pool->Enter(this);
      return;
    }
  }
}

POOL* PoolOf(const void* object) {
  if (object == nullptr) return nullptr;
  // The 8 bytes in front of an object made outside a pool (a member, a local) are whatever lies
  // there; taking a pool from them would hand the object's parts to a stranger.
  POOL* pool = NamedPool(object);
  if (pool == nullptr || !pool->HoldsObject(object)) FatalError("Object outside its pool");
  return pool;
}

void ReleasePoolBlock(void* object) {
  if (object == nullptr) return;
  // A header that names no live pool belongs to an object that is never given back.
  POOL* pool = NamedPool(object);
  if (pool == nullptr) return;
  if (!pool->HoldsObject(object)) FatalError("Object outside its pool");
  pool->ReleaseTo(static_cast<int32_t>(ReadHeaderWord(object, 1)));
}

char* PoolStrDup(POOL* pool, const char* text) {
  if (text == nullptr) return nullptr;
  const size_t length = std::strlen(text);
  if (length >= kMax16BitBlock) FatalError("64K violation");
  char* copy = static_cast<char*>(pool->Alloc(static_cast<uint32_t>(length + 1)));
  std::memcpy(copy, text, length + 1);
  return copy;
}

char* PoolStrNDup(POOL* pool, const char* text, uint32_t n) {
  if (n >= kMax16BitBlock) FatalError("64K violation");
  char* copy = static_cast<char*>(pool->Alloc(n + 1));
  std::memcpy(copy, text, n);
  copy[n] = 0;
  return copy;
}

void* AllocMainMemory(uint32_t size) {
  if (size > kMax16BitBlock) FatalError("64K violation");
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) FatalError("Out of main memory");
  return block;
}

void FreeMainMemory(void* block) { std::free(block); }

void CreateGlobalPool(int32_t size) {
  // The global pool is made first at every load: the place to start guarding the exit.
  RegisterFatalErrorExitGuard();
  GlobalPool = new POOL(size);
}

void DeleteGlobalPool() {
  delete GlobalPool;
  GlobalPool = nullptr;
}

void* NEW_VIA_POOL::operator new(std::size_t size, POOL* pool) {
  if (pool == nullptr) FatalError("Memory pool empty (%ld)", 0L);
  if (size > UINT32_MAX) FatalError("Memory pool empty (%ld)", static_cast<long>(pool->Size()));
  return pool->AllocObject(static_cast<uint32_t>(size));
}
