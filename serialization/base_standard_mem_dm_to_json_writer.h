// BASE_STANDARD_MEM_DM_TO_JSON_WRITER: the record JSON writer with the standard policies (field
// writer, ignore-blanks on, descriptor names), for a subclass that supplies the JSON writer.
#pragma once

#include "serialization/mem_dm_to_json_writer.h"

// Made in a pool; the policies are made after it in the same pool.
class BASE_STANDARD_MEM_DM_TO_JSON_WRITER : public MEM_DM_TO_JSON_WRITER {
 public:
  BASE_STANDARD_MEM_DM_TO_JSON_WRITER();
  // Gives the policies back, the last made first.
  virtual ~BASE_STANDARD_MEM_DM_TO_JSON_WRITER();

 private:
  void CreateStandardParts();
};
