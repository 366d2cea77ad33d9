/*
 * Supplies the base with a JSON writer from this object's own pool and deletes it before the base
 * destructor runs.
 */
#include "serialization/standard_mem_dm_to_json_writer.h"

STANDARD_MEM_DM_TO_JSON_WRITER::STANDARD_MEM_DM_TO_JSON_WRITER(const char* fileName) {
  json_ = new (PoolOf(this)) JSON_WRITER(fileName);
}

STANDARD_MEM_DM_TO_JSON_WRITER::~STANDARD_MEM_DM_TO_JSON_WRITER() {
  delete json_;
  json_ = nullptr;
}
