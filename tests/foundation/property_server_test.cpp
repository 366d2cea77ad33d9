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

// Each getter answers -1 for a key that is not in the index, so a newly created empty index fails
// all four lookups alike.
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
  // The server is destroyed before its file is examined, and because it was the first object in
  // the pool, the release must also bring Used back to 0.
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
  // The index must exist before BTREE opens it. The tree is confined to its own block so that it
  // is destroyed before the server opens the same file.
  ASSERT_EQ(CreatePropertyIndex(&pool, "NTDS.IDX"), 0);
  {
    BTREE tree(&pool, "NTDS.IDX", kOpenUpdate, 8, kCacheStandardFlags);
    // A record is the key, a zero byte, the value and another zero byte, so strlen would stop
    // after the key. SxrefRecordLength measures both parts.
    tree.SetKeyFunctions(nullptr, SxrefRecordLength);
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"F.Width", "12"}, {"F.Ratio", "2.5"}, {"F.Flag", "Yes"}, {"F.Off", "Off"},
             {"F.Big", "2147483648"}, {"F.Name", "abc"}, {"F.Low", "-2147483648 "},
             {"F.Length", " 12 cm"}, {"F.Empty", ""}, {"F.Exponent", "1.5e3x"}}) {
      tree.Insert(Record(key, value).c_str(), 0, 0);
    }
  }
  PROPERTY_SERVER2* server = new (&pool) PROPERTY_SERVER2("NTDS.IDX", kOpenRead);
  // Four bytes hold exactly "abc" and its terminator.
  char text[4];
  EXPECT_EQ(server->GetString("F", "Name", text, sizeof text), 0);
  EXPECT_STREQ(text, "abc");
  // The size includes the terminator: with 2 bytes only the first character of "2.5" fits, and the
  // cut still answers 0. A size of 0 has no room even for the terminator and answers -1 although
  // the key exists.
  EXPECT_EQ(server->GetString("F", "Ratio", text, 2), 0);
  EXPECT_STREQ(text, "2");
  EXPECT_EQ(server->GetString("F", "Name", text, 0), -1);

  // Numbers are the value's leading number, as atol and atof read it; only an absent key is -1.
  const struct {
    const char* property;
    int32_t asLong;
    double asDouble;
  } numbers[] = {
      {"Width", 12, 12.0},
      {"Low", INT32_MIN, -2147483648.0},
      {"Big", INT32_MAX, 2147483648.0},
      {"Length", 12, 12.0},
      {"Ratio", 2, 2.5},
      {"Exponent", 1, 1500.0},
      {"Name", 0, 0.0},
      {"Empty", 0, 0.0},
  };
  // Text after the number is ignored: "1.5e3x" gives 1 as a long, which stops at the point, and
  // 1500 as a double, which stops at the x. "2147483648" is one above INT32_MAX and is clamped to
  // it.
  for (const auto& n : numbers) {
    SCOPED_TRACE(n.property);
    // The starting values 7 and -1 differ from every expected result, so the zeros for "Name" and
    // "Empty" prove that the getter wrote them.
    int32_t number = 7;
    EXPECT_EQ(server->GetLong("F", n.property, &number), 0);
    EXPECT_EQ(number, n.asLong);
    double real = -1;
    EXPECT_EQ(server->GetDouble("F", n.property, &real), 0);
    EXPECT_DOUBLE_EQ(real, n.asDouble);
  }
  int32_t number = 7;
  double real = -1;
  EXPECT_EQ(server->GetLong("F", "Missing", &number), -1);
  EXPECT_EQ(server->GetDouble("F", "Missing", &real), -1);
  int16_t flag = 5;
  EXPECT_EQ(server->GetBool("F", "Flag", &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(server->GetBool("F", "Off", &flag), 0);
  EXPECT_EQ(flag, 0);
  // Set again to 5 because the lookup of "Off" left 0 behind; the 0 expected next must come from
  // "abc" being stored as false.
  flag = 5;
  EXPECT_EQ(server->GetBool("F", "Name", &flag), 0);
  EXPECT_EQ(flag, 0);
  // A composed key longer than the file's keys matches nothing.
  EXPECT_EQ(server->GetString(std::string(600, 'F').c_str(), "Name", text, sizeof text), -1);
  delete server;
}

}  // namespace
