// The channel registry is kept disabled: nothing in the system turns it on, so no notification
// is ever delivered and no listener can attach.
#include "foundation/message_sender.h"

int16_t RegisterChannel(const void*, const char*) { return -1; }
int16_t UnregisterChannel(uint16_t) { return -1; }
int16_t SendToChannel(uint16_t, uintptr_t) { return -1; }

MESSAGE_SENDER::MESSAGE_SENDER(const void* owner, const char* channelName)
    : channelId_(static_cast<uint16_t>(RegisterChannel(owner, channelName))) {}

MESSAGE_SENDER::~MESSAGE_SENDER() { UnregisterChannel(channelId_); }
