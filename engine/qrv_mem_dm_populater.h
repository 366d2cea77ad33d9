// QRV_MEM_DM_POPULATER: the populater of the NTDS XML form, which maps element names to child
// fields: group members by name, array elements as elem0, elem1, ..., list rows as item.
#pragma once

#include "engine/qrv_base_mem_dm_populater.h"

class QRV_MEM_DM_POPULATER : public QRV_BASE_MEM_DM_POPULATER {
 public:
  using QRV_BASE_MEM_DM_POPULATER::QRV_BASE_MEM_DM_POPULATER;
  ~QRV_MEM_DM_POPULATER() override = default;

  // The record element is the root whatever its name. An "item" element appends a row to its
  // list and stands for the new row; a list that refuses writes "Error adding item to list %s\n".
  // List-arrays and scalars have no child elements.
  SCHEMA_FIELD* FindChild(const char* name) override;
};
