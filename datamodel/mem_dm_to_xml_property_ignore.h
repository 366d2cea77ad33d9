// MEM_DM_TO_XML_PROPERTY_IGNORE: the policy of the record-to-XML writer that decides which fields
// it leaves out (blank ones, when asked).
#pragma once

#include <cstdint>

#include "datamodel/schema_field.h"
#include "foundation/pool.h"

class MEM_DM_TO_XML_PROPERTY_IGNORE : public NEW_VIA_POOL {
 public:
  explicit MEM_DM_TO_XML_PROPERTY_IGNORE(uint16_t ignoreBlanks) : ignoreBlanks_(ignoreBlanks) {}
  // Virtual because the writer's owner may give back a derived policy through this type.
  virtual ~MEM_DM_TO_XML_PROPERTY_IGNORE() = default;
  MEM_DM_TO_XML_PROPERTY_IGNORE(const MEM_DM_TO_XML_PROPERTY_IGNORE&) = delete;
  MEM_DM_TO_XML_PROPERTY_IGNORE& operator=(const MEM_DM_TO_XML_PROPERTY_IGNORE&) = delete;

  // 1 for a blank field when blanks are ignored; tables and unions are never left out, so a
  // blank record still has its record element.
  virtual int16_t IsIgnored(SCHEMA_FIELD* field);

  uint16_t IgnoresBlanks() const { return ignoreBlanks_; }

 private:
  uint16_t ignoreBlanks_;
};
