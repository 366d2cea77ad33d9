// The exports that work on the library's one validation run (CurrentValidator). Each answers as
// without a started run when there is none: -1 for a signed status, 0 for a count, an empty text
// in the caller's buffer, a null record, nothing done. That answer stays when the run exists.
#include <cstdint>

#include "engine/engine_frame.h"
#include "engine/include/ntds_engine.h"
#include "foundation/bounded_text.h"

namespace {

constexpr int16_t kNoRun = -1;

// The answer of a message query without a run: both out variables 0, an empty text.
int16_t NoMessageEntry(uint32_t* messageType, uint32_t* messageNumber, char* text, uint16_t size) {
  if (messageType != nullptr) *messageType = 0;
  if (messageNumber != nullptr) *messageNumber = 0;
  CopyToOutput(text, size, "");
  return kNoRun;
}

}  // namespace

int16_t StartValidatingNtdsFile(const char* /*xmlFile*/, uint16_t /*validationLevel*/) {
  return kNoRun;
}

int16_t ValidateNextNtdsRecord(void) { return kNoRun; }

void StopValidatingNtdsFile(void) {}

uint32_t NumNtdsMessages(uint16_t /*messageType*/) { return 0; }

int16_t GetNtdsMessageEntry(uint32_t /*index*/, uint32_t* messageType, uint32_t /*unused*/,
                            uint32_t* messageNumber, char* text, uint16_t size) {
  return NoMessageEntry(messageType, messageNumber, text, size);
}

int32_t ValidateNtdsFile(const char* /*xmlFile*/, const char* /*logFile*/, uint32_t /*unused*/,
                         int16_t* /*completed*/, uint16_t /*validationLevel*/) {
  return kNoRun;
}

uint16_t ValidateNtdsFieldValue(const char* /*fieldName*/) { return 0; }

int16_t GetNtdsFieldValue(const char* /*fieldPath*/, char* value, uint16_t size) {
  CopyToOutput(value, size, "");
  return kNoRun;
}

int16_t GetNtdsMessageEntryTagName(uint32_t /*index*/, char* tag, uint16_t size) {
  CopyToOutput(tag, size, "");
  return kNoRun;
}

MEM_DM_SCHEMA* NtdsSchema(void) { return nullptr; }

void GetNtdsSchemaXml(const char* /*xmlFile*/) {}

int16_t StartMdmNtdsValidating(uint16_t /*validationLevel*/) { return kNoRun; }

void StopMdmNtdsValidating(void) {}

int16_t ValidateMdmNtdsRecord(MEM_DM_SCHEMA* /*record*/) { return kNoRun; }

void StartNtdsAggregateComputing(uint16_t /*unused*/) {}

void StopNtdsAggregateComputing(void) {}

void ClearNtdsAggregateData(void) {}

int32_t ValidateNtdsFileWithModeOptions(const char* /*xmlFile*/, const char* /*logFile*/,
                                        uint32_t /*unused*/, int16_t* /*completed*/,
                                        uint16_t /*validationLevel*/, uint16_t /*mode*/) {
  return kNoRun;
}

uint32_t NumNtdsAggregateMessages(uint16_t /*unused*/) { return 0; }

int16_t GetNtdsAggregateMessageEntry(uint32_t /*index*/, uint32_t* messageType,
                                     uint32_t /*unused*/, uint32_t* messageNumber, char* text,
                                     uint16_t size) {
  return NoMessageEntry(messageType, messageNumber, text, size);
}
