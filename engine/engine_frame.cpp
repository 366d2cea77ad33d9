#include "engine/engine_frame.h"

#include <cstdio>
#include <cstring>

#include "engine/library_message_handler.h"
#include "engine_variant.h"
#include "foundation/bounded_text.h"
#include "foundation/fatal_error.h"
#include "foundation/file_layer.h"
#include "foundation/message_handler.h"
#include "foundation/text_utilities.h"
#include "foundation/xml_parse_manager.h"
#include "serialization/mem_dm_serializer.h"

POOL* SessionPool = nullptr;
char DataPath[kStoredPathSize] = "";
char TempPath[kStoredPathSize] = "";
QRV_VALIDATOR* CurrentValidator = nullptr;

const char* const RequiredDataFiles[] = {"NTDS.KRZ", "NTDS.IDX", "ASTEXT.IDX", "INMENU.IDX", ""};

namespace {

// The work buffer of AllFilesExist: 511 characters and the terminating zero.
constexpr uint32_t kFileCheckBufferSize = 512;

}  // namespace

void EngineProcessAttach() {
  RegisterFatalErrorExitGuard();
  CreateGlobalPool(kGlobalPoolSize);
  FilePool = new POOL(kFilePoolSize);
  InitFileSystem();
  CreateLibraryMessageHandler(GlobalPool, engine_variant::kDebugLogName);
  SessionPool = new POOL(kSessionPoolSize);
  DataPath[0] = 0;
  TempPath[0] = 0;
  CurrentValidator = nullptr;
  // The record's "SaveTo." and "LoadFrom." reach the serializer through the data model's entry,
  // which only the build that carries the serializer installs (and links).
  if constexpr (engine_variant::kCarriesRecordSerialization) InstallRecordSerializer();
}

void EngineProcessDetach() {
  // A fatal error raised from here on can only come from the unload itself: it must end the
  // process quietly instead of calling exit again.
  MarkProcessEnding();
  CurrentValidator = nullptr;
  delete SessionPool;
  SessionPool = nullptr;
  // The syntax checker's shared tables, which no run uses any more: built again by the next load.
  ReleaseXmlParseTables();
  DeleteLibraryMessageHandler();
  TermFileSystem();
  delete FilePool;
  FilePool = nullptr;
  DeleteGlobalPool();
}

void StoreDirectory(char* stored, const char* directory) {
  CopyBounded(stored, GivenText(directory), kMaxGivenPathLength);
  // kStoredPathSize leaves room for the backslash behind the longest kept text.
  AppendPathSeparator(stored, kStoredPathSize, false);
}

char* MakeDataFilePath(const char* name, ENGINE_FILE_PATH& output) {
  const int written = std::snprintf(output, sizeof output, "%s%s", DataPath, GivenText(name));
  if (written < 0 || static_cast<uint32_t>(written) >= sizeof output) output[0] = 0;
  return output;
}

int16_t AllFilesExist(const char* directory, const char* const* names) {
  char path[kFileCheckBufferSize];
  CopyBounded(path, GivenText(directory), kFileCheckBufferSize - 1);
  const size_t directoryLength = std::strlen(path);
  for (const char* const* name = names; **name != 0; ++name) {
    CopyBounded(path + directoryLength, *name,
                static_cast<uint32_t>(kFileCheckBufferSize - 1 - directoryLength));
    if (FileAccess(path, 0) != 0) return 0;
  }
  return 1;
}

int16_t CheckRequiredDataFiles() { return AllFilesExist(DataPath, RequiredDataFiles); }
