// QRV_XML_TO_MANY_MEM_DMS: reads an NTDS XML file one record at a time with expat, suspending
// after each record, which is validated inside the handler of its own end tag.
#pragma once

#include <expat.h>

#include <cstdint>

#include "engine/qrv_base_xml_to_mem_dm_handler.h"
#include "engine/qrv_mem_dm_populater.h"
#include "engine/qrv_validator_processor.h"
#include "foundation/bin_cache.h"
#include "foundation/message_handler.h"
#include "foundation/pool.h"

// The NTDS XML file as it is read:
//
//   <NtdsRecords NTDSVersion="2017" Icd10="xxxxxCA">   matched by exact name, at any depth;
//                                                      elements before it are no records
//     <AnyName>                                        one record, the root of the record
//       <Field biu="1|2">text</Field>                  fields named as in the schema; group
//                                                      members, "elem<n>" array elements and
//                                                      "item" list rows as child elements
//     </AnyName>
//   </NtdsRecords>
//
// The parser is made for "US-ASCII", whatever the document declares. Attributes of NtdsRecords:
// a name beginning with "NTDSVersio" in any case gives the version, written with a line end to
// NTDSFVR.NTS in the current directory; a name beginning with "Icd10" in any case and a value of
// more than five characters give the coding edition, the value's sixth and seventh characters.
//
// The lines of the reader itself (not complaints about a field: none holds a semicolon) go to
// the line handler; the populater's complaints go to the complaint handler. A reader that lies in
// a pool frees the parser when that pool drops it without its destructor (a run left open at the
// library's unload); the input lies in the file pool, which gives its window back itself.
class QRV_XML_TO_MANY_MEM_DMS : public QRV_BASE_XML_TO_MEM_DM_HANDLER, private POOL_HEAP_OWNER {
 public:
  static constexpr uint32_t kChunkSize = 4096;
  // Eight chunks: the input is read in one system call per 32 KB rather than per 512 bytes, the
  // chunks handed to the parser staying those of 4,096 bytes.
  static constexpr uint32_t kInputWindow = 8 * kChunkSize;
  static constexpr const char* kRecordsElement = "NtdsRecords";

  // Made in the run's pool after the record processor; the populater is made after it, on the
  // complaint handler and the processor's record. Neither handler is owned.
  QRV_XML_TO_MANY_MEM_DMS(QRV_VALIDATOR_PROCESSOR* processor, MESSAGE_HANDLER* complaintHandler,
                          MESSAGE_HANDLER* lineHandler);
  // Frees the parser and destroys the populater; the input is closed by Close before.
  ~QRV_XML_TO_MANY_MEM_DMS() override;

  // Reads the file up to and including the NtdsRecords start tag: 0, or -1 for a read or XML
  // error. InRecords tells whether the file holds records. A file that cannot be opened ends the
  // process.
  int16_t Open(const char* fileName);
  // Reads on until the next record element closes (the record is validated then): 0; -1 at the
  // end of the records (RecordsEnded), for a read or XML error, and at every later call.
  int16_t NextRecord();
  // Closes the input file.
  void Close();

  int16_t InRecords() const { return inRecords_; }
  int16_t RecordsEnded() const { return recordsEnded_; }
  int32_t RecordCount() const { return recordCount_; }

 private:
  // Resets the parser for "US-ASCII" with this reader's handlers.
  void SetupParser();
  // The parser, the one part on the heap; the populater and the input lie in pools.
  void ReleaseHeap() override;
  // Parses and resumes until the stop of the caller: the NtdsRecords start tag (Open) or a
  // record's end (NextRecord); see Open and NextRecord for the results.
  int16_t ParseOn(bool toRecords);
  // The parser's state is checked before every stop, parse and resume.
  XML_Parsing ParsingStatus() const;
  void Suspend();
  void StopForGood();
  void ReportXmlError();
  long CurrentLine() const { return static_cast<long>(XML_GetCurrentLineNumber(parser_)); }

  void OnStartElement(const char* name, const char** attributes);
  void OnEndElement(const char* name);
  void OnCharacterData(const char* text, int length);
  void ReadRecordsAttributes(const char** attributes);

  static void XMLCALL StartElementHandler(void* reader, const XML_Char* name,
                                          const XML_Char** attributes);
  static void XMLCALL EndElementHandler(void* reader, const XML_Char* name);
  static void XMLCALL CharacterDataHandler(void* reader, const XML_Char* text, int length);

  char buffer_[kChunkSize];
  QRV_VALIDATOR_PROCESSOR* processor_;
  MESSAGE_HANDLER* lineHandler_;
  BIN_CACHE* input_ = nullptr;
  // Open elements, NtdsRecords counting as 1; 32 bits, so that no nesting can wrap it.
  int32_t depth_ = 0;
  int16_t inRecords_ = 0;
  int16_t recordsEnded_ = 0;
  int16_t recordDone_ = 0;
  int32_t recordCount_ = 0;
  // A read or XML error stopped the parser for good; the final piece was parsed.
  bool failed_ = false;
  bool inputEnded_ = false;
};
