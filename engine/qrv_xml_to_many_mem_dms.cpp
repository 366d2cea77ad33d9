/*
 * Pulls an XML document through expat in chunks and gives control back after the start tag of the
 * records and after each record. ParseOn feeds or resumes the parser; expat calls the static
 * handlers, which forward to the On methods, and these fill the record through the populater, have
 * the processor validate it and stop the parser. The handlers report to the loop through
 * inRecords_, recordsEnded_ and recordDone_, which ParseOn tests before each further step. Open
 * must come before NextRecord, since it supplies input_.
 */
#include "engine/qrv_xml_to_many_mem_dms.h"

#include <cstring>

#include "engine/engine_frame.h"
#include "foundation/bounded_text.h"
#include "foundation/cache.h"
#include "foundation/fatal_error.h"
#include "foundation/file_layer.h"
#include "foundation/text_cache.h"
#include "foundation/text_utilities.h"

namespace {

constexpr const char* kEncoding = "US-ASCII";
constexpr const char* kVersionAttribute = "NTDSVersio";
constexpr const char* kEditionAttribute = "Icd10";
// The edition is the value's sixth and seventh characters.
constexpr size_t kEditionOffset = 5;
constexpr uint32_t kEditionLength = 2;
// Open failures of the input are fatal; a read failure is answered, not fatal.
constexpr uint8_t kInputCacheFlags = 0;

}  // namespace

QRV_XML_TO_MANY_MEM_DMS::QRV_XML_TO_MANY_MEM_DMS(QRV_VALIDATOR_PROCESSOR* processor,
                                                 MESSAGE_HANDLER* complaintHandler,
                                                 MESSAGE_HANDLER* lineHandler)
    : processor_(processor), lineHandler_(lineHandler) {
  populater_ = new (PoolOf(this)) QRV_MEM_DM_POPULATER(complaintHandler);
  // The populater fills the processor's own record, so ValidateRecord finds the parsed fields
  // without a copy being handed over.
  populater_->SetRoot(processor_->Record()->GetRootField());
  parser_ = XML_ParserCreate(kEncoding);
  if (parser_ == nullptr) FatalError("Could not create the XML parser");
  EnterPool();
  SetupParser();
}

QRV_XML_TO_MANY_MEM_DMS::~QRV_XML_TO_MANY_MEM_DMS() {
  // Ends the pool registration made in the constructor before the parser is freed here, so that
  // ReleaseHeap is not left to free it a second time.
  LeavePool();
  XML_ParserFree(parser_);
  delete populater_;
}

void QRV_XML_TO_MANY_MEM_DMS::ReleaseHeap() {
  XML_ParserFree(parser_);
  parser_ = nullptr;
}

void QRV_XML_TO_MANY_MEM_DMS::SetupParser() {
  // A reset drops the handlers along with the parse state, so they have to be set again each time,
  // not just once in the constructor.
  XML_ParserReset(parser_, kEncoding);
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, StartElementHandler, EndElementHandler);
  XML_SetCharacterDataHandler(parser_, CharacterDataHandler);
#if NTDS_EXPAT_HAS_REPARSE_DEFERRAL
  // Deferral would hold back handler calls on a partial token until much more data came; each
  // record is to be validated in the call that reads its end tag.
  XML_SetReparseDeferralEnabled(parser_, XML_FALSE);
#endif
  inRecords_ = 0;
  recordsEnded_ = 0;
  recordDone_ = 0;
  failed_ = false;
  inputEnded_ = false;
}

int16_t QRV_XML_TO_MANY_MEM_DMS::Open(const char* fileName) {
  // SetupParser clears the flags but not these two counters, so a reader opened again needs them
  // zeroed here.
  depth_ = 0;
  recordCount_ = 0;
  SetupParser();
  Close();
  input_ = new (FilePool)
      BIN_CACHE(GivenText(fileName), kOpenRead, kInputWindow, nullptr, kInputCacheFlags);
  return ParseOn(true);
}

int16_t QRV_XML_TO_MANY_MEM_DMS::NextRecord() {
  populater_->Reset();
  // Without this, ParseOn would see the previous record's flag and return 0 at once, reading
  // nothing.
  recordDone_ = 0;
  return ParseOn(false);
}

void QRV_XML_TO_MANY_MEM_DMS::Close() {
  delete input_;
  input_ = nullptr;
}

XML_Parsing QRV_XML_TO_MANY_MEM_DMS::ParsingStatus() const {
  XML_ParsingStatus status;
  XML_GetParsingStatus(parser_, &status);
  return status.parsing;
}

void QRV_XML_TO_MANY_MEM_DMS::Suspend() {
  // Expat refuses to suspend a parser that is already suspended, hence the test. The stop takes
  // effect once the running handler returns, so code after a Suspend call still runs.
  if (ParsingStatus() == XML_PARSING) XML_StopParser(parser_, XML_TRUE);
}

void QRV_XML_TO_MANY_MEM_DMS::StopForGood() {
  const XML_Parsing status = ParsingStatus();
  // A suspended parser can be ended too, which matters for an empty records element: its start tag
  // suspends, and its end handler still follows.
  if (status == XML_PARSING || status == XML_SUSPENDED) XML_StopParser(parser_, XML_FALSE);
}

void QRV_XML_TO_MANY_MEM_DMS::ReportXmlError() {
  const XML_Error code = XML_GetErrorCode(parser_);
  lineHandler_->Error("Error parsing XML(line %ld): [%ld] %s\n", CurrentLine(),
                      static_cast<long>(code), XML_ErrorString(code));
}

int16_t QRV_XML_TO_MANY_MEM_DMS::ParseOn(bool toRecords) {
  for (;;) {
    // The flags are set by the handlers; the parser is never driven from inside one.
    if (toRecords ? inRecords_ != 0 : recordDone_ != 0) return 0;
    if (recordsEnded_ != 0 || failed_) return -1;
    // Input that ends without a records element is a success for Open, with InRecords still 0; for
    // NextRecord it means there is no further record.
    if (inputEnded_) return toRecords ? 0 : -1;
    XML_Status result;
    const XML_Parsing status = ParsingStatus();
    if (status == XML_SUSPENDED) {
      // The rest of the chunk, which expat keeps.
      result = XML_ResumeParser(parser_);
    } else if (status == XML_FINISHED) {
      // Reached when the final piece was suspended and then resumed to its end, a case in which
      // the XML_Parse branch below could not set the flag.
      inputEnded_ = true;
      continue;
    } else {
      const int32_t length = input_ != nullptr ? input_->Read(buffer_, 1, kChunkSize) : -1;
      if (length < 0) {
        lineHandler_->Error("error reading data from file\n");
        StopForGood();
        failed_ = true;
        continue;
      }
      // A read of 0 bytes is the end of the input; the empty final parse lets expat report
      // elements left unclosed. A suspended parse returns neither OK nor an error, so the loop
      // just goes round and the flags decide.
      const bool final = length == 0;
      result = XML_Parse(parser_, buffer_, length, final ? XML_TRUE : XML_FALSE);
      if (final && result == XML_STATUS_OK) inputEnded_ = true;
    }
    if (result == XML_STATUS_ERROR) {
      // Also the normal end: the NtdsRecords end tag aborts the parse.
      ReportXmlError();
      StopForGood();
      failed_ = true;
    }
  }
}

void XMLCALL QRV_XML_TO_MANY_MEM_DMS::StartElementHandler(void* reader, const XML_Char* name,
                                                          const XML_Char** attributes) {
  static_cast<QRV_XML_TO_MANY_MEM_DMS*>(reader)->OnStartElement(name, attributes);
}

void XMLCALL QRV_XML_TO_MANY_MEM_DMS::EndElementHandler(void* reader, const XML_Char* name) {
  static_cast<QRV_XML_TO_MANY_MEM_DMS*>(reader)->OnEndElement(name);
}

void XMLCALL QRV_XML_TO_MANY_MEM_DMS::CharacterDataHandler(void* reader, const XML_Char* text,
                                                           int length) {
  static_cast<QRV_XML_TO_MANY_MEM_DMS*>(reader)->OnCharacterData(text, length);
}

void QRV_XML_TO_MANY_MEM_DMS::OnStartElement(const char* name, const char** attributes) {
  if (std::strcmp(name, kRecordsElement) == 0) {
    // Wherever it stands, its children are the records.
    depth_ = inRecords_ != 0 ? depth_ + 1 : 1;
    // Set before the attributes are read; ParseOn returns 0 to Open on this flag once the handler
    // is done.
    inRecords_ = 1;
    Suspend();
    ReadRecordsAttributes(attributes);
    return;
  }
  // Elements before the records are no records, and their names are no complaints.
  if (inRecords_ == 0) return;
  // Counted before StartField can fail, because the end tag of a refused field still lowers the
  // depth.
  ++depth_;
  if (populater_->StartField(name) < 0) {
    lineHandler_->Error("Error (line %ld): Error starting field %s\n", CurrentLine(), name);
    return;
  }
  // Expat passes names and values alternately, ended by a null name, hence the step of two.
  for (const char** attribute = attributes; attribute[0] != nullptr; attribute += 2) {
    if (populater_->SetAttribute(attribute[0], attribute[1]) < 0) {
      lineHandler_->Warning("Warning (line %ld): Unknown attribute/value (%s=%s) - ignored\n",
                            CurrentLine(), attribute[0], attribute[1]);
    }
  }
}

void QRV_XML_TO_MANY_MEM_DMS::OnEndElement(const char* name) {
  if (std::strcmp(name, kRecordsElement) == 0) {
    // ParseOn tests this flag before it would read again, so later NextRecord calls return -1
    // without touching the parser.
    recordsEnded_ = 1;
    StopForGood();
    return;
  }
  if (inRecords_ == 0) return;
  --depth_;
  // With the records element at 1, a record opens at 2 and its field at 3; the field's end tag
  // gives 2, the record's gives 1, and only the latter completes a record.
  if (depth_ == 1) {
    // Validated before the populater closes the record element; the rest of the chunk waits in
    // the parser for the next call.
    ++recordCount_;
    processor_->ValidateRecord(recordCount_);
    recordDone_ = 1;
    Suspend();
  }
  if (populater_->EndField(name) < 0) {
    lineHandler_->Error("Error (line %ld): Error ending field (field = %s)\n", CurrentLine(), name);
  }
}

void QRV_XML_TO_MANY_MEM_DMS::OnCharacterData(const char* text, int length) {
  if (inRecords_ != 0 && recordsEnded_ == 0) populater_->AddCharacterData(text, length);
}

void QRV_XML_TO_MANY_MEM_DMS::ReadRecordsAttributes(const char** attributes) {
  char edition[kEditionLength + 1] = "";
  for (const char** attribute = attributes; attribute[0] != nullptr; attribute += 2) {
    const char* attributeName = attribute[0];
    const char* value = attribute[1];
    if (StartsWithIgnoringCase(attributeName, kVersionAttribute)) {
      TEXT_CACHE file(kVersionFileName, kOpenWriteNew, kStandardWindow, nullptr,
                      kCacheStandardFlags);
      file.PutString(value);
      file.PutChar('\n');
      file.Close();
    } else if (StartsWithIgnoringCase(attributeName, kEditionAttribute) &&
               std::strlen(value) > kEditionOffset) {
      // For "xxxxxCA" this takes "CA"; the length test above keeps the offset inside the value.
      CopyBounded(edition, value + kEditionOffset, kEditionLength);
    }
  }
  // Called even when no attribute matched, so the processor then receives an empty edition.
  processor_->SetCodingEdition(edition);
}
