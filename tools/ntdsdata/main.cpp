// ntdsdata: builds and dumps the system's data files from readable sources.
#include <cstdio>
#include <cstring>

#include "foundation/file_layer.h"
#include "foundation/pool.h"
#include "tools/ntdsdata/commands.h"

namespace {

struct Command {
  const char* name;
  int (*run)(int argc, char** argv);
  const char* usage;
};

const Command kCommands[] = {
    {"idx", RunIdxCommand,
     "idx build OUT IN.tsv [--key-size N --block-size N | --sxref] | idx dump FILE"},
    {"store", RunStoreCommand, "store build OUT IN.ini | store dump FILE"},
    {"xmlcheck", RunXmlCheckCommand, "xmlcheck FILE"},
    {"krz", RunKrzCommand, "krz build OUT IN.txt | krz dump FILE [ENTRY]"},
};

int Usage() {
  std::fprintf(stderr, "usage:\n");
  for (const Command& command : kCommands) std::fprintf(stderr, "  ntdsdata %s\n", command.usage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  // The same start-up as a library's load: the two small pools and the file layer.
  CreateGlobalPool(kGlobalPoolSize);
  FilePool = new POOL(kFilePoolSize);
  InitFileSystem();
  int result = -1;
  for (const Command& command : kCommands) {
    if (std::strcmp(argv[1], command.name) == 0) result = command.run(argc - 2, argv + 2);
  }
  TermFileSystem();
  delete FilePool;
  FilePool = nullptr;
  DeleteGlobalPool();
  return result < 0 ? Usage() : result;
}
