/*
 * Drives a validation run from start to stop, over an XML file or over records handed in by the
 * caller. Both ways share the parts made by BuildRecordParts and prepare a record through
 * BeginRecord, which empties the message store, so messages must be fetched before the next record
 * is begun. A file run passes a syntax check first, then NextRecord has the reader work on the
 * processor's record; an in-memory run copies a record in and calls the processor directly. The
 * one-shot runs loop over the file calls and write CSV rows.
 */
#include "engine/qrv_validator.h"

#include <cstdio>
#include <cstring>

#include "engine/engine_frame.h"
#include "engine/field_status_store.h"
#include "engine/qrv_mem_dm_to_xml_writer.h"
#include "engine/qrv_temporary_file.h"
#include "foundation/bounded_text.h"
#include "foundation/file_layer.h"
#include "foundation/message_handler.h"
#include "foundation/text_buffer.h"
#include "foundation/xml_handlers.h"
#include "foundation/xml_parse_manager.h"

namespace {

constexpr uint16_t kTagSize = 256;
constexpr uint16_t kTextSize = 512;
constexpr int16_t kKeepBlanks = 1;

constexpr const char* kFacilityId = "FacilityId";
constexpr const char* kPatientId = "PatientId";

// The whole text of a field of the record, or "" when the schema has no such field.
STANDARD_READ_BUFFER FieldText(MEM_DM_SCHEMA* record, const char* path) {
  // A missing field gives an empty text, so its column in the log stays empty and the row keeps
  // its seven columns.
  SCHEMA_FIELD* field = record->FindField(path);
  return field != nullptr ? field->GetTextBuffer() : STANDARD_READ_BUFFER("", false);
}

}  // namespace

QRV_VALIDATOR::~QRV_VALIDATOR() { Stop(); }

// --- File runs ----------------------------------------------------------------------------------

int16_t QRV_VALIDATOR::StartFile(const char* fileName, uint16_t level, const char* logFile,
                                 bool aggregate) {
  const char* file = GivenText(fileName);
  if (FileAccess(file, 0) != 0) {
    std::printf("Error: Input file '%s' does not exist.\n", file);
    std::fflush(stdout);
    return -1;
  }
  recordCounter_ = 0;
  POOL* pool = PoolOf(this);
  int16_t syntax = 0;
  // The syntax pass comes before any part of the run is built, so the return of -2 has nothing to
  // release.
  if (logFile != nullptr) {
    syntax = CheckXmlSyntax(pool, file, logFile);
  } else {
    // The messages have nowhere to go: they are written and thrown away with the file.
    QRV_TEMPORARY_FILE* messages = new (pool) QRV_TEMPORARY_FILE(TempPath);
    syntax = CheckXmlSyntax(pool, file, messages->Path());
    delete messages;
  }
  if (syntax < 0) return -2;

  BuildRecordParts(level);
  reader_ = new (pool)
      QRV_XML_TO_MANY_MEM_DMS(processor_, complaintHandler_, complaintHandler_->ReaderLines());
  reader_->Populater()->SetKeepBlanks(kKeepBlanks);
  // Its answer is not what decides: a file may be well-formed and still hold no records.
  reader_->Open(file);
  if (aggregate) {
    processor_->AggregateChecks()->Start();
    aggregateRunning_ = 1;
  }
  if (reader_->InRecords() != 0) return 0;
  // A well-formed file without records has by now a full set of parts, a reader and perhaps
  // started aggregate checks; StopFile takes them down before the failure is reported.
  StopFile();
  return -1;
}

int16_t QRV_VALIDATOR::NextRecord() {
  // An in-memory run reads no file.
  if (reader_ == nullptr) return -1;
  // Runs before the reader is asked, so the call that meets the end has already cleared the last
  // record and its messages and advanced the counter.
  BeginRecord(true);
  const int16_t result = reader_->NextRecord();
  // The end is asked for before the result is looked at: a negative result there must come out as
  // -2, since RunFileValidationWithMode reports completion for that value alone.
  if (reader_->RecordsEnded() != 0) return -2;
  if (result < 0) {
    // The record will not be validated; what was said about it while it was read still counts.
    processor_->MapReadComplaints();
    return -1;
  }
  return 0;
}

void QRV_VALIDATOR::StopFile() {
  // The aggregate checks are reached through the processor, and the reader was given the processor
  // and the complaint handler, so both are dealt with before ReleaseRecordParts deletes those
  // objects. An in-memory run normally skips both steps, which lets Stop serve either kind.
  if (aggregateRunning_ != 0) {
    processor_->AggregateChecks()->Stop();
    aggregateRunning_ = 0;
  }
  if (reader_ != nullptr) {
    reader_->Close();
    delete reader_;
    reader_ = nullptr;
  }
  ReleaseRecordParts();
}

// --- In-memory runs -----------------------------------------------------------------------------

int16_t QRV_VALIDATOR::StartMdm(uint16_t level) {
  recordCounter_ = 0;
  BuildRecordParts(level);
  return 0;
}

int16_t QRV_VALIDATOR::ValidateMdmRecord(MEM_DM_SCHEMA* record) {
  if (record == nullptr || processor_ == nullptr) return -1;
  MEM_DM_SCHEMA* own = processor_->Record();
  // Blanking the run's own record before copying it into itself would validate an empty record.
  const bool inPlace = record == own;
  // When the caller passes the record GetSchema returned, its values and modified marks stay as
  // set, but the earlier messages and field flags are still emptied and the counter still moves
  // on.
  BeginRecord(!inPlace);
  if (!inPlace) own->GetRootField()->Assign(record->GetRootField());
  processor_->ValidateRecord(recordCounter_);
  return 0;
}

void QRV_VALIDATOR::StopMdm() { ReleaseRecordParts(); }

void QRV_VALIDATOR::Stop() { StopFile(); }

void QRV_VALIDATOR::BuildRecordParts(uint16_t level) {
  POOL* pool = PoolOf(this);
  OpenFieldStatusStore(pool);
  // The handler is handed the record store, and the processor both stores and the handler; what is
  // passed on must exist first and outlive its user.
  recordStore_ = new (pool) QRV_MESSAGE_PROCESSOR(level);
  complaintHandler_ = new (pool) QRV_SCHEMA_MESSAGE_HANDLER(recordStore_);
  aggregateStore_ = new (pool) QRV_MESSAGE_PROCESSOR(level);
  processor_ = new (pool) QRV_VALIDATOR_PROCESSOR(recordStore_, aggregateStore_, complaintHandler_);
}

void QRV_VALIDATOR::ReleaseRecordParts() {
  // A null processor marks a validator with no run open, so stopping twice, or after a failed
  // start, does nothing and the field-status store is closed once per run.
  if (processor_ == nullptr) return;
  delete processor_;
  processor_ = nullptr;
  delete aggregateStore_;
  aggregateStore_ = nullptr;
  delete complaintHandler_;
  complaintHandler_ = nullptr;
  delete recordStore_;
  recordStore_ = nullptr;
  CloseFieldStatusStore();
}

void QRV_VALIDATOR::BeginRecord(bool blankRecord) {
  ClearFieldStatusStore();
  recordStore_->Reset();
  ++recordCounter_;
  MEM_DM_SCHEMA* record = processor_->Record();
  record->DisableChangeNotification();
  if (!blankRecord) return;
  record->GetRootField()->SetBlank();
  record->GetRootField()->SetModified(0);
}

// --- The current record -------------------------------------------------------------------------

uint32_t QRV_VALIDATOR::CountMessages(uint16_t type) const {
  if (recordStore_ == nullptr) return 0;
  return type == 0 ? recordStore_->Total() : recordStore_->CountOfType(type);
}

int16_t QRV_VALIDATOR::GetMessageEntry(uint32_t index, uint32_t* type, uint32_t unused,
                                       uint32_t* number, char* tag, uint16_t tagSize, char* text,
                                       uint16_t textSize) {
  if (recordStore_ == nullptr) return -1;
  return recordStore_->GetEntry(index, type, unused, number, tag, tagSize, text, textSize);
}

uint16_t QRV_VALIDATOR::CountFieldMessages(const char* fieldName) {
  if (recordStore_ == nullptr || fieldName == nullptr) return 0;
  uint16_t count = 0;
  const uint32_t total = recordStore_->Total();
  // Entries are numbered from 1. Once the count is 65,535 further matches are passed over, since
  // one more would wrap the 16-bit value to 0.
  for (uint32_t index = 1; index <= total; ++index) {
    char tag[kTagSize];
    char text[kTextSize];
    if (recordStore_->GetEntry(index, nullptr, 0, nullptr, tag, sizeof tag, text, sizeof text) ==
            0 &&
        std::strcmp(tag, fieldName) == 0 && count < UINT16_MAX) {
      ++count;
    }
  }
  return count;
}

int16_t QRV_VALIDATOR::GetFieldValue(const char* path, char* buffer, uint16_t size) {
  if (processor_ == nullptr || path == nullptr) return -1;
  SCHEMA_FIELD* field = processor_->Record()->FindField(path);
  if (field == nullptr) return -1;
  EXTERNAL_BUFFER output(buffer, size);
  field->GetText(output);
  return 0;
}

int16_t QRV_VALIDATOR::GetMessageTagName(uint32_t index, char* tag, uint16_t size) {
  char text[kTextSize];
  return GetMessageEntry(index, nullptr, 0, nullptr, tag, size, text, sizeof text);
}

MEM_DM_SCHEMA* QRV_VALIDATOR::GetSchema() const {
  return processor_ != nullptr ? processor_->Record() : nullptr;
}

void QRV_VALIDATOR::WriteRecordXml(const char* fileName) {
  if (processor_ == nullptr || fileName == nullptr) return;
  QRV_MEM_DM_TO_XML_WRITER* writer = new (PoolOf(this)) QRV_MEM_DM_TO_XML_WRITER(fileName);
  writer->Write(processor_->Record()->GetRootField());
  delete writer;
}

// --- Aggregate checks ---------------------------------------------------------------------------

QRV_AGGREGATE_CHECKS_RUNNER* QRV_VALIDATOR::AggregateChecks() const {
  return processor_ != nullptr ? processor_->AggregateChecks() : nullptr;
}

void QRV_VALIDATOR::FinishAggregate() {
  if (processor_ != nullptr) processor_->AggregateChecks()->Finish();
}

// --- One-shot runs ------------------------------------------------------------------------------

int32_t QRV_VALIDATOR::RunFileValidation(const char* fileName, const char* logFile,
                                         int16_t* completed, uint16_t level) {
  return RunFileValidationWithMode(fileName, logFile, completed, level, kModeRecordRows);
}

int32_t QRV_VALIDATOR::RunFileValidationWithMode(const char* fileName, const char* logFile,
                                                 int16_t* completed, uint16_t level,
                                                 uint16_t mode) {
  // With a log, mode 1 writes record rows alone, mode 2 aggregate rows alone and mode 3 both. The
  // aggregate checks depend on the mode and not on the log, so they run without one too.
  const bool aggregate = mode == kModeAggregateRows || mode == kModeAllRows;
  const int16_t started = StartFile(fileName, level, logFile, aggregate);
  if (started < 0) return started;
  // Opened after StartFile, which has used the same path for the syntax messages: the rows replace
  // them, while a refused file leaves them in place to be read.
  CSV_WRITER* writer =
      logFile != nullptr ? new (PoolOf(this)) CSV_WRITER(logFile, false) : nullptr;
  const bool recordRows = writer != nullptr && (mode == kModeRecordRows || mode == kModeAllRows);
  int32_t records = 0;
  int16_t result = 0;
  // Three good records give 0, 0, 0, -2: the loop counts 3 and the completion flag is set. If the
  // third breaks off with an XML error the answers are 0, 0, -1: 2 is returned, the flag stays as
  // the caller had it, and the broken record gets no rows.
  while ((result = NextRecord()) >= 0) {
    ++records;
    if (recordRows) WriteRecordMessageRows(writer, records);
  }
  // Runs after an error as well, on the records read up to then. It has to come before StopFile,
  // which deletes the aggregate store the rows are read from.
  if (aggregate) {
    FinishAggregate();
    if (writer != nullptr) WriteAggregateMessageRows(writer);
  }
  delete writer;
  StopFile();
  if (result == -2 && completed != nullptr) *completed = 1;
  return records;
}

void QRV_VALIDATOR::WriteRecordMessageRows(BASE_CSV_WRITER* writer, int32_t recordNumber) {
  MEM_DM_SCHEMA* record = processor_->Record();
  const STANDARD_READ_BUFFER facility = FieldText(record, kFacilityId);
  const STANDARD_READ_BUFFER patient = FieldText(record, kPatientId);
  char number[16];
  std::snprintf(number, sizeof number, "%ld", static_cast<long>(recordNumber));
  WriteMessageRows(writer, recordStore_, facility.Text(), patient.Text(), number);
}

void QRV_VALIDATOR::WriteAggregateMessageRows(BASE_CSV_WRITER* writer) {
  WriteMessageRows(writer, aggregateStore_, kAggregateRowIdentity, kAggregateRowIdentity,
                   kAggregateRowNumber);
}

void QRV_VALIDATOR::WriteMessageRows(BASE_CSV_WRITER* writer, QRV_MESSAGE_PROCESSOR* store,
                                     const char* facility, const char* patient,
                                     const char* recordNumber) {
  const uint32_t total = store->Total();
  for (uint32_t index = 1; index <= total; ++index) {
    uint32_t type = 0;
    uint32_t number = 0;
    // Both filled by every entry found.
    char tag[kTagSize];
    char text[kTextSize];
    if (store->GetEntry(index, &type, 0, &number, tag, sizeof tag, text, sizeof text) != 0) {
      continue;
    }
    writer->WriteString(facility, false);
    writer->WriteString(patient, false);
    writer->WriteString(recordNumber, false);
    writer->WriteString(tag, false);
    // "%ld" of the 32-bit values, as the log has always shown them.
    writer->WriteInt(static_cast<int32_t>(type), false);
    writer->WriteInt(static_cast<int32_t>(number), false);
    writer->WriteString(text, false);
    writer->EndRow();
  }
}

int16_t QRV_VALIDATOR::CheckXmlSyntax(POOL* pool, const char* fileName, const char* messageFile) {
  MESSAGE_HANDLER* messages = new (pool) FILE_BASED_MESSAGE_HANDLER(messageFile);
  XML_PARSE_MANAGER* manager = new (pool) XML_PARSE_MANAGER(messages);
  XML_DOCUMENT_HANDLER* document = new (pool) BASIC_XML_DOCUMENT_HANDLER;
  manager->SetDocumentHandler(document);
  const int16_t result = manager->ParseFile(fileName);
  // The parts go in reverse order of making, so the message handler outlives the manager that was
  // given it.
  delete document;
  delete manager;
  delete messages;
  return result;
}
