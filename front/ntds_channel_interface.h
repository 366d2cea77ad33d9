// NTDS_CHANNEL_INTERFACE: what serves the engine functions for the channel manager, an engine
// library bound at run time or the null channel; one operation per engine function in its order.
#pragma once

#include <cstdint>

#include "foundation/pool.h"

// Gives the manager one pointer type for a bound engine library and for the null channel, so an
// exported function makes a single virtual call without testing whether a channel is open. An
// engine's channel must pass InitializeKorvane before the manager lets it become current, and gets
// ShutdownKorvane before it is deleted. The remaining operations come from the exported functions
// through CurrentChannel().
class MEM_DM_SCHEMA;

class NTDS_CHANNEL_INTERFACE : public NEW_VIA_POOL {
 public:
  // Has to be spelled out, since declaring the copy constructor below suppresses the implicit one.
  NTDS_CHANNEL_INTERFACE() = default;
  NTDS_CHANNEL_INTERFACE(const NTDS_CHANNEL_INTERFACE&) = delete;
  NTDS_CHANNEL_INTERFACE& operator=(const NTDS_CHANNEL_INTERFACE&) = delete;
  // Virtual because the manager deletes channels through this base type; the derived destructor
  // would not run otherwise.
  virtual ~NTDS_CHANNEL_INTERFACE() = default;

  virtual void KorvaneVersion(uint16_t* major, uint16_t* minor, uint16_t* build) = 0;
  // A negative result makes the manager mark the row unusable; 0 or more makes it ready. For an
  // engine, dataPath is a local buffer of the manager's LoadChannel, so a text needed after the
  // call must be copied.
  virtual int16_t InitializeKorvane(const char* dataPath, const char* tempPath) = 0;
  // The manager ignores the result and deletes an engine's channel straight afterwards.
  virtual int32_t ShutdownKorvane() = 0;
  virtual int16_t StartValidatingNtdsFile(const char* xmlFile, uint16_t level) = 0;
  virtual int16_t ValidateNextNtdsRecord() = 0;
  virtual void StopValidatingNtdsFile() = 0;
  virtual uint32_t NumNtdsMessages(uint16_t messageType) = 0;
  virtual int16_t GetNtdsMessageEntry(uint32_t index, uint32_t* messageType, uint32_t unused,
                                      uint32_t* messageNumber, char* text, uint16_t size) = 0;
  virtual int32_t ValidateNtdsFile(const char* xmlFile, const char* logFile, uint32_t unused,
                                   int16_t* completed, uint16_t level) = 0;
  virtual int16_t NtdsFileVersion(char* version, uint16_t size) = 0;
  virtual void TranslateNemsisFileToNtds(uint32_t unused1, uint32_t unused2) = 0;
  virtual uint16_t ValidateNtdsFieldValue(const char* fieldName) = 0;
  virtual int16_t GetNtdsFieldValue(const char* fieldPath, char* value, uint16_t size) = 0;
  virtual int16_t GetNtdsMessageEntryTagName(uint32_t index, char* tag, uint16_t size) = 0;
  virtual MEM_DM_SCHEMA* NtdsSchema() = 0;
  virtual void GetNtdsSchemaXml(const char* xmlFile) = 0;
  virtual int16_t StartMdmNtdsValidating(uint16_t level) = 0;
  virtual void StopMdmNtdsValidating() = 0;
  virtual int16_t ValidateMdmNtdsRecord(MEM_DM_SCHEMA* record) = 0;
  virtual void StartNtdsAggregateComputing(uint16_t unused) = 0;
  virtual void StopNtdsAggregateComputing() = 0;
  virtual void ClearNtdsAggregateData() = 0;
  virtual int32_t ValidateNtdsFileWithModeOptions(const char* xmlFile, const char* logFile,
                                                  uint32_t unused, int16_t* completed,
                                                  uint16_t level, uint16_t mode) = 0;
  virtual uint32_t NumNtdsAggregateMessages(uint16_t unused) = 0;
  virtual int16_t GetNtdsAggregateMessageEntry(uint32_t index, uint32_t* messageType,
                                               uint32_t unused, uint32_t* messageNumber,
                                               char* text, uint16_t size) = 0;
};
