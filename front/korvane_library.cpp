// The front's library entry: its load and unload run the attach and detach of an engine library
// with the debug log "korvane.LOG". ELF libraries have no entry routine, so a constructor and a
// destructor stand for the platform's process notifications.
#include "front/korvane_library.h"

#include "foundation/fatal_error.h"
#include "foundation/file_layer.h"
#include "foundation/message_handler.h"
#include "front/include/korvane.h"
#include "front/ntds_channel_manager.h"
#include "front/ntds_null_channel.h"

POOL* SessionPool = nullptr;
NTDS_CHANNEL_MANAGER* ChannelManager = nullptr;

namespace {

constexpr uint32_t kProcessDetach = 0;
constexpr uint32_t kProcessAttach = 1;

constexpr const char* kFrontLogName = "korvane.LOG";

// Process attaches seen; the platform counts as "not old", so each attach and detach runs.
int32_t AttachCount = 0;

// Made first in SessionPool at attach, so that it outlives every manager.
NTDS_NULL_CHANNEL* StandbyChannel = nullptr;

__attribute__((constructor)) void LoadFrontLibrary() {
  DllEntryPoint(nullptr, kProcessAttach, nullptr);
}

__attribute__((destructor)) void UnloadFrontLibrary() {
  DllEntryPoint(nullptr, kProcessDetach, nullptr);
}

}  // namespace

NTDS_CHANNEL_INTERFACE* CurrentChannel() {
  if (ChannelManager != nullptr) return ChannelManager->CurrentChannel();
  return StandbyChannel;
}

void FrontProcessAttach() {
  CreateGlobalPool(kGlobalPoolSize);
  FilePool = new POOL(kFilePoolSize);
  InitFileSystem();
  CreateLibraryMessageHandler(GlobalPool, kFrontLogName);
  SessionPool = new POOL(kSessionPoolSize);
  StandbyChannel = new (SessionPool) NTDS_NULL_CHANNEL();
}

// A manager still alive (ShutdownKorvane never called) is dropped with its pool, its destructor
// not run, as an engine drops a run that was never stopped.
void FrontProcessDetach() {
  MarkProcessEnding();
  ChannelManager = nullptr;
  StandbyChannel = nullptr;
  delete SessionPool;
  SessionPool = nullptr;
  DeleteDefaultMessageHandler();
  TermFileSystem();
  delete FilePool;
  FilePool = nullptr;
  DeleteGlobalPool();
}

extern "C" KORVANE_EXPORT int32_t DllEntryPoint(void* /*module*/, uint32_t reason,
                                                void* /*reserved*/) {
  if (reason == kProcessAttach) {
    FrontProcessAttach();
    ++AttachCount;
  } else if (reason == kProcessDetach) {
    --AttachCount;
    FrontProcessDetach();
  }
  return 1;
}
