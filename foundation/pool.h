// Stack pools: one fixed block handed out from the top and given back in reverse order, the
// object header that names an object's pool, the pool-allocation base classes, and the heap
// owners that a pool frees when it gives back their bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Object header, the 8 bytes in front of every object taken by POOL::AllocObject:
//
//   offset  size  meaning
//   0       4     pool id: index into the process-wide pool table, 0 = no pool
//   4       4     the pool's used count before the allocation (the saved top)
//
// The header is written directly in front of the object, whose start is padded to 8 bytes; the
// padding belongs to the allocation because the saved top is taken before it.
inline constexpr uint32_t kPoolObjectHeaderSize = 8;

// Largest block a 16-bit request may ask for.
inline constexpr uint32_t kMax16BitBlock = 65520;

class POOL_HEAP_OWNER;

// A link of the list of heap owners that a pool keeps in address order. The pool's own link is
// the head: the list is a ring through it, so that an owner leaves without knowing its pool.
struct POOL_HEAP_LINK {
  POOL_HEAP_LINK* previous = nullptr;
  POOL_HEAP_LINK* next = nullptr;
};

class POOL {
 public:
  explicit POOL(int32_t size);
  ~POOL();
  POOL(const POOL&) = delete;
  POOL& operator=(const POOL&) = delete;

  // Bump allocation of n bytes, no alignment; an allocation that does not fit is fatal.
  void* AllocRaw(int32_t n);
  // AllocRaw for a 16-bit request; taken as 32 bits so that an oversized count cannot wrap.
  void* Alloc(uint32_t n);
  // Header plus an 8-byte aligned object of n bytes.
  void* AllocObject(uint32_t n);
  // Sets used back to a saved top; a top above the current one is fatal. Heap owners that lie
  // in the bytes given back free their heap memory first, the highest first.
  void ReleaseTo(int32_t savedTop);

  int32_t Size() const { return size_; }
  int32_t Used() const { return used_; }
  uint32_t Id() const { return id_; }
  // Whether the address lies in this pool's block where an object (behind its header) can.
  bool HoldsObject(const void* object) const;

 private:
  friend class POOL_HEAP_OWNER;

  // Whether the address lies in the bytes handed out so far.
  bool HoldsUsed(const void* address) const;

  // Enters an owner that lies in the used bytes, keeping the list in address order.
  void Enter(POOL_HEAP_OWNER* owner);
  // Frees the heap memory of every owner at or above the offset, the highest first.
  void ReleaseOwnersFrom(int32_t offset);

  int32_t size_;
  int32_t used_;
  unsigned char* base_;
  uint32_t id_;
  POOL_HEAP_LINK owners_;
};

// Heap memory held by an object that may lie in a pool. A pool gives objects back without
// running their destructors (a stack release of an earlier object, the pool's destruction), so
// such an object enters itself in the pool whose used bytes hold it once it holds heap memory,
// and that pool calls ReleaseHeap when it gives back the object's bytes. An object outside every
// pool (a local, a member of a heap object) is entered nowhere and frees its memory in its
// destructor alone.
//
// Rules for a class that derives from it:
// - EnterPool is called by the class itself (at the end of construction or when it first takes
//   heap memory), never from a base's constructor, whose ReleaseHeap is not yet the class's.
// - Its destructor calls LeavePool first, before it frees anything, so that a release reaching
//   the object while the destructor runs cannot free the memory a second time.
// - ReleaseHeap frees what the object holds on the heap (heap pools included, whose own owners
//   follow) and touches nothing that lies in a pool but the object's own members: the objects
//   around it may already be gone. The object counts as given back afterwards.
class POOL_HEAP_OWNER : private POOL_HEAP_LINK {
 public:
  POOL_HEAP_OWNER(const POOL_HEAP_OWNER&) = delete;
  POOL_HEAP_OWNER& operator=(const POOL_HEAP_OWNER&) = delete;

  // Whether the object is entered in a pool.
  bool InPool() const { return previous != nullptr; }

 protected:
  POOL_HEAP_OWNER() = default;
  // Virtual so that deleting an owner through its own class is sound for every class of owner.
  virtual ~POOL_HEAP_OWNER() { LeavePool(); }

  // Enters the object in the pool whose used bytes hold it; nothing when it is already entered
  // or when no pool of this library holds it.
  void EnterPool();
  void LeavePool() {
    if (previous != nullptr) Unlink();
  }

  virtual void ReleaseHeap() = 0;

 private:
  friend class POOL;

  void Unlink() {
    previous->next = next;
    next->previous = previous;
    previous = nullptr;
    next = nullptr;
  }
};

// Gives an object back to the pool named in its header; nothing when the header names no live
// pool, and fatal "Object outside its pool" when the object does not lie in the named pool.
void ReleasePoolBlock(void* object);
// The pool named in an object's header, in whose block the object must lie: fatal "Object
// outside its pool" for an object made elsewhere (a member, a local) or given a stale header.
POOL* PoolOf(const void* object);
char* PoolStrDup(POOL* pool, const char* text);
char* PoolStrNDup(POOL* pool, const char* text, uint32_t n);

// Heap block for cache buffers made without a pool; at most 65,520 bytes.
void* AllocMainMemory(uint32_t size);
void FreeMainMemory(void* block);

// The library's process-wide pools; each library image has its own.
extern POOL* GlobalPool;
extern POOL* FilePool;
void CreateGlobalPool(int32_t size);
void DeleteGlobalPool();

inline constexpr int32_t kGlobalPoolSize = 1024;
inline constexpr int32_t kFilePoolSize = 1024;

// Gives an object back to the pool named in its header.
class DELETE_VIA_POOL {
 public:
  static void operator delete(void* object) { ReleasePoolBlock(object); }
};

// Takes an object from a pool: new (pool) T(...).
class NEW_VIA_POOL : public DELETE_VIA_POOL {
 public:
  static void* operator new(std::size_t size, POOL* pool);
  // Declared beside the allocation operator so that the pair is seen as matched.
  static void operator delete(void* object) { ReleasePoolBlock(object); }
};

class VIRTUAL_NEW_VIA_POOL : public NEW_VIA_POOL {
 public:
  virtual ~VIRTUAL_NEW_VIA_POOL() = default;
};
