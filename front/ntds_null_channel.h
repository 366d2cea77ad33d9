// NTDS_NULL_CHANNEL: the channel that answers while no channel is open, with fixed values and
// without touching the caller's buffers but for the two texts it empties.
#pragma once

#include "front/ntds_channel_interface.h"

// The class has no data members, so an object answers the same before and after InitializeKorvane
// and has nothing to release. The constant below is not the answer everywhere: initialising,
// shutting down and the two message counts give 0.
class NTDS_NULL_CHANNEL : public NTDS_CHANNEL_INTERFACE {
 public:
  // The answer of every status operation.
  static constexpr int16_t kNullChannelStatus = -11;

  // There is no library to load, so unlike NTDS_DLL_CHANNEL it takes no path and offers no
  // IsLoaded.
  NTDS_NULL_CHANNEL() = default;

  // Gives 2, 0, 0, where NTDS_DLL_CHANNEL without its library gives 0, 0, 0.
  void KorvaneVersion(uint16_t* major, uint16_t* minor, uint16_t* build) override;
  int16_t InitializeKorvane(const char* dataPath, const char* tempPath) override;
  int32_t ShutdownKorvane() override;
  int16_t StartValidatingNtdsFile(const char* xmlFile, uint16_t level) override;
  int16_t ValidateNextNtdsRecord() override;
  void StopValidatingNtdsFile() override;
  uint32_t NumNtdsMessages(uint16_t messageType) override;
  int16_t GetNtdsMessageEntry(uint32_t index, uint32_t* messageType, uint32_t unused,
                              uint32_t* messageNumber, char* text, uint16_t size) override;
  // *completed is not written, so it keeps the value the caller gave it.
  int32_t ValidateNtdsFile(const char* xmlFile, const char* logFile, uint32_t unused,
                           int16_t* completed, uint16_t level) override;
  int16_t NtdsFileVersion(char* version, uint16_t size) override;
  void TranslateNemsisFileToNtds(uint32_t unused1, uint32_t unused2) override;
  uint16_t ValidateNtdsFieldValue(const char* fieldName) override;
  int16_t GetNtdsFieldValue(const char* fieldPath, char* value, uint16_t size) override;
  // The tag buffer is left alone, unlike the buffers of NtdsFileVersion and GetNtdsFieldValue.
  int16_t GetNtdsMessageEntryTagName(uint32_t index, char* tag, uint16_t size) override;
  MEM_DM_SCHEMA* NtdsSchema() override;
  void GetNtdsSchemaXml(const char* xmlFile) override;
  int16_t StartMdmNtdsValidating(uint16_t level) override;
  void StopMdmNtdsValidating() override;
  int16_t ValidateMdmNtdsRecord(MEM_DM_SCHEMA* record) override;
  void StartNtdsAggregateComputing(uint16_t unused) override;
  void StopNtdsAggregateComputing() override;
  void ClearNtdsAggregateData() override;
  // Adding mode changes nothing here: the answer is that of ValidateNtdsFile, and *completed again
  // stays unwritten.
  int32_t ValidateNtdsFileWithModeOptions(const char* xmlFile, const char* logFile,
                                          uint32_t unused, int16_t* completed, uint16_t level,
                                          uint16_t mode) override;
  uint32_t NumNtdsAggregateMessages(uint16_t unused) override;
  int16_t GetNtdsAggregateMessageEntry(uint32_t index, uint32_t* messageType, uint32_t unused,
                                       uint32_t* messageNumber, char* text,
                                       uint16_t size) override;
};
