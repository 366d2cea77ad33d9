// XML_TO_MEM_DM_HANDLER: the strict handler with its MEM_DM_POPULATER.
#include "serialization/xml_to_mem_dm_handler.h"

XML_TO_MEM_DM_HANDLER::XML_TO_MEM_DM_HANDLER(MESSAGE_HANDLER* handler)
    : BASE_XML_TO_MEM_DM_HANDLER(1) {
  populater_ = new (PoolOf(this)) MEM_DM_POPULATER(handler);
}
