#include <cstdio>

#include "tools/ntdsdata/commands.h"

int RunIdxCommand(int, char**) {
  std::fprintf(stderr, "ntdsdata: the idx command is not built yet\n");
  return 2;
}
