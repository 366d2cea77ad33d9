// CHANNEL.DAT, a configuration store in the installation directory, read only:
//
//   section                  key         meaning                                      default
//   "Config"                 "AutoLoad"  load every channel at initialisation          1
//   "Config"                 "AutoInit"  initialise each engine loaded then            1
//   decimal digits (number)  "Path"      channel directory, relative to the            none
//                                        installation directory or absolute
//   decimal digits (number)  "Dll"       engine library, relative to the channel       none
//                                        directory or absolute
//
// A channel section has both "Path" and "Dll"; sections are visited in name order (byte order,
// so 10 before 2, and 007 before 7: the first serves the number).
#include "front/ntds_channel_manager.h"

#include <cstring>

#include "foundation/c_locale.h"
#include "foundation/message_handler.h"
#include "foundation/text_utilities.h"
#include "front/make_path.h"
#include "front/ntds_dll_channel.h"

namespace {

// The channel number a section name stands for: one or more decimal digits whose value fits
// 16 bits. A larger value names no channel rather than wrapping onto a smaller one.
bool ChannelNumberOfName(const char* name, uint16_t* number) {
  if (name[0] == 0) return false;
  for (const char* p = name; *p != 0; ++p) {
    if (!IsAsciiDigit(*p)) return false;
  }
  return ParseUInt16(name, *number);
}

}  // namespace

NTDS_CHANNEL_MANAGER::NTDS_CHANNEL_MANAGER(const char* configPath,
                                           const char* installationDirectory,
                                           const char* workingPath)
    : installationDirectory_(PoolStrDup(PoolOf(this), installationDirectory)),
      workingPath_(PoolStrDup(PoolOf(this), workingPath)),
      current_(&nullChannel_) {
  nullChannel_.InitializeKorvane(installationDirectory_, workingPath_);
  OpenConfig(configPath);
}

NTDS_CHANNEL_MANAGER::~NTDS_CHANNEL_MANAGER() {
  CloseConfig();
  nullChannel_.ShutdownKorvane();
}

void NTDS_CHANNEL_MANAGER::OpenConfig(const char* path) {
  POOL* pool = PoolOf(this);
  config_ = OpenConfigurationStore(pool, path, kConfigurationReadOnly);
  autoLoad_ = 1;
  autoInit_ = 1;
  uint16_t channelSections = 0;
  uint16_t numberedSections = 0;
  if (config_ != nullptr) {
    channelSections = CountChannelSections();
    // Loading on demand adds a row for every numbered section opened, channel section or not,
    // so that is the room the table needs then; the table never grows in the pool.
    for (int16_t at = config_->FirstSection(); at == 0; at = config_->NextSection()) {
      uint16_t number;
      if (ChannelNumberOfName(config_->CurrentSectionName(), &number)) ++numberedSections;
    }
    if (config_->SelectSection("Config") >= 0) {
      autoLoad_ = config_->GetBool("AutoLoad", 1);
      autoInit_ = config_->GetBool("AutoInit", 1);
    }
  }
  const uint16_t needed = autoLoad_ != 0 ? channelSections : numberedSections;
  tableSize_ = needed > 0 ? needed : 1;
  table_ = static_cast<NTDS_CHANNEL_ENTRY*>(
      pool->AllocObject(static_cast<uint32_t>(sizeof(NTDS_CHANNEL_ENTRY)) * tableSize_));
  rowCount_ = 0;
  if (autoLoad_ != 0) LoadAllChannels();
}

void NTDS_CHANNEL_MANAGER::CloseConfig() {
  UnloadAllChannels();
  if (config_ == nullptr) return;
  config_->Close();
  delete config_;
  config_ = nullptr;
  table_ = nullptr;
}

uint16_t NTDS_CHANNEL_MANAGER::CountChannelSections() {
  uint16_t count = 0;
  for (int16_t at = config_->FirstSection(); at == 0; at = config_->NextSection()) {
    if (IsChannelSection()) ++count;
  }
  return count;
}

bool NTDS_CHANNEL_MANAGER::IsChannelSection() {
  uint16_t number;
  return ChannelNumberOfName(config_->CurrentSectionName(), &number) &&
         config_->KeyExists("Dll") != 0 && config_->KeyExists("Path") != 0;
}

int16_t NTDS_CHANNEL_MANAGER::LoadAllChannels() {
  rowCount_ = 0;
  int16_t result = 0;
  if (config_ == nullptr) return result;
  for (int16_t at = config_->FirstSection(); at == 0; at = config_->NextSection()) {
    if (IsChannelSection() && LoadChannel(autoInit_ != 0) < 0) result = -1;
  }
  return result;
}

int16_t NTDS_CHANNEL_MANAGER::LoadChannel(bool initialise) {
  if (rowCount_ >= tableSize_) return -1;
  const char* name = config_->CurrentSectionName();
  const uint16_t row = rowCount_;
  NTDS_CHANNEL_ENTRY& entry = table_[row];
  uint16_t number = 0;
  ChannelNumberOfName(name, &number);
  entry = {static_cast<int16_t>(number), nullptr, CHANNEL_UNUSABLE};
  // The row counts whatever happens below, so that a failed channel is not loaded again.
  ++rowCount_;

  char path[kMakePathBuffer];
  char dll[kMakePathBuffer];
  const bool havePath = config_->GetString("Path", path, sizeof path) == 0;
  const bool haveDll = config_->GetString("Dll", dll, sizeof dll) == 0;
  if (!havePath || !haveDll) {
    if (DefaultMessageHandler != nullptr) {
      DefaultMessageHandler->Error("Error loading config for channel %s\n", name);
    }
    return -1;
  }
  char channelDirectory[kMakePathBuffer];
  char libraryPath[kMakePathBuffer];
  MakePath(path, installationDirectory_, channelDirectory);
  MakePath(dll, channelDirectory, libraryPath);
  NTDS_DLL_CHANNEL* channel = new (PoolOf(this)) NTDS_DLL_CHANNEL(libraryPath);
  entry.channel = channel;
  if (!channel->IsLoaded()) return -1;
  entry.state = CHANNEL_LOADED;
  return initialise ? InitChannel(row, channelDirectory) : 0;
}

int16_t NTDS_CHANNEL_MANAGER::InitChannel(uint16_t row, const char* channelDirectory) {
  NTDS_CHANNEL_ENTRY& entry = table_[row];
  const int16_t result = entry.channel->InitializeKorvane(channelDirectory, workingPath_);
  entry.state = result < 0 ? CHANNEL_UNUSABLE : CHANNEL_READY;
  return result;
}

int16_t NTDS_CHANNEL_MANAGER::LoadChannelOnDemand(uint16_t number) {
  if (config_ == nullptr) return kNoSuchChannel;
  char name[8];
  FormatInCLocale(name, sizeof name, "%hu", number);
  if (config_->SelectSection(name) < 0) return kNoSuchChannel;
  return LoadChannel(true) < 0 ? kChannelNotReady : 0;
}

int32_t NTDS_CHANNEL_MANAGER::FindChannel(uint16_t number) const {
  for (uint16_t row = 0; row < rowCount_; ++row) {
    if (static_cast<uint16_t>(table_[row].number) == number) return row;
  }
  return -1;
}

int16_t NTDS_CHANNEL_MANAGER::OpenChannel(uint16_t number) {
  if (current_ != &nullChannel_) return kChannelAlreadyOpen;
  int32_t row = FindChannel(number);
  if (row < 0) {
    if (autoLoad_ != 0) return kNoSuchChannel;
    const int16_t loaded = LoadChannelOnDemand(number);
    if (loaded < 0) return loaded;
    row = rowCount_ - 1;
  }
  if (table_[row].state != CHANNEL_READY) return kChannelNotReady;
  current_ = table_[row].channel;
  return 0;
}

int16_t NTDS_CHANNEL_MANAGER::CloseChannel() {
  if (current_ == &nullChannel_) return kNoSuchChannel;
  current_ = &nullChannel_;
  return 0;
}

// Last row first, which keeps the pool's stack order. An unusable row is left as it is: its
// object, and the library of an engine whose initialisation failed, stay until the process ends.
void NTDS_CHANNEL_MANAGER::UnloadAllChannels() {
  current_ = &nullChannel_;
  for (int32_t row = static_cast<int32_t>(rowCount_) - 1; row >= 0; --row) {
    NTDS_CHANNEL_ENTRY& entry = table_[row];
    if (entry.state == CHANNEL_UNUSABLE) continue;
    if (entry.state == CHANNEL_READY) entry.channel->ShutdownKorvane();
    delete entry.channel;
    entry.channel = nullptr;
    entry.state = CHANNEL_UNUSABLE;
  }
  rowCount_ = 0;
}
