// BASE_JSON_TO_MEM_DM_HANDLER: the record JSON reader, a JSON reader whose processor fills a
// field tree; it owns the processor.
#pragma once

#include <cstdint>

#include "datamodel/schema_field.h"
#include "foundation/message_handler.h"
#include "serialization/base_json_mem_dm_populater.h"
#include "serialization/json_mem_dm_processor.h"
#include "serialization/json_reader.h"

class BASE_JSON_TO_MEM_DM_HANDLER : public JSON_READER {
 public:
  BASE_JSON_TO_MEM_DM_HANDLER() = default;
  ~BASE_JSON_TO_MEM_DM_HANDLER() override;

  // Makes the processor in this handler's pool on the handler, the root and the populater (none
  // of them owned) and binds it to the parser: 0, or -1 when no parser can be made.
  int16_t Init(MESSAGE_HANDLER* handler, SCHEMA_FIELD* root, BASE_JSON_MEM_DM_POPULATER* populater,
               uint16_t maximumDepth);

  JSON_MEM_DM_PROCESSOR* Processor() const { return recordProcessor_; }

 protected:
  // Objects made after the processor in the pool go back with it: a subclass that made parts
  // before it destroys the processor first.
  void DestroyProcessor();

 private:
  JSON_MEM_DM_PROCESSOR* recordProcessor_ = nullptr;
};
