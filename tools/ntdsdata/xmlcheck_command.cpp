#include <cstdio>

#include "tools/ntdsdata/commands.h"

int RunXmlCheckCommand(int, char**) {
  std::fprintf(stderr, "ntdsdata: the xmlcheck command is not built yet\n");
  return 2;
}
