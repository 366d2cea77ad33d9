/*
 * Gives every channel operation a constant answer that needs no engine. Most status calls return
 * kNullChannelStatus, message counts are 0, the schema is a null pointer and the operations
 * without a result do nothing. No state is kept, so calls may come in any order and repeat freely.
 */
#include "front/ntds_null_channel.h"

#include "foundation/bounded_text.h"

// As the engines do, only the numbers asked for are written: a caller may pass null for the
// others.
void NTDS_NULL_CHANNEL::KorvaneVersion(uint16_t* major, uint16_t* minor, uint16_t* build) {
  if (major != nullptr) *major = 2;
  if (minor != nullptr) *minor = 0;
  if (build != nullptr) *build = 0;
}

// Initialising and shutting down answer 0 and not the null status, so a caller that looks for a
// negative result carries on.
int16_t NTDS_NULL_CHANNEL::InitializeKorvane(const char*, const char*) { return 0; }

int32_t NTDS_NULL_CHANNEL::ShutdownKorvane() { return 0; }

int16_t NTDS_NULL_CHANNEL::StartValidatingNtdsFile(const char*, uint16_t) {
  return kNullChannelStatus;
}

int16_t NTDS_NULL_CHANNEL::ValidateNextNtdsRecord() { return kNullChannelStatus; }

void NTDS_NULL_CHANNEL::StopValidatingNtdsFile() {}

// With a count of 0, a loop over the message indexes ends before it asks for an entry.
uint32_t NTDS_NULL_CHANNEL::NumNtdsMessages(uint16_t) { return 0; }

// The output parameters stay as the caller left them, so the status must be checked before any of
// them is read.
int16_t NTDS_NULL_CHANNEL::GetNtdsMessageEntry(uint32_t, uint32_t*, uint32_t, uint32_t*, char*,
                                               uint16_t) {
  return kNullChannelStatus;
}

int32_t NTDS_NULL_CHANNEL::ValidateNtdsFile(const char*, const char*, uint32_t, int16_t*,
                                            uint16_t) {
  return kNullChannelStatus;
}

int16_t NTDS_NULL_CHANNEL::NtdsFileVersion(char* version, uint16_t size) {
  CopyToOutput(version, size, "");
  return kNullChannelStatus;
}

void NTDS_NULL_CHANNEL::TranslateNemsisFileToNtds(uint32_t, uint32_t) {}

uint16_t NTDS_NULL_CHANNEL::ValidateNtdsFieldValue(const char*) {
  // The result type is unsigned, so -11 arrives as 65536 - 11 = 65525; a caller testing for a
  // negative value would not see it.
  return static_cast<uint16_t>(kNullChannelStatus);
}

int16_t NTDS_NULL_CHANNEL::GetNtdsFieldValue(const char*, char* value, uint16_t size) {
  CopyToOutput(value, size, "");
  return kNullChannelStatus;
}

int16_t NTDS_NULL_CHANNEL::GetNtdsMessageEntryTagName(uint32_t, char*, uint16_t) {
  return kNullChannelStatus;
}

// A caller has to test for null before walking the schema.
MEM_DM_SCHEMA* NTDS_NULL_CHANNEL::NtdsSchema() { return nullptr; }

void NTDS_NULL_CHANNEL::GetNtdsSchemaXml(const char*) {}

int16_t NTDS_NULL_CHANNEL::StartMdmNtdsValidating(uint16_t) { return kNullChannelStatus; }

void NTDS_NULL_CHANNEL::StopMdmNtdsValidating() {}

int16_t NTDS_NULL_CHANNEL::ValidateMdmNtdsRecord(MEM_DM_SCHEMA*) { return kNullChannelStatus; }

void NTDS_NULL_CHANNEL::StartNtdsAggregateComputing(uint16_t) {}

void NTDS_NULL_CHANNEL::StopNtdsAggregateComputing() {}

void NTDS_NULL_CHANNEL::ClearNtdsAggregateData() {}

int32_t NTDS_NULL_CHANNEL::ValidateNtdsFileWithModeOptions(const char*, const char*, uint32_t,
                                                           int16_t*, uint16_t, uint16_t) {
  return kNullChannelStatus;
}

uint32_t NTDS_NULL_CHANNEL::NumNtdsAggregateMessages(uint16_t) { return 0; }

int16_t NTDS_NULL_CHANNEL::GetNtdsAggregateMessageEntry(uint32_t, uint32_t*, uint32_t, uint32_t*,
                                                        char*, uint16_t) {
  return kNullChannelStatus;
}
