// QRV_BASE_XML_TO_MEM_DM_HANDLER: the base of the readers that fill an in-memory record from an
// XML file through expat: the parser and the populater its events go to.
#pragma once

#include <expat.h>

#include "engine/qrv_base_mem_dm_populater.h"
#include "foundation/pool.h"

// The reader that derives from it makes, owns and frees both.
class QRV_BASE_XML_TO_MEM_DM_HANDLER : public NEW_VIA_POOL {
 public:
  QRV_BASE_XML_TO_MEM_DM_HANDLER() = default;
  virtual ~QRV_BASE_XML_TO_MEM_DM_HANDLER() = default;
  QRV_BASE_XML_TO_MEM_DM_HANDLER(const QRV_BASE_XML_TO_MEM_DM_HANDLER&) = delete;
  QRV_BASE_XML_TO_MEM_DM_HANDLER& operator=(const QRV_BASE_XML_TO_MEM_DM_HANDLER&) = delete;

  QRV_BASE_MEM_DM_POPULATER* Populater() const { return populater_; }

 protected:
  XML_Parser parser_ = nullptr;
  QRV_BASE_MEM_DM_POPULATER* populater_ = nullptr;
};
