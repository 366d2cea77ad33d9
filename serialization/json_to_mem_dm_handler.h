// JSON_TO_MEM_DM_HANDLER: the record JSON reader with its standard populater, which sets the
// fields through their quiet setters.
#pragma once

#include "datamodel/schema_field.h"
#include "foundation/message_handler.h"
#include "serialization/base_json_to_mem_dm_handler.h"
#include "serialization/json_mem_dm_populater.h"

// Made in a pool. The caller sets the processor's trace and base-name-optional flags and calls
// ParseFile, whose result is the load's: below 0 when the parse failed or any error was
// reported.
class JSON_TO_MEM_DM_HANDLER : public BASE_JSON_TO_MEM_DM_HANDLER {
 public:
  // The populater and the processor (maximum depth 128) are made in this handler's pool; the
  // handler and the root are not owned.
  JSON_TO_MEM_DM_HANDLER(MESSAGE_HANDLER* handler, SCHEMA_FIELD* root);
  ~JSON_TO_MEM_DM_HANDLER() override;

 private:
  JSON_MEM_DM_POPULATER* populater_;
};
