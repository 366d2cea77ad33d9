// The exports that work on the library's one validation run (CurrentValidator). Each answers as
// without a started run when there is none: -1 for a signed status, 0 for a count, an empty text
// in the caller's buffer, a null record, nothing done. A start while a run is open ends that run
// first; a start that fails leaves no run.
#include <cstdint>

#include "engine/engine_frame.h"
#include "engine/include/ntds_engine.h"
#include "engine/qrv_validator.h"
#include "foundation/bounded_text.h"

namespace {

constexpr int16_t kNoRun = -1;

// The answer of a message query without a run or out of range: both out variables 0, an empty
// text.
int16_t NoMessageEntry(uint32_t* messageType, uint32_t* messageNumber, char* text, uint16_t size) {
  if (messageType != nullptr) *messageType = 0;
  if (messageNumber != nullptr) *messageNumber = 0;
  CopyToOutput(text, size, "");
  return kNoRun;
}

void ReleaseCurrentValidator() {
  // The destructor ends the run as it was started; the pool then takes back all of it.
  delete CurrentValidator;
  CurrentValidator = nullptr;
}

// A new run in SessionPool, the open one (if any) ended first.
QRV_VALIDATOR* NewValidator() {
  ReleaseCurrentValidator();
  CurrentValidator = new (SessionPool) QRV_VALIDATOR;
  return CurrentValidator;
}

// Keeps the run when the start succeeded, releases it otherwise.
int16_t KeepStarted(int16_t status) {
  if (status < 0) ReleaseCurrentValidator();
  return status;
}

int16_t MessageEntry(QRV_MESSAGE_PROCESSOR* store, uint32_t index, uint32_t* messageType,
                     uint32_t unused, uint32_t* messageNumber, char* text, uint16_t size) {
  if (store == nullptr) return NoMessageEntry(messageType, messageNumber, text, size);
  char tag[256];
  if (store->GetEntry(index, messageType, unused, messageNumber, tag, sizeof tag, text, size) !=
      0) {
    return NoMessageEntry(messageType, messageNumber, text, size);
  }
  return 0;
}

QRV_MESSAGE_PROCESSOR* RecordStore() {
  return CurrentValidator != nullptr ? CurrentValidator->RecordStore() : nullptr;
}

QRV_MESSAGE_PROCESSOR* AggregateStore() {
  return CurrentValidator != nullptr ? CurrentValidator->AggregateStore() : nullptr;
}

QRV_AGGREGATE_CHECKS_RUNNER* AggregateChecks() {
  return CurrentValidator != nullptr ? CurrentValidator->AggregateChecks() : nullptr;
}

}  // namespace

int16_t StartValidatingNtdsFile(const char* xmlFile, uint16_t validationLevel) {
  return KeepStarted(NewValidator()->StartFile(xmlFile, validationLevel, nullptr, false));
}

int16_t ValidateNextNtdsRecord(void) {
  return CurrentValidator != nullptr ? CurrentValidator->NextRecord() : kNoRun;
}

void StopValidatingNtdsFile(void) { ReleaseCurrentValidator(); }

uint32_t NumNtdsMessages(uint16_t messageType) {
  return CurrentValidator != nullptr ? CurrentValidator->CountMessages(messageType) : 0;
}

int16_t GetNtdsMessageEntry(uint32_t index, uint32_t* messageType, uint32_t unused,
                            uint32_t* messageNumber, char* text, uint16_t size) {
  return MessageEntry(RecordStore(), index, messageType, unused, messageNumber, text, size);
}

int32_t ValidateNtdsFile(const char* xmlFile, const char* logFile, uint32_t /*unused*/,
                         int16_t* completed, uint16_t validationLevel) {
  const int32_t result =
      NewValidator()->RunFileValidation(xmlFile, logFile, completed, validationLevel);
  ReleaseCurrentValidator();
  return result;
}

uint16_t ValidateNtdsFieldValue(const char* fieldName) {
  return CurrentValidator != nullptr ? CurrentValidator->CountFieldMessages(fieldName) : 0;
}

int16_t GetNtdsFieldValue(const char* fieldPath, char* value, uint16_t size) {
  if (CurrentValidator == nullptr) {
    CopyToOutput(value, size, "");
    return kNoRun;
  }
  return CurrentValidator->GetFieldValue(fieldPath, value, size);
}

int16_t GetNtdsMessageEntryTagName(uint32_t index, char* tag, uint16_t size) {
  if (CurrentValidator == nullptr || CurrentValidator->GetMessageTagName(index, tag, size) != 0) {
    CopyToOutput(tag, size, "");
    return kNoRun;
  }
  return 0;
}

MEM_DM_SCHEMA* NtdsSchema(void) {
  return CurrentValidator != nullptr ? CurrentValidator->GetSchema() : nullptr;
}

void GetNtdsSchemaXml(const char* xmlFile) {
  if (CurrentValidator != nullptr) CurrentValidator->WriteRecordXml(xmlFile);
}

int16_t StartMdmNtdsValidating(uint16_t validationLevel) {
  return KeepStarted(NewValidator()->StartMdm(validationLevel));
}

void StopMdmNtdsValidating(void) { ReleaseCurrentValidator(); }

int16_t ValidateMdmNtdsRecord(MEM_DM_SCHEMA* record) {
  return CurrentValidator != nullptr ? CurrentValidator->ValidateMdmRecord(record) : kNoRun;
}

void StartNtdsAggregateComputing(uint16_t /*unused*/) {
  if (QRV_AGGREGATE_CHECKS_RUNNER* checks = AggregateChecks()) checks->Start();
}

void StopNtdsAggregateComputing(void) {
  if (QRV_AGGREGATE_CHECKS_RUNNER* checks = AggregateChecks()) checks->Stop();
}

void ClearNtdsAggregateData(void) {
  if (QRV_AGGREGATE_CHECKS_RUNNER* checks = AggregateChecks()) checks->Clear();
}

int32_t ValidateNtdsFileWithModeOptions(const char* xmlFile, const char* logFile,
                                        uint32_t /*unused*/, int16_t* completed,
                                        uint16_t validationLevel, uint16_t mode) {
  const int32_t result = NewValidator()->RunFileValidationWithMode(xmlFile, logFile, completed,
                                                                   validationLevel, mode);
  ReleaseCurrentValidator();
  return result;
}

uint32_t NumNtdsAggregateMessages(uint16_t /*unused*/) {
  QRV_MESSAGE_PROCESSOR* store = AggregateStore();
  return store != nullptr ? store->Total() : 0;
}

int16_t GetNtdsAggregateMessageEntry(uint32_t index, uint32_t* messageType, uint32_t unused,
                                     uint32_t* messageNumber, char* text, uint16_t size) {
  return MessageEntry(AggregateStore(), index, messageType, unused, messageNumber, text, size);
}
