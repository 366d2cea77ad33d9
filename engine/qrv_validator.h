// QRV_VALIDATOR: one validation run of the engine library, on an NTDS XML file read record by
// record or on records the caller fills in memory, and the one-shot runs with their CSV log.
#pragma once

#include <cstdint>

#include "datamodel/mem_dm_schema.h"
#include "engine/qrv_message_processor.h"
#include "engine/qrv_schema_message_handler.h"
#include "engine/qrv_validator_processor.h"
#include "engine/qrv_xml_to_many_mem_dms.h"
#include "foundation/csv_writer.h"
#include "foundation/pool.h"

// The CSV log of the one-shot runs, created or emptied, no header row, one row per message:
//
//   column  record row                       aggregate row
//   1       the record's "FacilityId" text   "9999999999"
//   2       the record's "PatientId" text    "9999999999"
//   3       record number from 1, "%ld"      "99999"
//   4       message tag                      message tag
//   5       message type, "%ld"              message type, "%ld"
//   6       message number, "%ld"            message number, "%ld"
//   7       message text                     message text
//
// A text holding a comma, a quotation mark, a carriage return or a line feed is quoted, inner
// quotation marks doubled; rows end with CR LF. Tags are read in 256 bytes and texts in 512.
//
// Everything of a run is made in the validator's pool after it, in this order: the field-status
// store, the record store, the complaint handler, the aggregate store, the record processor and,
// for a file run, the reader; they are released in the exact reverse order.
class QRV_VALIDATOR : public NEW_VIA_POOL {
 public:
  // The one-shot modes: which rows the log gets, and whether the aggregate checks run.
  static constexpr uint16_t kModeNoRows = 0;
  static constexpr uint16_t kModeRecordRows = 1;
  static constexpr uint16_t kModeAggregateRows = 2;
  static constexpr uint16_t kModeAllRows = 3;

  static constexpr const char* kAggregateRowIdentity = "9999999999";
  static constexpr const char* kAggregateRowNumber = "99999";

  QRV_VALIDATOR() = default;
  // Stops whatever run is still open.
  ~QRV_VALIDATOR();
  QRV_VALIDATOR(const QRV_VALIDATOR&) = delete;
  QRV_VALIDATOR& operator=(const QRV_VALIDATOR&) = delete;

  // --- File runs ------------------------------------------------------------------------------
  // 0 started; -1 the file does not exist (a line on standard output) or holds no NtdsRecords
  // element; -2 the syntax pre-pass refused it (its messages go to the log, or, without one, to
  // a temporary file deleted at once). A failed start leaves nothing built.
  int16_t StartFile(const char* fileName, uint16_t level, const char* logFile, bool aggregate);
  // 0 a record was read and validated; -2 the end of the records (and at every later call); -1 a
  // read or XML error (and at every later call), the partly read record's complaints mapped.
  int16_t NextRecord();
  void StopFile();

  // --- In-memory runs -------------------------------------------------------------------------
  // 0.
  int16_t StartMdm(uint16_t level);
  // The caller's record is copied into the run's and validated; the run's own record (the one
  // GetSchema hands out) is validated as it stands. 0; -1 for no record.
  int16_t ValidateMdmRecord(MEM_DM_SCHEMA* record);
  void StopMdm();

  // Ends the run as the way it was started requires; nothing when none is open.
  void Stop();
  bool IsOpen() const { return processor_ != nullptr; }

  // --- The current record ---------------------------------------------------------------------
  // Type 0 the total, 1 to 4 the count of that type, any other type 0.
  uint32_t CountMessages(uint16_t type) const;
  int16_t GetMessageEntry(uint32_t index, uint32_t* type, uint32_t unused, uint32_t* number,
                          char* tag, uint16_t tagSize, char* text, uint16_t textSize);
  // Messages whose tag is exactly the name (case-sensitive), held at 65,535.
  uint16_t CountFieldMessages(const char* fieldName);
  // The text of the field at the path into the buffer: 0, or -1 with the buffer untouched.
  int16_t GetFieldValue(const char* path, char* buffer, uint16_t size);
  int16_t GetMessageTagName(uint32_t index, char* tag, uint16_t size);
  MEM_DM_SCHEMA* GetSchema() const;
  // The messages of the current record; null while no run is open.
  QRV_MESSAGE_PROCESSOR* RecordStore() const { return recordStore_; }
  // The current record as XML, no declaration; a file that cannot be created ends the process.
  void WriteRecordXml(const char* fileName);

  // --- Aggregate checks -----------------------------------------------------------------------
  QRV_AGGREGATE_CHECKS_RUNNER* AggregateChecks() const;
  QRV_MESSAGE_PROCESSOR* AggregateStore() const { return aggregateStore_; }
  void FinishAggregate();

  // --- One-shot runs --------------------------------------------------------------------------
  // The start's status (-1, -2), or the number of records read; the completion flag is set to 1
  // when the records ended normally and never to 0. Without a log file (null) nothing is
  // written.
  int32_t RunFileValidation(const char* fileName, const char* logFile, int16_t* completed,
                            uint16_t level);
  int32_t RunFileValidationWithMode(const char* fileName, const char* logFile, int16_t* completed,
                                    uint16_t level, uint16_t mode);
  void WriteRecordMessageRows(BASE_CSV_WRITER* writer, int32_t recordNumber);
  void WriteAggregateMessageRows(BASE_CSV_WRITER* writer);

  // The syntax checker on the file, its messages to the message file (created or emptied), its
  // parts made in the pool and released again: 0 for a well-formed file, negative otherwise.
  static int16_t CheckXmlSyntax(POOL* pool, const char* fileName, const char* messageFile);

 private:
  // The parts every run has, in the order they are made, and their release in reverse.
  void BuildRecordParts(uint16_t level);
  void ReleaseRecordParts();
  // What NextRecord and ValidateMdmRecord do before a record: the field flags and the messages
  // emptied, and the record blank and unmodified, so that a field read or copied afterwards is
  // marked modified exactly when it was given a value or state.
  void BeginRecord(bool blankRecord);
  void WriteMessageRows(BASE_CSV_WRITER* writer, QRV_MESSAGE_PROCESSOR* store,
                        const char* facility, const char* patient, const char* recordNumber);

  QRV_MESSAGE_PROCESSOR* recordStore_ = nullptr;
  QRV_MESSAGE_PROCESSOR* aggregateStore_ = nullptr;
  QRV_SCHEMA_MESSAGE_HANDLER* complaintHandler_ = nullptr;
  QRV_VALIDATOR_PROCESSOR* processor_ = nullptr;
  int32_t recordCounter_ = 0;
  QRV_XML_TO_MANY_MEM_DMS* reader_ = nullptr;
  // 1 when the run itself switched the aggregate checks on (one-shot modes 2 and 3).
  int16_t aggregateRunning_ = 0;
};
