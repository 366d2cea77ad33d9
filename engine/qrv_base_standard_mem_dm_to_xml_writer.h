// QRV_BASE_STANDARD_MEM_DM_TO_XML_WRITER: the record-to-XML writer with the engine's policies:
// its own scalar field writer, blank fields left out, standard element names.
#pragma once

#include "datamodel/mem_dm_to_xml_writer.h"

// The three policies are made in the writer's pool right after it and released in reverse order;
// the subclass installs the XML writer.
class QRV_BASE_STANDARD_MEM_DM_TO_XML_WRITER : public MEM_DM_TO_XML_WRITER {
 public:
  ~QRV_BASE_STANDARD_MEM_DM_TO_XML_WRITER() override;

 protected:
  QRV_BASE_STANDARD_MEM_DM_TO_XML_WRITER();

 private:
  void CreateParts();
  void DestroyParts();
};
