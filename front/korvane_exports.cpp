// The front's exported functions: its own InitializeKorvane, ShutdownKorvane and the two channel
// functions, and the engine functions, each passed to the current channel unchanged.
#include "front/include/korvane.h"

#include "front/korvane_library.h"
#include "front/make_path.h"
#include "front/ntds_channel_interface.h"
#include "front/ntds_channel_manager.h"

// Splits the exports into two groups. InitializeKorvane, ShutdownKorvane, OpenNtdsChannel and
// CloseNtdsChannel work on the shared ChannelManager, while the others ask CurrentChannel() for
// the target at each call and keep no pointer to it. A channel opened or closed therefore takes
// effect with the next engine call. The working order is initialise, open a channel, call the
// engine functions, close, shut down; outside it the calls still find the null channel.
static_assert(KORVANE_NO_SUCH_CHANNEL == kNoSuchChannel);
// The manager's constants are returned as they are, while callers compare with the header's
// macros, so a change on one side alone must stop the build.
static_assert(KORVANE_CHANNEL_OPEN == kChannelAlreadyOpen);
static_assert(KORVANE_CHANNEL_NOT_READY == kChannelNotReady);
static_assert(KORVANE_NULL_CHANNEL == NTDS_NULL_CHANNEL::kNullChannelStatus);

namespace {
constexpr const char* kChannelFileName = "CHANNEL.DAT";
}

extern "C" {

void KorvaneVersion(uint16_t* major, uint16_t* minor, uint16_t* build) {
  CurrentChannel()->KorvaneVersion(major, minor, build);
}

// A second call replaces the manager without destroying it: the earlier manager and the
// libraries it loaded stay until the process ends, as callers of the design may rely on.
int16_t InitializeKorvane(const char* installationDirectory, const char* workingPath) {
  // Null texts become empty ones before MakePath and the manager read them; with an empty
  // directory the path is just "CHANNEL.DAT", without a separator.
  if (installationDirectory == nullptr) installationDirectory = "";
  if (workingPath == nullptr) workingPath = "";
  char configPath[kMakePathBuffer];
  // The result is cut at 259 characters. A directory of 247 without a final separator still fits
  // (247 + 1 + 11 = 259); one of 250 leaves 8 characters, giving "CHANNEL.".
  MakePath(kChannelFileName, installationDirectory, configPath);
  // The constructor allocates from the pool it is made in, hence the placement in SessionPool. It
  // loads the channels before the pointer changes, and the new manager starts with no channel
  // open, even if the earlier one had one.
  ChannelManager =
      new (SessionPool) NTDS_CHANNEL_MANAGER(configPath, installationDirectory, workingPath);
  // A channel that failed to load is not reported here; OpenNtdsChannel answers -22 for it later.
  return 0;
}

void ShutdownKorvane(void) {
  delete ChannelManager;
  // Without this, CurrentChannel() would go on asking the deleted manager instead of turning to
  // the standby null channel.
  ChannelManager = nullptr;
}

// The open channel is tested before the number: with channel 1 open, asking for 1 again or for an
// unknown number gives -21, not 0 or -20.
int16_t OpenNtdsChannel(uint16_t channel) {
  return ChannelManager != nullptr ? ChannelManager->OpenChannel(channel) : kNoSuchChannel;
}

int16_t CloseNtdsChannel(void) {
  return ChannelManager != nullptr ? ChannelManager->CloseChannel() : kNoSuchChannel;
}

// The run lives in the engine, so the start, next and stop calls must all find the same channel
// open.
int16_t StartValidatingNtdsFile(const char* xmlFile, uint16_t validationLevel) {
  return CurrentChannel()->StartValidatingNtdsFile(xmlFile, validationLevel);
}

int16_t ValidateNextNtdsRecord(void) { return CurrentChannel()->ValidateNextNtdsRecord(); }

void StopValidatingNtdsFile(void) { CurrentChannel()->StopValidatingNtdsFile(); }

uint32_t NumNtdsMessages(uint16_t messageType) {
  return CurrentChannel()->NumNtdsMessages(messageType);
}

int16_t GetNtdsMessageEntry(uint32_t index, uint32_t* messageType, uint32_t unused,
                            uint32_t* messageNumber, char* text, uint16_t size) {
  return CurrentChannel()->GetNtdsMessageEntry(index, messageType, unused, messageNumber, text,
                                               size);
}

int32_t ValidateNtdsFile(const char* xmlFile, const char* logFile, uint32_t unused,
                         int16_t* completed, uint16_t validationLevel) {
  return CurrentChannel()->ValidateNtdsFile(xmlFile, logFile, unused, completed, validationLevel);
}

int16_t NtdsFileVersion(char* version, uint16_t size) {
  return CurrentChannel()->NtdsFileVersion(version, size);
}

void TranslateNemsisFileToNtds(uint32_t unused1, uint32_t unused2) {
  CurrentChannel()->TranslateNemsisFileToNtds(unused1, unused2);
}

// The null channel's -11 arrives here as 65536 - 11 = 65525, so comparing the result with
// KORVANE_NULL_CHANNEL does not match.
uint16_t ValidateNtdsFieldValue(const char* fieldName) {
  return CurrentChannel()->ValidateNtdsFieldValue(fieldName);
}

int16_t GetNtdsFieldValue(const char* fieldPath, char* value, uint16_t size) {
  return CurrentChannel()->GetNtdsFieldValue(fieldPath, value, size);
}

int16_t GetNtdsMessageEntryTagName(uint32_t index, char* tag, uint16_t size) {
  return CurrentChannel()->GetNtdsMessageEntryTagName(index, tag, size);
}

MEM_DM_SCHEMA* NtdsSchema(void) { return CurrentChannel()->NtdsSchema(); }

void GetNtdsSchemaXml(const char* xmlFile) { CurrentChannel()->GetNtdsSchemaXml(xmlFile); }

int16_t StartMdmNtdsValidating(uint16_t validationLevel) {
  return CurrentChannel()->StartMdmNtdsValidating(validationLevel);
}

void StopMdmNtdsValidating(void) { CurrentChannel()->StopMdmNtdsValidating(); }

int16_t ValidateMdmNtdsRecord(MEM_DM_SCHEMA* record) {
  return CurrentChannel()->ValidateMdmNtdsRecord(record);
}

void StartNtdsAggregateComputing(uint16_t unused) {
  CurrentChannel()->StartNtdsAggregateComputing(unused);
}

void StopNtdsAggregateComputing(void) { CurrentChannel()->StopNtdsAggregateComputing(); }

void ClearNtdsAggregateData(void) { CurrentChannel()->ClearNtdsAggregateData(); }

int32_t ValidateNtdsFileWithModeOptions(const char* xmlFile, const char* logFile, uint32_t unused,
                                        int16_t* completed, uint16_t validationLevel,
                                        uint16_t mode) {
  return CurrentChannel()->ValidateNtdsFileWithModeOptions(xmlFile, logFile, unused, completed,
                                                           validationLevel, mode);
}

// Zero while no channel is open, so a loop bounded by this count then reads no entries.
uint32_t NumNtdsAggregateMessages(uint16_t unused) {
  return CurrentChannel()->NumNtdsAggregateMessages(unused);
}

int16_t GetNtdsAggregateMessageEntry(uint32_t index, uint32_t* messageType, uint32_t unused,
                                     uint32_t* messageNumber, char* text, uint16_t size) {
  return CurrentChannel()->GetNtdsAggregateMessageEntry(index, messageType, unused,
                                                        messageNumber, text, size);
}

}  // extern "C"
