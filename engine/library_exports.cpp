// The library-level exports: version, initialisation and shutdown, the recorded NTDS version of
// the last file opened, and the translation that does nothing.
#include <cstdint>

#include "engine/engine_frame.h"
#include "engine/include/ntds_engine.h"
#include "foundation/bounded_text.h"
#include "foundation/cache.h"
#include "foundation/file_layer.h"
#include "foundation/text_cache.h"

namespace {

constexpr uint16_t kVersionMajor = 2017;
constexpr uint16_t kVersionMinor = 1;
constexpr uint16_t kVersionBuild = 1;

// The version line: 255 characters, the line end and leading and trailing blanks removed.
constexpr uint16_t kVersionLineSize = 256;
constexpr int16_t kTrimBothEnds = 3;

}  // namespace

void KorvaneVersion(uint16_t* major, uint16_t* minor, uint16_t* build) {
  if (major != nullptr) *major = kVersionMajor;
  if (minor != nullptr) *minor = kVersionMinor;
  if (build != nullptr) *build = kVersionBuild;
}

int16_t InitializeKorvane(const char* dataPath, const char* tempPath) {
  StoreDirectory(DataPath, dataPath);
  StoreDirectory(TempPath, tempPath);
  return CheckRequiredDataFiles() != 0 ? 0 : -2;
}

int32_t ShutdownKorvane(void) { return FileDelete(kVersionFileName) == 0 ? 0 : -1; }

int16_t NtdsFileVersion(char* version, uint16_t size) {
  char line[kVersionLineSize] = "";
  bool read = false;
  if (FileAccess(kVersionFileName, 0) == 0) {
    // A file that exists but cannot be opened or read counts as no version, not as a reason to
    // end the caller's process.
    TEXT_CACHE* file = new (SessionPool)
        TEXT_CACHE(kVersionFileName, kOpenRead, kStandardWindow, SessionPool, kCacheQuietOpen);
    if (!file->Failed()) {
      if (file->GetLine(line, sizeof line, kTrimBothEnds) == nullptr) line[0] = 0;
      read = !file->Failed();
    }
    delete file;
  }
  if (!read) line[0] = 0;
  CopyToOutput(version, size, line);
  return read ? 0 : -1;
}

void TranslateNemsisFileToNtds(uint32_t /*unused1*/, uint32_t /*unused2*/) {}
