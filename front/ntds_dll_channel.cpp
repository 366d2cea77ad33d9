/*
 * Each operation goes to the NTDS_CHANNEL_DLL object in dll_, which the constructor makes and the
 * destructor deletes. KorvaneVersion and InitializeKorvane test for a loaded library and answer by
 * themselves without one. The remaining operations go straight through dll_, so a caller must have
 * a loaded library, and a successful InitializeKorvane, before using them. No other state is kept
 * here: arguments, results and output buffers pass through unchanged.
 */
#include "front/ntds_dll_channel.h"

#include "front/ntds_channel_dll.h"

NTDS_DLL_CHANNEL::NTDS_DLL_CHANNEL(const char* libraryPath)
    : dll_(new (PoolOf(this)) NTDS_CHANNEL_DLL(libraryPath)) {}

NTDS_DLL_CHANNEL::~NTDS_DLL_CHANNEL() { delete dll_; }

// dll_ is made whether or not the library loads, so the failed load is a state of that object and
// not a null pointer.
bool NTDS_DLL_CHANNEL::IsLoaded() const { return dll_->IsLoaded(); }

void NTDS_DLL_CHANNEL::KorvaneVersion(uint16_t* major, uint16_t* minor, uint16_t* build) {
  if (IsLoaded()) {
    dll_->KorvaneVersion(major, minor, build);
    return;
  }
  // The null tests serve this fallback alone; with a loaded library the pointers are passed on as
  // they are, null included.
  if (major != nullptr) *major = 0;
  if (minor != nullptr) *minor = 0;
  if (build != nullptr) *build = 0;
}

int16_t NTDS_DLL_CHANNEL::InitializeKorvane(const char* dataPath, const char* tempPath) {
  // A library that did not load shows up here as an ordinary status, so a caller that checks this
  // result need not ask IsLoaded first.
  return IsLoaded() ? dll_->InitializeKorvane(dataPath, tempPath) : -1;
}

int32_t NTDS_DLL_CHANNEL::ShutdownKorvane() { return dll_->ShutdownKorvane(); }

int16_t NTDS_DLL_CHANNEL::StartValidatingNtdsFile(const char* xmlFile, uint16_t level) {
  return dll_->StartValidatingNtdsFile(xmlFile, level);
}

// The channel remembers nothing between start, next and stop, so the position in the file and the
// order of calls are the engine's concern.
int16_t NTDS_DLL_CHANNEL::ValidateNextNtdsRecord() { return dll_->ValidateNextNtdsRecord(); }

void NTDS_DLL_CHANNEL::StopValidatingNtdsFile() { dll_->StopValidatingNtdsFile(); }

uint32_t NTDS_DLL_CHANNEL::NumNtdsMessages(uint16_t messageType) {
  return dll_->NumNtdsMessages(messageType);
}

int16_t NTDS_DLL_CHANNEL::GetNtdsMessageEntry(uint32_t index, uint32_t* messageType,
                                              uint32_t unused, uint32_t* messageNumber,
                                              char* text, uint16_t size) {
  return dll_->GetNtdsMessageEntry(index, messageType, unused, messageNumber, text, size);
}

// Nothing here sets *completed, so after the call it holds what the engine wrote or else the
// caller's own initial value.
int32_t NTDS_DLL_CHANNEL::ValidateNtdsFile(const char* xmlFile, const char* logFile,
                                           uint32_t unused, int16_t* completed, uint16_t level) {
  return dll_->ValidateNtdsFile(xmlFile, logFile, unused, completed, level);
}

int16_t NTDS_DLL_CHANNEL::NtdsFileVersion(char* version, uint16_t size) {
  return dll_->NtdsFileVersion(version, size);
}

void NTDS_DLL_CHANNEL::TranslateNemsisFileToNtds(uint32_t unused1, uint32_t unused2) {
  dll_->TranslateNemsisFileToNtds(unused1, unused2);
}

uint16_t NTDS_DLL_CHANNEL::ValidateNtdsFieldValue(const char* fieldName) {
  return dll_->ValidateNtdsFieldValue(fieldName);
}

int16_t NTDS_DLL_CHANNEL::GetNtdsFieldValue(const char* fieldPath, char* value, uint16_t size) {
  return dll_->GetNtdsFieldValue(fieldPath, value, size);
}

int16_t NTDS_DLL_CHANNEL::GetNtdsMessageEntryTagName(uint32_t index, char* tag, uint16_t size) {
  return dll_->GetNtdsMessageEntryTagName(index, tag, size);
}

// The pointer is handed on as received; the channel neither keeps nor frees it.
MEM_DM_SCHEMA* NTDS_DLL_CHANNEL::NtdsSchema() { return dll_->NtdsSchema(); }

void NTDS_DLL_CHANNEL::GetNtdsSchemaXml(const char* xmlFile) { dll_->GetNtdsSchemaXml(xmlFile); }

int16_t NTDS_DLL_CHANNEL::StartMdmNtdsValidating(uint16_t level) {
  return dll_->StartMdmNtdsValidating(level);
}

void NTDS_DLL_CHANNEL::StopMdmNtdsValidating() { dll_->StopMdmNtdsValidating(); }

int16_t NTDS_DLL_CHANNEL::ValidateMdmNtdsRecord(MEM_DM_SCHEMA* record) {
  return dll_->ValidateMdmNtdsRecord(record);
}

void NTDS_DLL_CHANNEL::StartNtdsAggregateComputing(uint16_t unused) {
  dll_->StartNtdsAggregateComputing(unused);
}

void NTDS_DLL_CHANNEL::StopNtdsAggregateComputing() { dll_->StopNtdsAggregateComputing(); }

void NTDS_DLL_CHANNEL::ClearNtdsAggregateData() { dll_->ClearNtdsAggregateData(); }

// level and mode have the same type and stand side by side, so swapping them still compiles.
int32_t NTDS_DLL_CHANNEL::ValidateNtdsFileWithModeOptions(const char* xmlFile,
                                                          const char* logFile, uint32_t unused,
                                                          int16_t* completed, uint16_t level,
                                                          uint16_t mode) {
  return dll_->ValidateNtdsFileWithModeOptions(xmlFile, logFile, unused, completed, level, mode);
}

uint32_t NTDS_DLL_CHANNEL::NumNtdsAggregateMessages(uint16_t unused) {
  return dll_->NumNtdsAggregateMessages(unused);
}

// The parameter list equals that of GetNtdsMessageEntry, but index counts within the messages
// numbered by NumNtdsAggregateMessages.
int16_t NTDS_DLL_CHANNEL::GetNtdsAggregateMessageEntry(uint32_t index, uint32_t* messageType,
                                                       uint32_t unused, uint32_t* messageNumber,
                                                       char* text, uint16_t size) {
  return dll_->GetNtdsAggregateMessageEntry(index, messageType, unused, messageNumber, text, size);
}
