/*
 * Creates the XML writer for the given file in this object's own pool, sets its line ends, and
 * deletes it on destruction.
 */
#include "engine/qrv_mem_dm_to_xml_writer.h"

namespace {

constexpr bool kEscapeWhiteSpaceInAttributes = true;
constexpr int16_t kLineEndAfterTags = 1;

}  // namespace

QRV_MEM_DM_TO_XML_WRITER::QRV_MEM_DM_TO_XML_WRITER(const char* fileName) {
  xmlWriter_ = new (PoolOf(this)) XML_WRITER(fileName, kEscapeWhiteSpaceInAttributes);
  xmlWriter_->SetNewlineFlag(kLineEndAfterTags);
}

QRV_MEM_DM_TO_XML_WRITER::~QRV_MEM_DM_TO_XML_WRITER() {
  delete xmlWriter_;
  xmlWriter_ = nullptr;
}
