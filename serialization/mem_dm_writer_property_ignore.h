// MEM_DM_WRITER_PROPERTY_IGNORE: the record JSON writer's policy of which fields are left out:
// blank ones when the flag is set, but never a table or a union.
#pragma once

#include <cstdint>

#include "datamodel/schema_field.h"
#include "foundation/pool.h"

class MEM_DM_WRITER_PROPERTY_IGNORE : public NEW_VIA_POOL {
 public:
  explicit MEM_DM_WRITER_PROPERTY_IGNORE(int16_t ignoreBlanks) : ignoreBlanks_(ignoreBlanks) {}
  virtual ~MEM_DM_WRITER_PROPERTY_IGNORE() = default;
  MEM_DM_WRITER_PROPERTY_IGNORE(const MEM_DM_WRITER_PROPERTY_IGNORE&) = delete;
  MEM_DM_WRITER_PROPERTY_IGNORE& operator=(const MEM_DM_WRITER_PROPERTY_IGNORE&) = delete;

  // 1 when the flag is set, the field is neither a table nor a union and it is blank; else 0.
  virtual int16_t ShouldIgnore(SCHEMA_FIELD* field);

  int16_t IgnoreBlanks() const { return ignoreBlanks_; }
  void SetIgnoreBlanks(int16_t flag) { ignoreBlanks_ = flag != 0 ? 1 : 0; }

 private:
  int16_t ignoreBlanks_;
};
