// QRV_MEM_DM_TO_XML_WRITER: the engine's writer of the run's record as an XML file, on an
// XML writer of its own (white space escaped in attributes, a line end after each tag).
#pragma once

#include "engine/qrv_base_standard_mem_dm_to_xml_writer.h"
#include "foundation/xml_writer.h"

// The file holds the record element named after the root field and no XML declaration:
//
//   <NtdsRecord>
//   <FacilityId>F1</FacilityId>                   a scalar on one line
//   <ArrivalDate biu='2'></ArrivalDate>           Unknown (biu='1': Inappropriate), no text
//   <Races>                                       a list: its rows as item elements
//   <item>
//   ...
//   </NtdsRecord>
//
// Blank fields are left out; blank rows and array elements appear as empty elements. Lines end
// with CR LF.
class QRV_MEM_DM_TO_XML_WRITER : public QRV_BASE_STANDARD_MEM_DM_TO_XML_WRITER {
 public:
  // Made in a pool; the file is created or emptied (a failure ends the process).
  explicit QRV_MEM_DM_TO_XML_WRITER(const char* fileName);
  // Destroys the XML writer, which closes the file, before the policies.
  ~QRV_MEM_DM_TO_XML_WRITER() override;

  XML_WRITER* GetXmlWriter() const { return xmlWriter_; }
};
