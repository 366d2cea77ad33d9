// The null channel's fixed answers: -11 for the status operations with buffers and out variables
// untouched, empty texts for the version and field value, 0 counts, no record.
#include "front/ntds_null_channel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

TEST(NtdsNullChannelTest, AnswersFixedValues) {
  NTDS_NULL_CHANNEL channel;
  // Preset to 9, which matches none of the expected numbers, so a version part the channel failed
  // to store would show.
  uint16_t version[3] = {9, 9, 9};
  channel.KorvaneVersion(&version[0], &version[1], &version[2]);
  EXPECT_EQ(version[0], 2);
  EXPECT_EQ(version[1], 0);
  EXPECT_EQ(version[2], 0);
  EXPECT_EQ(channel.InitializeKorvane("data", "temp"), 0);
  EXPECT_EQ(channel.NumNtdsMessages(0), 0u);
  EXPECT_EQ(channel.NumNtdsAggregateMessages(0), 0u);
  EXPECT_EQ(channel.NtdsSchema(), nullptr);
  // 5 differs from the 4 passed in and from 0, and one check after both validations covers them: a
  // store by either call would replace it.
  int16_t completed = 5;
  EXPECT_EQ(channel.ValidateNtdsFile("a.xml", "a.csv", 0, &completed, 4), -11);
  EXPECT_EQ(channel.ValidateNtdsFileWithModeOptions("a.xml", "a.csv", 0, &completed, 4, 3), -11);
  EXPECT_EQ(completed, 5);
}

// Each status operation answers -11 and leaves the caller's text and numbers as they were.
TEST(NtdsNullChannelTest, StatusOperationsLeaveOutputsAlone) {
  NTDS_NULL_CHANNEL channel;
  char text[16];
  uint32_t type;
  uint32_t number;
  // The lambdas capture by reference and run only in the loop below, so each sees the values set
  // just before it. The int16_t cast reads that answer as signed 16 bits: 65525 would also count
  // as -11.
  const std::function<int32_t()> calls[] = {
      [&] { return channel.StartValidatingNtdsFile("a.xml", 4); },
      [&] { return channel.ValidateNextNtdsRecord(); },
      [&] { return channel.GetNtdsMessageEntry(1, &type, 0, &number, text, sizeof text); },
      [&] { return static_cast<int16_t>(channel.ValidateNtdsFieldValue("PatientId")); },
      [&] { return channel.GetNtdsMessageEntryTagName(1, text, sizeof text); },
      [&] { return channel.StartMdmNtdsValidating(4); },
      [&] { return channel.ValidateMdmNtdsRecord(nullptr); },
      [&] { return channel.GetNtdsAggregateMessageEntry(1, &type, 0, &number, text, sizeof text); },
  };
  for (size_t i = 0; i < std::size(calls); ++i) {
    // Set again on every turn, so that a call that writes is reported under its own index and does
    // not spoil the checks of the next.
    std::strcpy(text, "kept");
    type = 7;
    number = 8;
    EXPECT_EQ(calls[i](), -11) << "call " << i;
    EXPECT_STREQ(text, "kept") << "call " << i;
    EXPECT_EQ(type, 7u);
    EXPECT_EQ(number, 8u);
  }
}

TEST(NtdsNullChannelTest, EmptiesVersionAndFieldTextsUnlessTheSizeIsZero) {
  NTDS_NULL_CHANNEL channel;
  char text[16] = "kept";
  EXPECT_EQ(channel.NtdsFileVersion(text, sizeof text), -11);
  EXPECT_STREQ(text, "");
  // Filled again because the call before emptied it; otherwise the next check for an empty text
  // would pass even if GetNtdsFieldValue wrote nothing.
  std::strcpy(text, "kept");
  EXPECT_EQ(channel.GetNtdsFieldValue("PatientId", text, sizeof text), -11);
  EXPECT_STREQ(text, "");
  std::strcpy(text, "kept");
  // Size 0 leaves no room even for the terminating zero, so neither call may write; the single
  // check after both catches either one.
  EXPECT_EQ(channel.GetNtdsFieldValue("PatientId", text, 0), -11);
  EXPECT_EQ(channel.NtdsFileVersion(text, 0), -11);
  EXPECT_STREQ(text, "kept");
}

}  // namespace
