// STANDARD_MEM_DM_TO_JSON_WRITER: the record JSON writer with the standard policies on a JSON
// writer of its own over a named file.
#pragma once

#include "serialization/base_standard_mem_dm_to_json_writer.h"

// The caller sets the ignore policy's flag, the JSON writer's layout and the field writer's value
// style, then writes the field with or without the outer container.
class STANDARD_MEM_DM_TO_JSON_WRITER : public BASE_STANDARD_MEM_DM_TO_JSON_WRITER {
 public:
  // Made in a pool; the file is created or emptied by the JSON writer, made after the policies.
  explicit STANDARD_MEM_DM_TO_JSON_WRITER(const char* fileName);
  // Destroys the JSON writer, which closes the file.
  ~STANDARD_MEM_DM_TO_JSON_WRITER() override;
};
