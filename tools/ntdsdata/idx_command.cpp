// ntdsdata idx: writes a string cross-reference file (the format of the .IDX data files) from
// key<TAB>value lines, and prints one back in key order.
//
//   idx build OUT IN.tsv [--key-size N --block-size N | --sxref]
//   idx dump FILE
//
// Without options the sizes are SXREF2::Create's for key size 0 and block size 0 (blocks of 256
// bytes, records of 55); --sxref makes SXREF's fixed layout (512, 96). Pairs are inserted in
// file order, so equal keys keep it and a lookup gives the last of them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/btree.h"
#include "foundation/cache.h"
#include "foundation/file_layer.h"
#include "foundation/pool.h"
#include "foundation/sxref.h"
#include "foundation/sxref2.h"
#include "foundation/sxref_record.h"
#include "tools/ntdsdata/commands.h"
#include "tools/ntdsdata/source_lines.h"

namespace {

constexpr int32_t kToolPoolSize = 1 << 20;
// Slots for the build: every level of a large file stays in memory.
constexpr uint16_t kBuildSlots = 8;

struct Pair {
  int line;
  std::string key;
  std::string value;
};

std::string Record(const std::string& key, const std::string& value) {
  std::string record = key;
  record.push_back('\0');
  record += value;
  return record;  // c_str() adds the second zero
}

int BuildUsage() {
  return InputError("usage: idx build OUT IN.tsv [--key-size N --block-size N | --sxref]");
}

int Build(int argc, char** argv) {
  if (argc < 2) return BuildUsage();
  const std::string output = argv[0];
  const std::string input = argv[1];
  int keySize = 0;
  int blockSize = 0;
  bool sizesGiven = false;
  bool sxref = false;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--sxref") {
      sxref = true;
    } else if ((option == "--key-size" || option == "--block-size") && i + 1 < argc) {
      int value;
      if (!ParseCount(argv[++i], &value)) {
        return InputError(option + " needs a whole number, not \"" + argv[i] + "\"");
      }
      (option == "--key-size" ? keySize : blockSize) = value;
      sizesGiven = true;
    } else {
      return BuildUsage();
    }
  }
  if (sxref && sizesGiven) return InputError("--sxref fixes the sizes; give no --key-size or --block-size");

  int32_t maxKey;
  int32_t block;
  if (sxref) {
    maxKey = SXREF::kRecordSize;
    block = SXREF::kBlockSize;
  } else {
    if (!SXREF2::CreationSizes(keySize, blockSize, &maxKey, &block)) {
      return InputError("a key size of " + std::to_string(keySize) +
                        " is too large for a cross reference (2,047 at most)");
    }
    if (BTREE::IndexesForBlock(block) < 1 || block > BTREE::kMaxBlockSize || maxKey < 1 ||
        maxKey > BTREE::MaxKeyForBlock(block)) {
      return InputError("blocks of " + std::to_string(block) + " bytes cannot hold keys of " +
                        std::to_string(maxKey) + " bytes");
    }
  }

  std::vector<SourceLine> lines;
  if (!ReadSourceLines(input, &lines)) return InputError(input + ": cannot be read");
  std::vector<Pair> pairs;
  for (const SourceLine& line : lines) {
    if (line.text.empty()) continue;
    if (line.text.find('\0') != std::string::npos) {
      return LineError(input, line.number, "holds a zero byte");
    }
    const size_t tab = line.text.find('\t');
    if (tab == std::string::npos) {
      return LineError(input, line.number, "no tab between key and value");
    }
    Pair pair{line.number, line.text.substr(0, tab), line.text.substr(tab + 1)};
    const size_t record = pair.key.size() + pair.value.size() + 2;
    if (record > static_cast<size_t>(maxKey)) {
      return LineError(input, line.number,
                       "key and value take " + std::to_string(record) +
                           " bytes with their zeros, more than the file's " +
                           std::to_string(maxKey));
    }
    pairs.push_back(std::move(pair));
  }

  const std::string partial = PartialName(output);
  POOL pool(kToolPoolSize);
  if (BTREE::Create(&pool, partial.c_str(), block, maxKey, kCacheQuietOpen | kCacheFatalIo) != 0) {
    return InputError(output + ": cannot be created");
  }
  BTREE* tree = new (&pool) BTREE(&pool, partial.c_str(), kOpenUpdate, kBuildSlots,
                                  kCacheStandardFlags);
  tree->SetKeyFunctions(nullptr, SxrefRecordLength);
  for (const Pair& pair : pairs) tree->Insert(Record(pair.key, pair.value).c_str(), 0, 0);
  delete tree;
  if (!MoveIntoPlace(partial, output)) return InputError(output + ": cannot be written");
  return 0;
}

int Dump(int argc, char** argv) {
  if (argc != 1) return InputError("usage: idx dump FILE");
  const char* file = argv[0];
  if (FileAccess(file, 0) != 0) return InputError(std::string(file) + ": cannot be opened");
  POOL pool(kToolPoolSize);
  SXREF* sxref = new (&pool) SXREF(file, 3, kOpenRead, 0);
  // Room for the longest record of the largest block.
  static char key[8192];
  static char value[8192];
  for (int16_t found = sxref->FindFirst(key, sizeof key, value, sizeof value, ""); found == 0;
       found = sxref->FindNext(key, sizeof key, value, sizeof value)) {
    std::fputs(key, stdout);
    std::fputc('\t', stdout);
    std::fputs(value, stdout);
    std::fputc('\n', stdout);
  }
  delete sxref;
  return std::fflush(stdout) == 0 ? 0 : InputError("standard output cannot be written");
}

}  // namespace

int RunIdxCommand(int argc, char** argv) {
  if (argc >= 1 && std::strcmp(argv[0], "build") == 0) return Build(argc - 1, argv + 1);
  if (argc >= 1 && std::strcmp(argv[0], "dump") == 0) return Dump(argc - 1, argv + 1);
  return -1;
}
