// Test-only exports of the build probes of the engine libraries: what the foundation inside each
// library does with a fatal error and with a store record of a long key. The delivered libraries
// do not carry this file.
#include <cstdint>

#include "foundation/fatal_error.h"
#include "foundation/pool.h"
#include "foundation/string_store.h"

#define ENGINE_PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int32_t kStorePoolSize = 1 << 16;

}  // namespace

ENGINE_PROBE_EXPORT void EngineBuildProbeFatalError(const char* text) { FatalError("%s", text); }

// Inserts the record into a new string store in the file and reads its key and value back as
// stored; the answer is Insert's (-2 when the file could not be made).
ENGINE_PROBE_EXPORT int16_t EngineBuildProbeStoreInsert(const char* file, const char* key,
                                                        const char* value, char* storedKey,
                                                        char* storedValue, uint16_t size) {
  POOL pool(kStorePoolSize);
  STRING_STORE* store = new (&pool) STRING_STORE();
  if (store->Create(file) != 0 || store->Open(file, 0) != 0) {
    delete store;
    return -2;
  }
  const int16_t answer = store->Insert(key, value);
  store->Seek(nullptr);
  store->GetCurrentKey(storedKey, size);
  store->GetCurrentValue(storedValue, size);
  store->Close();
  delete store;
  return answer;
}
