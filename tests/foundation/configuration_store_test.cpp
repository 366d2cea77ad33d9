// CONFIGURATION_STORE: sections in name order, composed keys, the header and its checks.
#include "foundation/configuration_store.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "build_variant.h"
#include "foundation/pool.h"
#include "foundation/string_store.h"
#include "tests/support/expect_fatal.h"
#include "tests/support/scratch_directory.h"

namespace {

// 1 << 20 is 1,048,576. The pool that prepares a file and the pool that reads it back are both
// made with this size.
constexpr int32_t kPoolSize = 1 << 20;

struct Raw {
  int16_t partition;
  std::string key;
  std::string value;
};

// Lays out a configuration file record by record, as an outside tool prepares one.
void WriteStore(const char* name, const std::vector<Raw>& records) {
  // The pool is declared before the store placed in it, so it outlives the store, which is deleted
  // by hand below. A failed ASSERT leaves only this helper, and the calling test goes on.
  POOL pool(kPoolSize);
  STRING_STORE* store = new (&pool) STRING_STORE();
  ASSERT_EQ(store->Create(name), 0);
  ASSERT_EQ(store->Open(name, 0), 0);
  for (const Raw& record : records) {
    // The partition is selected again for each record, so a list may mix partitions in any order.
    ASSERT_EQ(store->SelectPartition(record.partition), 0);
    ASSERT_EQ(store->Insert(record.key.c_str(), record.value.c_str()), 0);
  }
  store->Close();
  delete store;
}

CONFIGURATION_STORE* OpenStore(POOL& pool, const char* name, int16_t readOnly) {
  // The caller owns the result and must delete it while the pool still lives. The check is an
  // EXPECT because ASSERT needs a function that returns void.
  CONFIGURATION_STORE* store = new (&pool) CONFIGURATION_STORE();
  EXPECT_EQ(store->Open(name, readOnly), 0);
  return store;
}

// With the three-digit section number in front, these make stored keys of 48 and 49 characters,
// one on each side of the longest key that is looked up.
const std::string kKey45(45, 'q');
const std::string kKey46(46, 'q');

// Sections B (number 0) and A (number 1).
std::vector<Raw> TwoSections() {
  // Partition 0 holds the section count, partition 1 maps a section name to its number, and
  // partition 2 holds the keys, each prefixed with its section's three digits. So "001Path" is the
  // key Path of section A.
  std::vector<Raw> records = {{0, "Num Sections", "002"}, {1, "B", "000"},
                              {1, "A", "001"},            {2, "000Dll", "b.so"},
                              {2, "001Path", "a"},        {2, "000" + kKey45, "1"}};
  // The older store cuts keys to 48 characters: there the 46-character key's record would be
  // the 45-character one's.
  if constexpr (build_variant::kNewerFoundation) records.push_back({2, "000" + kKey46, "1"});
  return records;
}

TEST(ConfigurationStoreTest, SelectsSectionsAndTestsKeys) {
  ScratchDirectory directory;
  WriteStore("c.dat", TwoSections());
  POOL pool(kPoolSize);
  CONFIGURATION_STORE* store = OpenStore(pool, "c.dat", 1);
  EXPECT_EQ(store->SectionCount(), 2);
  EXPECT_EQ(store->KeyExists("Dll"), 0);  // no section yet
  // Name order, not number order.
  EXPECT_EQ(store->FirstSection(), 0);
  EXPECT_STREQ(store->CurrentSectionName(), "A");
  EXPECT_EQ(store->CurrentSection(), 1);
  // A has number 1, so Path is looked up as "001Path" and found. Dll exists only as "000Dll",
  // under B, and is not seen from here.
  EXPECT_EQ(store->KeyExists("Path"), 1);
  EXPECT_EQ(store->KeyExists("Dll"), 0);
  EXPECT_EQ(store->ComposeKey("Path"), 0);
  EXPECT_STREQ(store->ComposedKey(), "001Path");

  EXPECT_EQ(store->SelectSection("B"), 0);
  EXPECT_EQ(store->KeyExists("Dll"), 1);
  EXPECT_EQ(store->KeyExists(kKey45.c_str()), 1);
  // A key of 46 characters is never looked up, though the record is there.
  EXPECT_EQ(store->KeyExists(kKey46.c_str()), 0);
  EXPECT_EQ(store->ComposeKey(kKey46.c_str()), -1);
  // An absent section leaves the previous one current, keys and all.
  EXPECT_EQ(store->SelectSection("Q"), -1);
  EXPECT_EQ(store->CurrentSection(), 0);
  EXPECT_STREQ(store->CurrentSectionName(), "B");
  EXPECT_EQ(store->KeyExists("Dll"), 1);
  EXPECT_EQ(store->Close(), 0);
  delete store;
  // Deleting the store must give back everything it took from the pool, including what it
  // allocated while open.
  EXPECT_EQ(pool.Used(), 0);
}

TEST(ConfigurationStoreTest, ReadsSectionNumbersFromTheirFirstThreeCharacters) {
  struct Case {
    const char* value;
    int16_t number;  // -1: no number
  };
  // Blanks before the digits are skipped and reading stops at the first other character, so " 7 9"
  // gives 7 and "1234" gives 123. In "   9" the digit is the fourth character and comes too late.
  // A sign is not accepted.
  const Case cases[] = {
      {"007", 7},    {"  5", 5},  {" 12", 12},  {"5", 5},   {"12x", 12}, {"1234", 123},
      {" 7 9", 7},   {"   9", -1}, {"   ", -1}, {"", -1},   {"x12", -1}, {" -1", -1},
  };
  ScratchDirectory directory;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.value + "\"");
    WriteStore("s.dat", {{1, "S", c.value}});
    POOL pool(kPoolSize);
    CONFIGURATION_STORE* store = OpenStore(pool, "s.dat", 1);
    // SelectSection returns the section's number, or -1 if there is none, while FirstSection
    // returns only 0 or -1. For "007" the two answers are 7 and 0.
    EXPECT_EQ(store->SelectSection("S"), c.number);
    EXPECT_EQ(store->FirstSection(), c.number < 0 ? -1 : 0);
    if (c.number >= 0) {
      EXPECT_EQ(store->CurrentSection(), c.number);
    }
    store->Close();
    delete store;
  }
}

TEST(ConfigurationStoreTest, HoldsSectionNamesUpToTheFoundationsLength) {
  ScratchDirectory directory;
  // 230 characters fit a record of the newer store; the older one keeps 48 of them.
  const std::string written(230, 's');
  WriteStore("n.dat", {{1, written, "000"}, {2, "000Key", "v"}});
  // The lookup must use the name as the store kept it, since the older store holds only its first
  // 48 characters.
  const std::string name = written.substr(0, build_variant::kNewerFoundation ? 230 : 48);
  POOL pool(kPoolSize);
  CONFIGURATION_STORE* store = OpenStore(pool, "n.dat", 1);
  EXPECT_EQ(store->SectionCount(), 0);  // no header record reads as 0
  EXPECT_EQ(store->SelectSection(name.c_str()), 0);
  // The lookup takes the whole kept name, but the name reported back is cut to kSectionNameLength.
  // Both ways of reaching the section must report the same cut name.
  EXPECT_EQ(std::string(store->CurrentSectionName()),
            name.substr(0, build_variant::kSectionNameLength));
  EXPECT_EQ(store->FirstSection(), 0);
  EXPECT_EQ(std::string(store->CurrentSectionName()),
            name.substr(0, build_variant::kSectionNameLength));
  EXPECT_EQ(store->KeyExists("Key"), 1);
  store->Close();
  delete store;
}

TEST(ConfigurationStoreTest, WritesTheHeaderBackOnlyInUpdateMode) {
  ScratchDirectory directory;
  WriteStore("h.dat", {{1, "A", "000"}});
  // The bytes are taken before the first open, so that a read-only open and close can be shown to
  // leave the file exactly as it was.
  const std::string before = ScratchDirectory::ReadFile("h.dat");
  POOL pool(kPoolSize);
  CONFIGURATION_STORE* store = OpenStore(pool, "h.dat", 1);
  store->Close();
  delete store;
  EXPECT_EQ(ScratchDirectory::ReadFile("h.dat"), before);

  store = OpenStore(pool, "h.dat", 0);
  EXPECT_EQ(store->FirstSection(), 0);
  store->Close();
  delete store;
  STRING_STORE* raw = new (&pool) STRING_STORE();
  // The file is read back through the plain string store, so the check does not depend on how
  // CONFIGURATION_STORE reads its own header.
  raw->Open("h.dat", 1);
  char value[8];
  EXPECT_EQ(raw->Get("Num Sections", value, sizeof value), 0);
  // The file has one section but had no header, so the count was read as 0. Closing writes that
  // count back as three digits and does not count the sections anew.
  EXPECT_STREQ(value, "000");
  raw->Close();
  delete raw;

  // An empty store has no first section.
  WriteStore("e.dat", {});
  store = OpenStore(pool, "e.dat", 0);
  EXPECT_EQ(store->FirstSection(), -1);
  EXPECT_EQ(store->KeyExists("Dll"), 0);
  store->Close();
  delete store;
}

TEST(ConfigurationStoreTest, DamagedHeadersAndPartitionsAreFatal) {
  ScratchDirectory directory;
  // The highest count accepted is 1000, as the end of this test shows. "1001x" is refused too,
  // because its leading number is what counts.
  for (const char* count : {"1001", "1001x", "-1"}) {
    SCOPED_TRACE(count);
    WriteStore("bad.dat", {{0, "Num Sections", count}});
    ExpectFatal(
        [] {
          POOL pool(kPoolSize);
          OpenStore(pool, "bad.dat", 1);
        },
        "Invalid configuration store header");
  }
  POOL pool(kPoolSize);
  // The count is the value's leading number; one without a number counts 0.
  for (const auto& [count, expected] : std::vector<std::pair<const char*, uint16_t>>{
           {"3x", 3}, {" 7", 7}, {"abc", 0}, {"", 0}}) {
    SCOPED_TRACE(count);
    WriteStore("read.dat", {{0, "Num Sections", count}});
    CONFIGURATION_STORE* store = OpenStore(pool, "read.dat", 1);
    EXPECT_EQ(store->SectionCount(), expected);
    store->Close();
    delete store;
  }
  WriteStore("ok.dat", {{0, "Num Sections", "1000"}});
  CONFIGURATION_STORE* store = OpenStore(pool, "ok.dat", 1);
  EXPECT_EQ(store->SectionCount(), 1000);
  // The file itself is valid here; the partition number alone causes the fatal error.
  ExpectFatal([&] { store->SelectPartition(64); }, "Unable to selection configuration partition");
  store->Close();
  delete store;
}

}  // namespace
