// B-tree files: SXREF2::Lookup of random keys in the sample data's NTDS.IDX and ASTEXT.IDX and in
// a cross reference of 100,000 pairs, each beside a std::map of the same pairs, and an ordered
// walk; with the lookups per second and the bytes read from the file per lookup.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/btree.h"
#include "foundation/cache.h"
#include "foundation/file_layer.h"
#include "foundation/pool.h"
#include "foundation/sxref2.h"
#include "foundation/sxref_record.h"

namespace {

// CrossReference inserts Key(0) to Key(99999), and BM_Sxref2Lookup draws its numbers from the same
// range. Both go through this constant, so the keys looked up stay within the keys inserted.
constexpr int kPairs = 100000;
constexpr int32_t kPoolSize = 1 << 20;
// The keys are drawn before the timed loop starts, which keeps random number generation out of the
// measurement; the loops then wrap around at the end of the vector.
constexpr size_t kLookupKeys = 4096;

using PAIRS = std::vector<std::pair<std::string, std::string>>;

// The initializer of the static runs once, so each caller gets the same directory. mkdtemp
// replaces the X's in place, which is why the pattern is a writable array and not a pointer to a
// literal.
std::string Directory() {
  static std::string directory = [] {
    char pattern[] = "/tmp/btree_bench.XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made != nullptr ? made : "/tmp");
  }();
  return directory;
}

// Padding to seven digits makes byte order equal numeric order: Key(42) is "K0000042" and sorts
// before Key(100), "K0000100".
std::string Key(int i) {
  char key[16];
  std::snprintf(key, sizeof key, "K%07d", i);
  return key;
}

// The file for a block size, made once: pairs inserted in random order, as an index grows.
std::string CrossReference(int32_t blockSize) {
  // The block size is part of the name, so files of different block sizes exist side by side. The
  // cleanup in main builds the same name; change both together.
  const std::string path = Directory() + "/pairs" + std::to_string(blockSize) + ".idx";
  // The benchmark library may call a benchmark function several times while it settles the
  // iteration count; the calls after the first find the file here.
  if (access(path.c_str(), F_OK) == 0) return path;
  POOL pool(kPoolSize);
  SXREF2::Create(&pool, path.c_str(), 0, blockSize);
  BTREE* tree = new (&pool) BTREE(&pool, path.c_str(), kOpenUpdate, 8, kCacheStandardFlags);
  // A record is two strings back to back, so the tree is given SxrefRecordLength to measure it.
  // The readers below set the same function before they walk the file.
  tree->SetKeyFunctions(nullptr, SxrefRecordLength);
  std::vector<int> order(kPairs);
  for (int i = 0; i < kPairs; ++i) order[i] = i;
  // The fixed seed gives the same insertion order on every run with the same standard library, so
  // the trees measured are comparable.
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (int i : order) {
    std::string record = Key(i);
    // The separator must be pushed as a character, since appending a literal would stop at the
    // zero. For 42 the record is "K0000042", a zero, "value of 42", and the final zero that
    // c_str() supplies.
    record.push_back('\0');
    record += "value of " + std::to_string(i);
    tree->Insert(record.c_str(), 0, 0);
  }
  // The tree was allocated from the local pool, so it has to go before the pool is destroyed at
  // return.
  delete tree;
  return path;
}

// Every pair of a cross-reference file, in key order.
PAIRS ReadPairs(const std::string& path) {
  PAIRS pairs;
  POOL pool(kPoolSize);
  BTREE* tree = new (&pool) BTREE(&pool, path.c_str(), kOpenRead, 3, kCacheStandardFlags);
  tree->SetKeyFunctions(nullptr, SxrefRecordLength);
  tree->Select(0);
  while (tree->Next() >= 0) {
    const char* record = tree->GetKey();
    // The pair builds its own strings, the key ending at the record's first zero, so the result
    // stays valid after the tree is deleted.
    pairs.emplace_back(record, SxrefRecordValue(record));
  }
  delete tree;
  return pairs;
}

// Keys of the pairs in a random order, as many as the lookups cycle through.
std::vector<std::string> LookupKeys(const PAIRS& pairs) {
  std::vector<std::string> keys;
  // With a fixed seed, BM_IndexLookup and BM_MapLookup look up the same sequence of keys for the
  // same file.
  std::mt19937 random(11);
  while (keys.size() < kLookupKeys) {
    // Keys are drawn with replacement and may repeat. The pairs must not be empty, because their
    // count is the divisor.
    keys.push_back(pairs[random() % pairs.size()].first);
  }
  return keys;
}

// SXREF2::Lookup with the cache slots of the file's owner.
void BM_IndexLookup(benchmark::State& state, const std::string& path, uint16_t slots) {
  const std::vector<std::string> keys = LookupKeys(ReadPairs(path));
  POOL pool(kPoolSize);
  SXREF2* sxref = new (&pool) SXREF2(path.c_str(), slots, kOpenRead);
  // The count is taken after the file is opened, so blocks read while opening it are not charged
  // to the lookups.
  const int64_t readsBefore = sxref->Tree()->Cache()->BlocksRead();
  char value[256];
  size_t next = 0;
  for (auto _ : state) {
    if (sxref->Lookup(value, sizeof value, keys[next].c_str()) == nullptr) {
      state.SkipWithError("a key of the file was not found");
      // SkipWithError only marks the run as failed; the loop has to be left explicitly.
      break;
    }
    next = (next + 1) % keys.size();
  }
  // Blocks times block size gives bytes: 500 blocks of 2048 bytes over 1000 lookups are reported
  // as 1024 bytes per lookup.
  const double reads = static_cast<double>(sxref->Tree()->Cache()->BlocksRead() - readsBefore) *
                       sxref->Tree()->BlockSize();
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes_read_per_lookup"] = reads / static_cast<double>(state.iterations());
  delete sxref;
}

// The same lookups in a std::map of the same pairs, the value copied out as Lookup copies it.
void BM_MapLookup(benchmark::State& state, const std::string& path) {
  const PAIRS pairs = ReadPairs(path);
  const std::vector<std::string> keys = LookupKeys(pairs);
  // std::less<> lets find take a string_view directly, so no temporary std::string is built for
  // each lookup.
  const std::map<std::string, std::string, std::less<>> map(pairs.begin(), pairs.end());
  char value[256];
  size_t next = 0;
  for (auto _ : state) {
    // Going through c_str() makes the map measure the key's length each time, as a caller with a
    // plain C string would.
    const auto found = map.find(std::string_view(keys[next].c_str()));
    if (found == map.end()) {
      state.SkipWithError("a key of the file was not found");
      break;
    }
    // At most 255 bytes are copied, which leaves room for the terminating zero.
    const size_t length = std::min(found->second.size(), sizeof value - 1);
    std::memcpy(value, found->second.data(), length);
    value[length] = 0;
    // Nothing reads the buffer afterwards; without this the compiler could drop the copy.
    benchmark::DoNotOptimize(value);
    next = (next + 1) % keys.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void RegisterLookups() {
  const std::string samples = NTDS_SAMPLE_DATA_DIR;
  for (const char* file : {"NTDS.IDX", "ASTEXT.IDX"}) {
    const std::string path = samples + "/" + file;
    // A sample file that cannot be read is left out, and the remaining benchmarks still run.
    if (access(path.c_str(), R_OK) != 0) continue;
    benchmark::RegisterBenchmark((std::string("BM_IndexLookup/") + file + "/8").c_str(),
                                 BM_IndexLookup, path, uint16_t{8});
    benchmark::RegisterBenchmark((std::string("BM_MapLookup/") + file).c_str(), BM_MapLookup,
                                 path);
  }
  // The file is built here, during registration, even if a filter on the command line later
  // excludes the benchmarks that use it.
  const std::string pairs = CrossReference(2048);
  benchmark::RegisterBenchmark("BM_MapLookup/pairs2048", BM_MapLookup, pairs);
}

// Arguments: block size, cache slots, open mode. A file opened for update is read block by block
// (read-only files of this size are held whole).
void BM_Sxref2Lookup(benchmark::State& state) {
  const int32_t blockSize = static_cast<int32_t>(state.range(0));
  const uint16_t slots = static_cast<uint16_t>(state.range(1));
  const int16_t mode = static_cast<int16_t>(state.range(2));
  const std::string path = CrossReference(blockSize);
  std::vector<std::string> keys;
  std::mt19937 random(11);
  for (int i = 0; i < 4096; ++i) keys.push_back(Key(static_cast<int>(random() % kPairs)));
  POOL pool(kPoolSize);
  SXREF2* sxref = new (&pool) SXREF2(path.c_str(), slots, mode);
  const int64_t readsBefore = sxref->Tree()->Cache()->BlocksRead();
  char value[64];
  size_t next = 0;
  for (auto _ : state) {
    // The result is not compared with null; the call only has to survive optimization.
    benchmark::DoNotOptimize(sxref->Lookup(value, sizeof value, keys[next].c_str()));
    next = (next + 1) % keys.size();
  }
  const double reads =
      static_cast<double>(sxref->Tree()->Cache()->BlocksRead() - readsBefore) * blockSize;
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes_read_per_lookup"] = reads / static_cast<double>(state.iterations());
  delete sxref;
}
// The shapes 512/3 and 2048/8 run in both modes, so the modes compare at equal settings; 2048/3
// beside 2048/8 changes the slots alone.
BENCHMARK(BM_Sxref2Lookup)
    ->Args({512, 3, kOpenRead})
    ->Args({2048, 3, kOpenRead})
    ->Args({2048, 8, kOpenRead})
    ->Args({512, 3, kOpenUpdate})
    ->Args({2048, 8, kOpenUpdate});

void BM_OrderedWalk(benchmark::State& state) {
  const int32_t blockSize = static_cast<int32_t>(state.range(0));
  const std::string path = CrossReference(blockSize);
  POOL pool(kPoolSize);
  BTREE* tree = new (&pool) BTREE(&pool, path.c_str(), kOpenRead, 3, kCacheStandardFlags);
  tree->SetKeyFunctions(nullptr, SxrefRecordLength);
  const int64_t readsBefore = tree->Cache()->BlocksRead();
  int64_t entries = 0;
  for (auto _ : state) {
    // The previous iteration ran until Next failed, so the walk has to be started again.
    tree->Select(0);
    while (tree->Next() >= 0) ++entries;
  }
  const double reads = static_cast<double>(tree->Cache()->BlocksRead() - readsBefore) * blockSize;
  // Items are entries, not walks: three iterations over 100,000 pairs count as 300,000 items.
  state.SetItemsProcessed(entries);
  state.counters["bytes_read_per_entry"] = reads / static_cast<double>(entries);
  delete tree;
}
BENCHMARK(BM_OrderedWalk)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace

// The pools and the file system must be set up before RegisterLookups, which already builds a
// B-tree file. Teardown runs in the opposite order.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CreateGlobalPool(kGlobalPoolSize);
  FilePool = new POOL(kFilePoolSize);
  InitFileSystem();
  RegisterLookups();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // These are the block sizes passed to CrossReference. A new size has to be added here too, or
  // its file remains and rmdir fails on a directory that is not empty.
  for (int32_t blockSize : {512, 2048}) {
    std::remove((Directory() + "/pairs" + std::to_string(blockSize) + ".idx").c_str());
  }
  rmdir(Directory().c_str());
  TermFileSystem();
  delete FilePool;
  DeleteGlobalPool();
  return 0;
}
