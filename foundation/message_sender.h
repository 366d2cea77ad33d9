// MESSAGE_SENDER: the handle of one named notification channel. The channel registry is disabled
// in every deliverable, so registering, sending and unregistering do nothing and answer -1.
#pragma once

#include <cstdint>

#include "foundation/pool.h"

inline constexpr uint16_t kNoChannel = 65535;

int16_t RegisterChannel(const void* owner, const char* name);
int16_t UnregisterChannel(uint16_t channelId);
// The argument is the design's 32-bit word, widened to carry an address on 64-bit.
int16_t SendToChannel(uint16_t channelId, uintptr_t argument);

class MESSAGE_SENDER : public NEW_VIA_POOL {
 public:
  MESSAGE_SENDER(const void* owner = nullptr, const char* channelName = nullptr);
  ~MESSAGE_SENDER();
  MESSAGE_SENDER(const MESSAGE_SENDER&) = delete;
  MESSAGE_SENDER& operator=(const MESSAGE_SENDER&) = delete;

  int16_t Send(uintptr_t argument) { return SendToChannel(channelId_, argument); }
  uint16_t ChannelId() const { return channelId_; }

 private:
  uint16_t channelId_;
};
