#include <cstdio>

#include "tools/ntdsdata/commands.h"

int RunStoreCommand(int, char**) {
  std::fprintf(stderr, "ntdsdata: the store command is not built yet\n");
  return 2;
}
