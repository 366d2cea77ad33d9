// Message stores: the level filter, counts by type, reading back by index with the line split at
// its first four colons, appends after reads, resets, and messages raised by number.
#include "engine/qrv_message_processor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "tests/engine/engine_test_fixture.h"
#include "tests/support/child_process.h"

namespace {

class MessageStoreTest : public ENGINE_TEST {};

struct ENTRY {
  int16_t result;
  uint32_t type;
  uint32_t number;
  std::string tag;
  std::string text;
};

ENTRY Read(QRV_MESSAGE_PROCESSOR* store, uint32_t index, uint16_t textSize = 512) {
  ENTRY entry{};
  char tag[256] = "";
  char text[512] = "";
  entry.result = store->GetEntry(index, &entry.type, 0, &entry.number, tag, sizeof tag, text,
                                 textSize);
  entry.tag = tag;
  entry.text = text;
  return entry;
}

TEST_F(MessageStoreTest, KeepsTypesUpToTheLevelAndCountsThem) {
  QRV_MESSAGE_PROCESSOR* store = new (SessionPool) QRV_MESSAGE_PROCESSOR(2);
  for (uint32_t type = 1; type <= 4; ++type) store->AddMessage(type, 100 + type, "Tag", "text");
  EXPECT_EQ(store->Total(), 2u);
  EXPECT_EQ(store->CountOfType(1), 1u);
  EXPECT_EQ(store->CountOfType(2), 1u);
  EXPECT_EQ(store->CountOfType(3), 0u);
  EXPECT_EQ(store->CountOfType(4), 0u);
  EXPECT_EQ(Read(store, 1).type, 1u);
  EXPECT_EQ(Read(store, 2).type, 2u);
  EXPECT_EQ(Read(store, 2).number, 102u);
  delete store;

  // A type outside 1 to 4 counts in the total only; level 0 keeps only type 0.
  store = new (SessionPool) QRV_MESSAGE_PROCESSOR(65535);
  store->AddMessage(7, 1, "T", "x");
  EXPECT_EQ(store->Total(), 1u);
  for (uint32_t type = 1; type <= 4; ++type) EXPECT_EQ(store->CountOfType(type), 0u);
  EXPECT_EQ(Read(store, 1).type, 7u);
  delete store;
  store = new (SessionPool) QRV_MESSAGE_PROCESSOR(0);
  store->AddMessage(1, 1, "T", "x");
  store->AddMessage(0, 2, "T", "x");
  EXPECT_EQ(store->Total(), 1u);
  delete store;
  // Both temporary files are deleted with the store.
  EXPECT_TRUE(ScratchFiles().empty());
}

TEST_F(MessageStoreTest, ReadsEntriesBackWhole) {
  QRV_MESSAGE_PROCESSOR* store = new (SessionPool) QRV_MESSAGE_PROCESSOR(4);
  store->AddMessage(3, 8701, "EdDischargeDate", "Time: 10:45, too late");
  store->AddMessage(1, 42, "Tag", "trailing blanks   ");
  const ENTRY colon = Read(store, 1);
  EXPECT_EQ(colon.result, 0);
  EXPECT_EQ(colon.type, 3u);
  EXPECT_EQ(colon.number, 8701u);
  EXPECT_EQ(colon.tag, "EdDischargeDate");
  EXPECT_EQ(colon.text, "Time: 10:45, too late");
  EXPECT_EQ(Read(store, 2).text, "trailing blanks");
  EXPECT_EQ(Read(store, 1, 5).text, "Time");

  // Index 0 and indexes above the total leave everything untouched.
  for (uint32_t index : {0u, 3u}) {
    uint32_t type = 77;
    uint32_t number = 77;
    char tag[8] = "tag";
    char text[8] = "text";
    EXPECT_EQ(store->GetEntry(index, &type, 0, &number, tag, sizeof tag, text, sizeof text), -1);
    EXPECT_EQ(type, 77u);
    EXPECT_EQ(number, 77u);
    EXPECT_STREQ(tag, "tag");
    EXPECT_STREQ(text, "text");
  }
  // A size of 0 receives nothing.
  char tag[4] = "abc";
  char text[4] = "abc";
  uint32_t type = 0;
  EXPECT_EQ(store->GetEntry(1, &type, 0, nullptr, tag, 0, text, 0), 0);
  EXPECT_STREQ(tag, "abc");
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(type, 3u);
  delete store;
}

TEST_F(MessageStoreTest, AppendsAtTheEndAfterReadsAndStartsAgainAfterReset) {
  QRV_MESSAGE_PROCESSOR* store = new (SessionPool) QRV_MESSAGE_PROCESSOR(4);
  store->AddMessage(1, 1, "A", "first message");
  store->AddMessage(2, 2, "B", "second message");
  // The read leaves the position inside the file; the next line must not overwrite the second.
  EXPECT_EQ(Read(store, 1).text, "first message");
  store->AddMessage(3, 3, "C", "third");
  EXPECT_EQ(Read(store, 2).text, "second message");
  EXPECT_EQ(Read(store, 3).text, "third");

  const int64_t flushesBefore = DeviceFlushes;
  for (int record = 0; record < 3; ++record) {
    store->Reset();
    EXPECT_EQ(store->Total(), 0u);
    EXPECT_EQ(store->CountOfType(1), 0u);
    EXPECT_EQ(Read(store, 1).result, -1);
    store->AddMessage(4, 9, "D", "after reset");
    const ENTRY entry = Read(store, 1);
    EXPECT_EQ(entry.result, 0);
    EXPECT_EQ(entry.text, "after reset");
    EXPECT_EQ(Read(store, 2).result, -1);
  }
  // A run's per-record resets never wait for the disk.
  EXPECT_EQ(DeviceFlushes, flushesBefore);
  EXPECT_EQ(store->Level(), 4);
  delete store;
}

TEST_F(MessageStoreTest, RaisesMessagesByNumber) {
  QRV_MESSAGE_PROCESSOR* store = new (SessionPool) QRV_MESSAGE_PROCESSOR(3);
  store->AddMessageById(100);
  store->AddMessageById(101);
  // Fewer than three fields: nothing, and no warning.
  store->AddMessageById(102);
  // Type 4 is above the level.
  store->AddMessageById(103);
  store->AddMessageById(static_cast<uint32_t>(-5));
  EXPECT_EQ(store->Total(), 3u);

  const ENTRY first = Read(store, 1);
  EXPECT_EQ(first.type, 1u);
  EXPECT_EQ(first.number, 100u);
  EXPECT_EQ(first.tag, "FieldA");
  EXPECT_EQ(first.text, "Text of one hundred");
  const ENTRY second = Read(store, 2);
  EXPECT_EQ(second.type, 2u);
  EXPECT_EQ(second.tag, "FieldB");
  EXPECT_EQ(second.text, "Second: with a colon");
  EXPECT_EQ(Read(store, 3).tag, "Negative");
  delete store;
}

TEST_F(MessageStoreTest, ReadsTheTypeOfAMessageNumberAsADecimalNumber) {
  // At the widest level only a type held at 4294967295 (beyond 32 bits, or -1) is dropped.
  QRV_MESSAGE_PROCESSOR* store = new (SessionPool) QRV_MESSAGE_PROCESSOR(65535);
  for (uint32_t number = 110; number <= 117; ++number) store->AddMessageById(number);
  const struct {
    uint32_t number;
    uint32_t type;
  } kept[] = {{110, 2}, {111, 0}, {112, 0}, {113, 0}};
  ASSERT_EQ(store->Total(), std::size(kept));
  for (uint32_t index = 1; index <= std::size(kept); ++index) {
    const ENTRY entry = Read(store, index);
    EXPECT_EQ(entry.number, kept[index - 1].number);
    EXPECT_EQ(entry.type, kept[index - 1].type) << entry.tag;
  }
  delete store;
}

TEST_F(MessageStoreTest, AnAbsentNumberWarnsOnStandardOutput) {
  const ChildResult result = RunInChild([] {
    QRV_MESSAGE_PROCESSOR* store = new (SessionPool) QRV_MESSAGE_PROCESSOR(4);
    store->AddMessageById(102);
    store->AddMessageById(4711);
    std::printf("total %u\n", static_cast<unsigned>(store->Total()));
    delete store;
  });
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "Warning: Could not find message 4711\ntotal 0\n");
}

}  // namespace
