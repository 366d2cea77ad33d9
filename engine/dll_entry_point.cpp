// The library entry routine and the load and unload hooks that call it; part of the shared
// library only, so that a program linking the engine code sets the frame up itself.
#include <cstdint>

#include "engine/engine_frame.h"
#include "engine/include/ntds_engine.h"

namespace {

constexpr uint32_t kProcessDetach = 0;
constexpr uint32_t kProcessAttach = 1;

// Library data is private to each load here, so the platform never counts as old and every
// notification runs its routine; the count is kept as the entry routine always kept it.
constexpr bool kOldPlatform = false;
int32_t AttachCount = 0;

__attribute__((constructor)) void LibraryLoaded() {
  DllEntryPoint(nullptr, kProcessAttach, nullptr);
}

__attribute__((destructor)) void LibraryUnloaded() {
  DllEntryPoint(nullptr, kProcessDetach, nullptr);
}

}  // namespace

int32_t DllEntryPoint(void* /*module*/, uint32_t reason, void* /*reserved*/) {
  if (reason == kProcessAttach) {
    if (AttachCount == 0 || !kOldPlatform) EngineProcessAttach();
    ++AttachCount;
  } else if (reason == kProcessDetach) {
    const int32_t before = AttachCount--;
    if (before == 1 || !kOldPlatform) EngineProcessDetach();
  }
  return 1;
}
