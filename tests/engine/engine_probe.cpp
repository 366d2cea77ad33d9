// Test-only exports of the probe builds of the engine libraries: the frame's state as the host
// test looks at it. The delivered libraries do not carry this file.
#include <cstdint>

#include "engine/engine_frame.h"
#include "foundation/message_handler.h"
#include "foundation/pool.h"

#define ENGINE_PROBE_EXPORT extern "C" __attribute__((visibility("default")))

ENGINE_PROBE_EXPORT const char* EngineProbeDataPath() { return DataPath; }
ENGINE_PROBE_EXPORT const char* EngineProbeTempPath() { return TempPath; }
ENGINE_PROBE_EXPORT const void* EngineProbeSessionPool() { return SessionPool; }
ENGINE_PROBE_EXPORT int32_t EngineProbeSessionPoolUsed() {
  return SessionPool != nullptr ? SessionPool->Used() : -1;
}
ENGINE_PROBE_EXPORT const void* EngineProbeMessageHandler() { return DefaultMessageHandler; }
