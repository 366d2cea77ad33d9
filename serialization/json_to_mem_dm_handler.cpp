#include "serialization/json_to_mem_dm_handler.h"

JSON_TO_MEM_DM_HANDLER::JSON_TO_MEM_DM_HANDLER(MESSAGE_HANDLER* handler, SCHEMA_FIELD* root)
    : populater_(new (PoolOf(this)) JSON_MEM_DM_POPULATER()) {
  Init(handler, root, populater_, kJsonRecordMaximumDepth);
}

JSON_TO_MEM_DM_HANDLER::~JSON_TO_MEM_DM_HANDLER() {
  // The processor was made after the populater: it goes first.
  DestroyProcessor();
  delete populater_;
}
