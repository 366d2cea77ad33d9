// NTDS_CHANNEL_MANAGER: the front's table of numbered channels read from CHANNEL.DAT, their
// engine libraries loaded and initialised, and the one channel current for the whole process.
#pragma once

#include <cstdint>

#include "foundation/pool.h"
#include "front/front_configuration_store.h"
#include "front/ntds_channel_interface.h"
#include "front/ntds_null_channel.h"

// Channel states of a table row.
inline constexpr int16_t CHANNEL_UNUSABLE = 0;  // keys missing, library or engine failed
inline constexpr int16_t CHANNEL_LOADED = 1;    // library loaded and bound, engine not initialised
inline constexpr int16_t CHANNEL_READY = 2;     // engine initialised: only such a row opens

// Status codes of the front.
inline constexpr int16_t kNoSuchChannel = -20;
inline constexpr int16_t kChannelAlreadyOpen = -21;
inline constexpr int16_t kChannelNotReady = -22;

struct NTDS_CHANNEL_ENTRY {
  int16_t number;
  NTDS_CHANNEL_INTERFACE* channel;
  int16_t state;
};

class NTDS_CHANNEL_MANAGER : public NEW_VIA_POOL {
 public:
  // Made in a pool; copies both texts into it, makes the null channel current and reads the
  // configuration at configPath, loading (and initialising) the channels as it says. A
  // configuration that cannot be opened or read is fatal in the store layers.
  NTDS_CHANNEL_MANAGER(const char* configPath, const char* installationDirectory,
                       const char* workingPath);
  // Shuts down and unloads the channels, closes the configuration, then the null channel.
  ~NTDS_CHANNEL_MANAGER();
  NTDS_CHANNEL_MANAGER(const NTDS_CHANNEL_MANAGER&) = delete;
  NTDS_CHANNEL_MANAGER& operator=(const NTDS_CHANNEL_MANAGER&) = delete;

  // 0 with the channel current; kChannelAlreadyOpen, kNoSuchChannel, kChannelNotReady.
  int16_t OpenChannel(uint16_t number);
  // 0 with the null channel current again, kNoSuchChannel when none is open.
  int16_t CloseChannel();

  // Where every engine function goes: the open channel, else the null channel.
  NTDS_CHANNEL_INTERFACE* CurrentChannel() const { return current_; }

 private:
  void OpenConfig(const char* path);
  void CloseConfig();
  // From the first section on, the number of channel sections.
  uint16_t CountChannelSections();
  // Whether the current section names a channel and has both "Dll" and "Path".
  bool IsChannelSection();
  // Every channel section in name order; -1 when any failed to load or initialise.
  int16_t LoadAllChannels();
  // A row for the current section, its library loaded and bound and, with initialise, its
  // engine initialised: 0 or the engine's answer, -1 when the keys are missing or the library
  // failed (the row then stays unusable), or when the table has no room for the row.
  int16_t LoadChannel(bool initialise);
  int16_t InitChannel(uint16_t row, const char* channelDirectory);
  // The section named by the number, loaded and initialised into a new last row: 0,
  // kNoSuchChannel without such a section, kChannelNotReady when loading failed.
  int16_t LoadChannelOnDemand(uint16_t number);
  // The first row with the number, or -1.
  int32_t FindChannel(uint16_t number) const;
  void UnloadAllChannels();

  char* installationDirectory_;
  char* workingPath_;
  FRONT_CONFIGURATION_STORE* config_ = nullptr;
  NTDS_NULL_CHANNEL nullChannel_;
  NTDS_CHANNEL_INTERFACE* current_;
  int16_t autoLoad_ = 1;
  int16_t autoInit_ = 1;
  uint16_t rowCount_ = 0;
  uint16_t tableSize_ = 0;
  NTDS_CHANNEL_ENTRY* table_ = nullptr;
};
