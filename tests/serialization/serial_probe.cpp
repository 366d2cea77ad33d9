// Test-only exports of probe builds of the engine libraries: a record of a compiled schema made
// inside the library, as its run will hand one out, so that a host loading the library with
// dlopen reaches the record's save and load commands. The delivered libraries do not carry this.
#include <cstdint>

#include "datamodel/krz2_defined_mem_dm_schema.h"
#include "foundation/pool.h"

#define SERIAL_PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// The engine's record pool.
constexpr int32_t kProbeRecordPoolSize = 500000;
}  // namespace

// The record lives in a pool of its own until SerialProbeDeleteRecord.
SERIAL_PROBE_EXPORT MEM_DM_SCHEMA* SerialProbeMakeRecord(const char* schemaFile,
                                                         const char* propertiesFile) {
  POOL* pool = new POOL(kProbeRecordPoolSize);
  return new (pool) KRZ2_DEFINED_MEM_DM_SCHEMA(schemaFile, 0, propertiesFile);
}

SERIAL_PROBE_EXPORT void SerialProbeDeleteRecord(MEM_DM_SCHEMA* record) {
  POOL* pool = PoolOf(record);
  delete record;
  delete pool;
}
