/*
 * Checks a message handler that counts errors and warnings itself and passes calls on to an
 * optional target.
 */
#include "foundation/proxy_message_handler.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RecordingHandler : public BASE_MESSAGE_HANDLER {
 public:
  void Write(const char* text) override { written += text; }
  std::string written;
};

TEST(ProxyMessageHandlerTest, WithoutTargetItOnlyCounts) {
  PROXY_MESSAGE_HANDLER proxy(nullptr);
  proxy.Error("e");
  proxy.Warning("w");
  // With no target the indent has nowhere to go, so it still reads 0.
  proxy.SetIndent(4);
  EXPECT_EQ(proxy.Errors(), 1);
  EXPECT_EQ(proxy.Warnings(), 1);
  EXPECT_EQ(proxy.Total(), 2);
  EXPECT_EQ(proxy.GetIndent(), 0);
}

TEST(ProxyMessageHandlerTest, ForwardsToItsTargetAndCountsBoth) {
  RecordingHandler target;
  target.SetIndent(1);
  PROXY_MESSAGE_HANDLER proxy(&target);
  EXPECT_EQ(proxy.GetIndent(), 1);  // constructing the proxy leaves the target alone
  proxy.Error("e%d", 1);
  EXPECT_EQ(target.written, "    e1");
  EXPECT_EQ(proxy.Errors(), 1);
  EXPECT_EQ(target.Errors(), 1);
  // Reset reaches the target too, clearing its counts and the indent of 1 set on it directly.
  proxy.Reset();
  EXPECT_EQ(target.Total(), 0);
  EXPECT_EQ(target.GetIndent(), 0);
}

}  // namespace
