// MEM_DM_WRITER_PROPERTY_NAME: the record JSON writer's policy of member names: the field
// descriptor's name.
#pragma once

#include <cstdint>

#include "datamodel/schema_field.h"
#include "foundation/pool.h"

// Member names are held in buffers of this size: at most 127 characters.
inline constexpr uint16_t kJsonMemberNameSize = 128;

class MEM_DM_WRITER_PROPERTY_NAME : public NEW_VIA_POOL {
 public:
  MEM_DM_WRITER_PROPERTY_NAME() = default;
  virtual ~MEM_DM_WRITER_PROPERTY_NAME() = default;
  MEM_DM_WRITER_PROPERTY_NAME(const MEM_DM_WRITER_PROPERTY_NAME&) = delete;
  MEM_DM_WRITER_PROPERTY_NAME& operator=(const MEM_DM_WRITER_PROPERTY_NAME&) = delete;

  // The descriptor's name cut to 127 characters, or the empty text, into the caller's buffer of
  // kJsonMemberNameSize bytes; answers the buffer.
  virtual const char* GetName(SCHEMA_FIELD* field, char* buffer);
};
