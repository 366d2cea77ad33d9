// XML_TO_MEM_DM_HANDLER: the strict record XML reader, whose populater finds fields by the data
// model's own element names.
#pragma once

#include "foundation/message_handler.h"
#include "serialization/base_xml_to_mem_dm_handler.h"
#include "serialization/mem_dm_populater.h"

// The caller sets the populater's root field and its root-name-optional and keep-empty flags,
// then calls ParseFile.
class XML_TO_MEM_DM_HANDLER : public BASE_XML_TO_MEM_DM_HANDLER {
 public:
  // Made in a pool; the populater is made in the same pool with the handler, which is not owned.
  explicit XML_TO_MEM_DM_HANDLER(MESSAGE_HANDLER* handler);

  MEM_DM_POPULATER* Populater() const { return static_cast<MEM_DM_POPULATER*>(populater_); }
};
