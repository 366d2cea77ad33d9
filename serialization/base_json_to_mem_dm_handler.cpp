/*
 * Builds the processor that fills the field tree and binds it to the JSON reader, first dropping
 * any earlier one so that Init can be repeated.
 */
#include "serialization/base_json_to_mem_dm_handler.h"

BASE_JSON_TO_MEM_DM_HANDLER::~BASE_JSON_TO_MEM_DM_HANDLER() { DestroyProcessor(); }

int16_t BASE_JSON_TO_MEM_DM_HANDLER::Init(MESSAGE_HANDLER* handler, SCHEMA_FIELD* root,
                                          BASE_JSON_MEM_DM_POPULATER* populater,
                                          uint16_t maximumDepth) {
  DestroyProcessor();
  recordProcessor_ =
      new (PoolOf(this)) JSON_MEM_DM_PROCESSOR(handler, root, populater, maximumDepth);
  return JSON_READER::Init(recordProcessor_);
}

void BASE_JSON_TO_MEM_DM_HANDLER::DestroyProcessor() {
  delete recordProcessor_;
  recordProcessor_ = nullptr;
  // The reader's own pointer names the same object and would otherwise dangle.
  processor_ = nullptr;
}
