// The engine's scratch index: records of key and value within 96 bytes, replaced by Set, found
// by key alone, emptied by Clear; a fixed key that does not fit ends the process.
#include "engine/qrv_sxref.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine_frame.h"
#include "foundation/file_layer.h"
#include "foundation/sxref_record.h"
#include "tests/engine/engine_test_fixture.h"
#include "tests/support/expect_fatal.h"

namespace {

class ScratchIndexTest : public ENGINE_TEST {};

TEST_F(ScratchIndexTest, AddsSetsFindsAndClears) {
  QRV_SXREF* index = new (SessionPool) QRV_SXREF("scratch.idx", 3, kOpenUpdate, 1);
  index->Add("Key", "first");
  index->Add("Keys", "other");
  char value[16] = "untouched";
  EXPECT_EQ(index->Exists("Key"), 1);
  EXPECT_EQ(index->Exists("Ke"), 0);
  EXPECT_STREQ(index->Get(value, sizeof value, "Key"), "first");
  EXPECT_EQ(index->Get(value, sizeof value, "Absent"), nullptr);
  EXPECT_STREQ(value, "first");

  index->Set("Key", "second");
  index->Set("New", "x");
  EXPECT_STREQ(index->Get(value, sizeof value, "Key"), "second");
  EXPECT_STREQ(index->Get(value, 4, "Key"), "sec");
  EXPECT_STREQ(index->Get(value, sizeof value, "Keys"), "other");
  // Set replaced the record: one record of the key is left.
  char key[8];
  index->Tree()->Find("Key", 1, nullptr);
  index->Tree()->Next();
  CopyToBuffer(key, sizeof key, index->Tree()->GetKey());
  EXPECT_STREQ(key, "Keys");

  // Key and value of 94 characters together fit exactly.
  const std::string key90(90, 'k');
  index->Add(key90.c_str(), "1234");
  EXPECT_STREQ(index->Get(value, sizeof value, key90.c_str()), "1234");

  index->Clear();
  EXPECT_EQ(index->Exists("Key"), 0);
  EXPECT_EQ(index->Exists(key90.c_str()), 0);
  index->Add("Key", "again");
  EXPECT_EQ(index->Exists("Key"), 1);
  delete index;
}

TEST_F(ScratchIndexTest, AFixedKeyThatDoesNotFitIsFatal) {
  const std::string key(90, 'k');
  ExpectFatal(
      [&] {
        QRV_SXREF* index = new (SessionPool) QRV_SXREF("scratch.idx", 3, kOpenUpdate, 1);
        index->Add(key.c_str(), "12345");
      },
      "Invalid SXREF Mapping (" + key + ")");
}

}  // namespace
