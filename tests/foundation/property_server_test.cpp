// PROPERTY_SERVER2: typed lookups of "object.property" keys, and the index it makes when the file
// is missing.
#include "foundation/property_server.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/cache.h"
#include "foundation/file_layer.h"
#include "foundation/pool.h"
#include "foundation/sxref_record.h"
#include "tests/foundation/btree_file_check.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr int32_t kPoolSize = 1 << 20;

TEST(PropertyServerTest, AMissingIndexIsCreatedEmpty) {
  ScratchDirectory directory;
  POOL pool(kPoolSize);
  PROPERTY_SERVER2* server = new (&pool) PROPERTY_SERVER2("NTDS.IDX", kOpenUpdate);
  char text[16];
  int32_t number = 0;
  double real = 0;
  int16_t flag = 0;
  EXPECT_EQ(server->GetString("Field", "Width", text, sizeof text), -1);
  EXPECT_EQ(server->GetLong("Field", "Width", &number), -1);
  EXPECT_EQ(server->GetDouble("Field", "Width", &real), -1);
  EXPECT_EQ(server->GetBool("Field", "Width", &flag), -1);
  delete server;
  const BtreeFileCheck check = CheckBtreeFile("NTDS.IDX", SxrefRecordLength, true);
  EXPECT_EQ(check.problem, "");
  EXPECT_EQ(check.blockSize, 2048);
  EXPECT_EQ(check.maxKey, 500);
  EXPECT_EQ(pool.Used(), 0);
}

TEST(PropertyServerTest, ReadsTypedValues) {
  ScratchDirectory directory;
  POOL pool(kPoolSize);
  ASSERT_EQ(CreatePropertyIndex(&pool, "NTDS.IDX"), 0);
  {
    BTREE tree(&pool, "NTDS.IDX", kOpenUpdate, 8, kCacheStandardFlags);
    tree.SetKeyFunctions(nullptr, SxrefRecordLength);
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"F.Width", "12"}, {"F.Ratio", "2.5"}, {"F.Flag", "Yes"}, {"F.Off", "Off"},
             {"F.Big", "2147483648"}, {"F.Name", "abc"}, {"F.Low", "-2147483648 "}}) {
      tree.Insert(Record(key, value).c_str(), 0, 0);
    }
  }
  PROPERTY_SERVER2* server = new (&pool) PROPERTY_SERVER2("NTDS.IDX", kOpenRead);
  char text[4];
  EXPECT_EQ(server->GetString("F", "Name", text, sizeof text), 0);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(server->GetString("F", "Ratio", text, 2), 0);
  EXPECT_STREQ(text, "2");
  EXPECT_EQ(server->GetString("F", "Name", text, 0), -1);

  int32_t number = 7;
  EXPECT_EQ(server->GetLong("F", "Width", &number), 0);
  EXPECT_EQ(number, 12);
  EXPECT_EQ(server->GetLong("F", "Low", &number), 0);
  EXPECT_EQ(number, INT32_MIN);
  EXPECT_EQ(server->GetLong("F", "Big", &number), -1);
  EXPECT_EQ(server->GetLong("F", "Name", &number), -1);
  double real = 0;
  EXPECT_EQ(server->GetDouble("F", "Ratio", &real), 0);
  EXPECT_DOUBLE_EQ(real, 2.5);
  int16_t flag = 5;
  EXPECT_EQ(server->GetBool("F", "Flag", &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(server->GetBool("F", "Off", &flag), 0);
  EXPECT_EQ(flag, 0);
  flag = 5;
  EXPECT_EQ(server->GetBool("F", "Name", &flag), 0);
  EXPECT_EQ(flag, 0);
  // A composed key longer than the file's keys matches nothing.
  EXPECT_EQ(server->GetString(std::string(600, 'F').c_str(), "Name", text, sizeof text), -1);
  delete server;
}

}  // namespace
