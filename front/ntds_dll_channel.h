// NTDS_DLL_CHANNEL: a channel served by an engine library that it loads, binds and owns; every
// operation calls the engine's function of the same name with the same arguments.
#pragma once

#include "front/ntds_channel_interface.h"

class NTDS_CHANNEL_DLL;

class NTDS_DLL_CHANNEL : public NTDS_CHANNEL_INTERFACE {
 public:
  // Made in a pool; loads and binds the library at path in the same pool.
  explicit NTDS_DLL_CHANNEL(const char* libraryPath);
  // Unloads the library.
  ~NTDS_DLL_CHANNEL() override;

  bool IsLoaded() const;

  // Written 0, 0, 0 while the library is not loaded.
  void KorvaneVersion(uint16_t* major, uint16_t* minor, uint16_t* build) override;
  // -1 while the library is not loaded.
  int16_t InitializeKorvane(const char* dataPath, const char* tempPath) override;
  // The others call the bound function: the channel manager uses them only on a loaded channel
  // whose engine is initialised.
  int32_t ShutdownKorvane() override;
  int16_t StartValidatingNtdsFile(const char* xmlFile, uint16_t level) override;
  int16_t ValidateNextNtdsRecord() override;
  void StopValidatingNtdsFile() override;
  uint32_t NumNtdsMessages(uint16_t messageType) override;
  int16_t GetNtdsMessageEntry(uint32_t index, uint32_t* messageType, uint32_t unused,
                              uint32_t* messageNumber, char* text, uint16_t size) override;
  int32_t ValidateNtdsFile(const char* xmlFile, const char* logFile, uint32_t unused,
                           int16_t* completed, uint16_t level) override;
  int16_t NtdsFileVersion(char* version, uint16_t size) override;
  void TranslateNemsisFileToNtds(uint32_t unused1, uint32_t unused2) override;
  uint16_t ValidateNtdsFieldValue(const char* fieldName) override;
  int16_t GetNtdsFieldValue(const char* fieldPath, char* value, uint16_t size) override;
  int16_t GetNtdsMessageEntryTagName(uint32_t index, char* tag, uint16_t size) override;
  MEM_DM_SCHEMA* NtdsSchema() override;
  void GetNtdsSchemaXml(const char* xmlFile) override;
  int16_t StartMdmNtdsValidating(uint16_t level) override;
  void StopMdmNtdsValidating() override;
  int16_t ValidateMdmNtdsRecord(MEM_DM_SCHEMA* record) override;
  void StartNtdsAggregateComputing(uint16_t unused) override;
  void StopNtdsAggregateComputing() override;
  void ClearNtdsAggregateData() override;
  int32_t ValidateNtdsFileWithModeOptions(const char* xmlFile, const char* logFile,
                                          uint32_t unused, int16_t* completed, uint16_t level,
                                          uint16_t mode) override;
  uint32_t NumNtdsAggregateMessages(uint16_t unused) override;
  int16_t GetNtdsAggregateMessageEntry(uint32_t index, uint32_t* messageType, uint32_t unused,
                                       uint32_t* messageNumber, char* text,
                                       uint16_t size) override;

 private:
  NTDS_CHANNEL_DLL* dll_;
};
