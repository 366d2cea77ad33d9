/*
 * Makes the three policy objects of the record JSON writer in the writer's own pool on
 * construction and deletes them in reverse order on destruction.
 */
#include "serialization/base_standard_mem_dm_to_json_writer.h"

BASE_STANDARD_MEM_DM_TO_JSON_WRITER::BASE_STANDARD_MEM_DM_TO_JSON_WRITER() {
  CreateStandardParts();
}

BASE_STANDARD_MEM_DM_TO_JSON_WRITER::~BASE_STANDARD_MEM_DM_TO_JSON_WRITER() {
  delete name_;
  delete ignore_;
  delete fieldWriter_;
}

void BASE_STANDARD_MEM_DM_TO_JSON_WRITER::CreateStandardParts() {
  POOL* pool = PoolOf(this);
  fieldWriter_ = new (pool) MEM_DM_TO_JSON_FIELD_WRITER();
  ignore_ = new (pool) MEM_DM_WRITER_PROPERTY_IGNORE(1);
  name_ = new (pool) MEM_DM_WRITER_PROPERTY_NAME();
}
