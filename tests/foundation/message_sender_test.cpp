/*
 * Pins down that sending is switched off: a sender gets no channel, and both Send and
 * RegisterChannel answer -1.
 */
#include "foundation/message_sender.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageSenderTest, RegistryIsDisabled) {
  POOL pool(256);
  int owner = 0;
  MESSAGE_SENDER* sender = new (&pool) MESSAGE_SENDER(&owner, "OnChange");
  EXPECT_EQ(sender->ChannelId(), kNoChannel);
  EXPECT_EQ(sender->Send(5), -1);
  EXPECT_EQ(RegisterChannel(nullptr, nullptr), -1);
  delete sender;
  EXPECT_EQ(pool.Used(), 0);
}

}  // namespace
