#include "foundation/temporary_file.h"

#include <cstdio>

#include "foundation/fatal_error.h"
#include "foundation/file_layer.h"

namespace {
// Shared by every temporary file of the library; 0 is skipped when it wraps.
uint16_t TemporaryCounter = 0;
}

void CreateTemporaryFile(const char* directory, char* path, uint32_t pathSize) {
  if (pathSize == 0) FatalError("Can not %s \"%s\"", "create", directory);
  for (uint32_t tries = 0; tries < 65535; ++tries) {
    if (++TemporaryCounter == 0) TemporaryCounter = 1;
    const int written = std::snprintf(path, pathSize, "%sTMP%u.$$$", directory,
                                      static_cast<unsigned>(TemporaryCounter));
    if (written < 0 || static_cast<uint32_t>(written) >= pathSize) {
      FatalError("Can not %s \"%s\"", "create", path);
    }
    bool exists = false;
    // Exclusive creation: two processes sharing the directory can never take the same name.
    const int32_t handle = FileCreateNew(path, &exists);
    if (handle >= 0) {
      FileClose(handle);
      return;
    }
    if (!exists) FatalError("Can not %s \"%s\"", "create", path);
  }
  FatalError("Can not %s \"%s\"", "create", path);
}

TEMPORARY_FILE::TEMPORARY_FILE() { CreateTemporaryFile("", name_, sizeof name_); }

TEMPORARY_FILE::~TEMPORARY_FILE() { FileDelete(name_); }
