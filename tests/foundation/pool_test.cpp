#include "foundation/pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/bin_cache.h"
#include "foundation/btree.h"
#include "foundation/file_layer.h"
#include "foundation/lru_cache.h"
#include "foundation/regexp.h"
#include "foundation/text_cache.h"
#include "tests/support/expect_fatal.h"
#include "tests/support/heap_in_use.h"
#include "tests/support/scratch_directory.h"

namespace {

struct Blob : NEW_VIA_POOL {
  unsigned char bytes[1016];
};

struct Small : NEW_VIA_POOL {
  explicit Small(int v) : value(v) {}
  int value;
};

using Log = std::vector<std::string>;

// A heap block owned by an object, and what happens to it written down.
class HeapHolder : public NEW_VIA_POOL, public POOL_HEAP_OWNER {
 public:
  HeapHolder(Log* log, const char* name, bool enter = true)
      : log_(log), name_(name), block_(std::malloc(32)) {
    if (enter) EnterPool();
  }
  ~HeapHolder() override {
    LeavePool();
    std::free(block_);
    log_->push_back(name_ + " destroyed");
  }
  using POOL_HEAP_OWNER::EnterPool;

 private:
  void ReleaseHeap() override {
    std::free(block_);
    block_ = nullptr;
    log_->push_back(name_ + " released");
  }

  Log* log_;
  std::string name_;
  void* block_;
};

// An owner of a heap pool that holds an owner of its own.
class PoolHolder : public NEW_VIA_POOL, public POOL_HEAP_OWNER {
 public:
  explicit PoolHolder(Log* log) : log_(log), own_(new POOL(256)) {
    new (own_) HeapHolder(log, "nested");
    EnterPool();
  }
  ~PoolHolder() override {
    LeavePool();
    delete own_;
  }

 private:
  void ReleaseHeap() override {
    delete own_;
    own_ = nullptr;
    log_->push_back("pool holder released");
  }

  Log* log_;
  POOL* own_;
};

// An owner that is a member of an object made in the pool.
struct Member : NEW_VIA_POOL {
  explicit Member(Log* log) : holder(log, "member") {}
  int before = 0;
  HeapHolder holder;
};

TEST(PoolTest, ThousandAndSixteenByteObjectFillsAKilobytePool) {
  POOL pool(1024);
  Blob* blob = new (&pool) Blob;
  EXPECT_EQ(pool.Used(), 1024);
  EXPECT_EQ(PoolOf(blob), &pool);
  delete blob;
  EXPECT_EQ(pool.Used(), 0);
  ExpectFatal(
      [] {
        POOL full(1024);
        full.AllocObject(1017);
      },
      "Memory pool empty (1024)");
}

TEST(PoolTest, ObjectsAreGivenBackInStackOrder) {
  POOL pool(4096);
  Small* a = new (&pool) Small(1);
  const int32_t beforeB = pool.Used();
  Small* b = new (&pool) Small(2);
  new (&pool) Small(3);
  delete b;  // releases b and everything taken after it
  EXPECT_EQ(pool.Used(), beforeB);
  delete a;  // sound: empties the pool
  EXPECT_EQ(pool.Used(), 0);

  ExpectFatal(
      [] {
        POOL p(4096);
        new (&p) Small(1);
        Small* b2 = new (&p) Small(2);
        Small* c2 = new (&p) Small(3);
        delete b2;
        delete c2;  // c2 was released with b2
      },
      "Stack-Order Violation");
}

TEST(PoolTest, ObjectsStartOnEightByteBoundariesAfterUnalignedText) {
  POOL pool(4096);
  pool.Alloc(3);
  Small* s = new (&pool) Small(7);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(s) % 8, 0u);
  EXPECT_EQ(s->value, 7);
  delete s;
  // The padding belongs to the allocation: giving the object back returns to the text's end.
  EXPECT_EQ(pool.Used(), 3);
}

TEST(PoolTest, SixteenBitRequestsStopAt65520) {
  POOL pool(70000);
  EXPECT_NE(pool.Alloc(65520), nullptr);
  ExpectFatal(
      [] {
        POOL p(70000);
        p.Alloc(65521);
      },
      "64K violation");
  ExpectFatal([] { AllocMainMemory(65521); }, "64K violation");
  // Objects taken with a header have no such limit.
  POOL big(200000);
  EXPECT_NE(big.AllocObject(100000), nullptr);
}

TEST(PoolTest, OversizedRequestsCannotWrapTheArithmetic) {
  ExpectFatal(
      [] {
        POOL p(1024);
        p.AllocRaw(100);
        p.AllocRaw(INT32_MAX);
      },
      "Memory pool empty (1024)");
  ExpectFatal(
      [] {
        POOL p(1024);
        p.AllocObject(UINT32_MAX - 4);
      },
      "Memory pool empty (1024)");
}

TEST(PoolTest, TinyPoolIsRecordedAsOneByte) {
  POOL pool(0);
  EXPECT_EQ(pool.Size(), 1);
}

TEST(PoolTest, StringCopies) {
  POOL pool(256);
  EXPECT_EQ(PoolStrDup(&pool, nullptr), nullptr);
  char* copy = PoolStrDup(&pool, "abc");
  EXPECT_STREQ(copy, "abc");
  char* part = PoolStrNDup(&pool, "abcdef", 2);
  EXPECT_STREQ(part, "ab");
  EXPECT_EQ(pool.Used(), 4 + 3);
}

TEST(PoolTest, PoolIdsOfDestroyedPoolsAreReused) {
  uint32_t first;
  {
    POOL a(64);
    first = a.Id();
  }
  POOL b(64);
  EXPECT_EQ(b.Id(), first);
  Small* s = new (&b) Small(1);
  EXPECT_EQ(PoolOf(s), &b);
}

// An object whose 8 bytes in front name no pool, or a pool whose block does not hold it, takes
// nothing from any pool: the first PoolOf of it is fatal.
TEST(PoolTest, ObjectsMadeOutsideTheirPoolAreFatal) {
  struct CASE {
    const char* what;
    void (*body)();
  };
  const CASE cases[] = {
      {"a local", [] {
         Small local(1);
         PoolOf(&local);
       }},
      {"a header naming a live pool, outside its block", [] {
         POOL pool(64);
         alignas(8) unsigned char bytes[8 + sizeof(Small)] = {};
         const uint32_t id = pool.Id();
         std::memcpy(bytes, &id, sizeof id);
         PoolOf(bytes + 8);
       }},
      {"a header naming no pool", [] {
         alignas(8) unsigned char bytes[8 + sizeof(Small)] = {};
         PoolOf(bytes + 8);
       }},
      {"given back to a pool that does not hold it", [] {
         POOL pool(64);
         alignas(8) unsigned char bytes[8 + sizeof(Small)] = {};
         const uint32_t id = pool.Id();
         std::memcpy(bytes, &id, sizeof id);
         ReleasePoolBlock(bytes + 8);
       }},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectFatal(c.body, "Object outside its pool");
  }
  // A header that names no pool is given back to none, as before.
  alignas(8) unsigned char bytes[8 + sizeof(Small)] = {};
  ReleasePoolBlock(bytes + 8);
  // The last byte of a block can still start an empty object.
  POOL pool(8);
  void* empty = pool.AllocObject(0);
  EXPECT_EQ(PoolOf(empty), &pool);
}

// Objects given back without their destructors take the heap memory they own with them, the
// highest first; an owner whose destructor ran, or one below the bytes given back, is left alone.
TEST(PoolHeapOwnerTest, TheBytesGivenBackTakeTheirOwnersHeapMemory) {
  Log log;
  POOL pool(4096);
  Small* first = new (&pool) Small(1);
  auto* a = new (&pool) HeapHolder(&log, "a");
  const int32_t mark = pool.Used();
  new (&pool) HeapHolder(&log, "b");
  new (&pool) Small(2);
  new (&pool) HeapHolder(&log, "c");
  auto* d = new (&pool) HeapHolder(&log, "d");
  EXPECT_TRUE(a->InPool());
  delete d;
  EXPECT_EQ(log, (Log{"d destroyed"}));
  pool.ReleaseTo(mark);
  EXPECT_EQ(log, (Log{"d destroyed", "c released", "b released"}));
  // A stack release of an earlier object, as a family is given back through its first object.
  delete first;
  EXPECT_EQ(log, (Log{"d destroyed", "c released", "b released", "a released"}));
  EXPECT_EQ(pool.Used(), 0);
  // Nothing is left to release twice.
  new (&pool) Small(3);
  pool.ReleaseTo(0);
  EXPECT_EQ(log.size(), 4u);
}

TEST(PoolHeapOwnerTest, ADestroyedPoolReleasesEveryOwnerInAddressOrder) {
  Log log;
  {
    POOL pool(4096);
    auto* low = new (&pool) HeapHolder(&log, "low", false);
    new (&pool) HeapHolder(&log, "high");
    // Entered after an owner above it: the list stays in address order.
    low->EnterPool();
    new (&pool) Member(&log);
    new (&pool) PoolHolder(&log);
    EXPECT_TRUE(low->InPool());
  }
  EXPECT_EQ(log, (Log{"nested released", "pool holder released", "member released",
                      "high released", "low released"}));
  // Outside every pool nothing is entered, and the destructor alone frees.
  log.clear();
  {
    HeapHolder local(&log, "local");
    EXPECT_FALSE(local.InPool());
  }
  EXPECT_EQ(log, (Log{"local destroyed"}));
}

// The foundation's objects that hold heap memory, dropped with their pool unclosed: by a stack
// release of an earlier object and by the pool's destruction. The heap is checked where the
// build can count it; LeakSanitizer checks the rest at exit.
TEST(PoolHeapOwnerTest, FoundationObjectsDroppedUnclosedLeaveNoHeapMemory) {
  ScratchDirectory directory;
  POOL setup(1 << 16);
  ASSERT_EQ(BTREE::Create(&setup, "t.idx", 256, 0, kCacheStandardFlags), 0);
  {
    BTREE tree(&setup, "t.idx", kOpenUpdate, 3, kCacheStandardFlags);
    for (int i = 0; i < 200; ++i) tree.Insert(("key" + std::to_string(i)).c_str(), i, 0);
  }
  ScratchDirectory::WriteFile("c.bin", std::string(2000, 'x'));
  struct CACHE_MEMBER : NEW_VIA_POOL {
    int before = 0;
    BIN_CACHE cache{"c.bin", kOpenRead, 512, nullptr, kCacheStandardFlags};
  };
  struct CASE {
    const char* what;
    // Makes the object in the pool and answers the file handle to close, or -1.
    std::function<int32_t(POOL*)> make;
  };
  const CASE cases[] = {
      {"a B-tree held whole",
       [](POOL* pool) {
         BTREE* tree = new (pool) BTREE(pool, "t.idx", kOpenRead, 3, kCacheStandardFlags);
         EXPECT_TRUE(tree->HoldsWholeFile());
         EXPECT_EQ(tree->Find("key42", 1, nullptr), 0);
         return tree->Cache()->Handle();
       }},
      {"a B-tree read in frames",
       [](POOL* pool) {
         BTREE* tree = new (pool) BTREE(pool, "t.idx", kOpenUpdate, 3, kCacheStandardFlags);
         EXPECT_EQ(tree->Find("key42", 1, nullptr), 0);
         return tree->Cache()->Handle();
       }},
      {"a block cache with its slots on the heap",
       [](POOL* pool) {
         auto* cache = new (pool) LRU_CACHE("t.idx", kOpenRead, 256, 4, nullptr, 1);
         unsigned char block[256];
         EXPECT_EQ(cache->ReadRecord(block, 1), 1);
         return cache->Handle();
       }},
      {"a text cache with its window on the heap",
       [](POOL* pool) {
         return (new (pool) TEXT_CACHE("c.bin", kOpenRead, 512, nullptr, 1))->Handle();
       }},
      {"a cache that is a member of an object in the pool",
       [](POOL* pool) { return (new (pool) CACHE_MEMBER)->cache.Handle(); }},
      {"a compiled expression",
       [](POOL* pool) {
         EXPECT_TRUE((new (pool) REGEXP("[a-z]+[0-9]*", true))->Match("Key42"));
         return int32_t{-1};
       }},
  };
  for (const CASE& c : cases) {
    for (const bool destroyPool : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (destroyPool ? ", pool destroyed" : ", stack release"));
      // The second round is the one measured: the first settles the pool table's own blocks.
      for (int round = 0; round < 2; ++round) {
        const auto beforePool = HeapInUse();
        POOL* pool = new POOL(1 << 20);
        Small* first = new (pool) Small(0);
        const auto before = HeapInUse();
        const int32_t handle = c.make(pool);
        if (handle >= 0) FileClose(handle);
        if (destroyPool) {
          delete pool;
          if (round == 1) {
            EXPECT_EQ(HeapInUse(), beforePool);
          }
        } else {
          delete first;
          EXPECT_EQ(pool->Used(), 0);
          if (round == 1) {
            EXPECT_EQ(HeapInUse(), before);
          }
          delete pool;
        }
      }
    }
  }
}

}  // namespace
