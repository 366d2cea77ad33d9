/*
 * Makes the three policies of a record-to-XML writer in the pool that holds the writer, found
 * through PoolOf, so the writer itself must be made in a pool.
 */
#include "engine/qrv_base_standard_mem_dm_to_xml_writer.h"

#include "engine/qrv_mem_dm_to_xml_field_writer.h"

namespace {

constexpr uint16_t kIgnoreBlanks = 1;

}  // namespace

QRV_BASE_STANDARD_MEM_DM_TO_XML_WRITER::QRV_BASE_STANDARD_MEM_DM_TO_XML_WRITER() { CreateParts(); }

QRV_BASE_STANDARD_MEM_DM_TO_XML_WRITER::~QRV_BASE_STANDARD_MEM_DM_TO_XML_WRITER() {
  DestroyParts();
}

void QRV_BASE_STANDARD_MEM_DM_TO_XML_WRITER::CreateParts() {
  POOL* pool = PoolOf(this);
  fieldWriter_ = new (pool) QRV_MEM_DM_TO_XML_FIELD_WRITER();
  ignorePolicy_ = new (pool) MEM_DM_TO_XML_PROPERTY_IGNORE(kIgnoreBlanks);
  namePolicy_ = new (pool) STANDARD_MEM_DM_TO_XML_PROPERTY_NAME();
}

void QRV_BASE_STANDARD_MEM_DM_TO_XML_WRITER::DestroyParts() {
  // Each pointer is cleared once its object is gone, because the members are inherited and the
  // base class's destructor still runs after this one.
  delete namePolicy_;
  namePolicy_ = nullptr;
  delete ignorePolicy_;
  ignorePolicy_ = nullptr;
  delete fieldWriter_;
  fieldWriter_ = nullptr;
}
