// The front's reading operations on CHANNEL.DAT-style stores built by ntdsdata: sections in name
// order, raw values, booleans and mapped path values, each read from the key partition.
#include "front/front_configuration_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/pool.h"
#include "tests/front/fake_installation.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr int32_t kPoolSize = 1 << 20;

// Opens a store built from a test's own text and keeps it for closing after the test. The store is
// opened with the address of pool_, so it has to be gone before the members are destroyed.
class FrontConfigurationStoreTest : public ::testing::Test {
 protected:
  FRONT_CONFIGURATION_STORE* Open(const std::string& ini) {
    // The dot puts CHANNEL.DAT directly in the current directory, where the open call below looks
    // for it by bare name.
    FakeInstallation installation(".");
    installation.WriteChannelFile(ini);
    store_ = OpenConfigurationStore(&pool_, "CHANNEL.DAT", kConfigurationReadOnly);
    return store_;
  }

  void TearDown() override {
    // Covers a test that failed before opening a store or whose open returned null.
    if (store_ == nullptr) return;
    // TearDown runs before the fixture's members are destroyed, so the pool still exists while the
    // store closes.
    store_->Close();
    delete store_;
  }

  ScratchDirectory directory_;
  POOL pool_{kPoolSize};
  FRONT_CONFIGURATION_STORE* store_ = nullptr;
};

TEST_F(FrontConfigurationStoreTest, VisitsSectionsInNameOrder) {
  // Names are ordered as text, not as numbers: "10" comes before "2" because '1' sorts before '2',
  // and "007" and "7" remain two sections.
  FRONT_CONFIGURATION_STORE* store = Open(
      "[2]\nDll=a\n[Config]\nAutoLoad=1\n[10]\nDll=b\n[7]\nDll=c\n[007]\nDll=d\n");
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->NextSection(), -1);  // no current section yet
  std::vector<std::string> names;
  for (int16_t at = store->FirstSection(); at == 0; at = store->NextSection()) {
    names.push_back(store->CurrentSectionName());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"007", "10", "2", "7", "Config"}));
  // Past the last one the last stays current, and its keys are read.
  EXPECT_STREQ(store->CurrentSectionName(), "Config");
  char value[8] = "";
  EXPECT_EQ(store->GetValue("AutoLoad", value, sizeof value), 0);
  EXPECT_STREQ(value, "1");
}

TEST_F(FrontConfigurationStoreTest, ReadsRawValues) {
  FRONT_CONFIGURATION_STORE* store =
      Open("[1]\nPath= spaced \nDll=libengine.so\n" "[2]\nPath=x\n");
  ASSERT_NE(store, nullptr);
  char value[FRONT_CONFIGURATION_STORE::kValueBuffer] = "untouched";
  EXPECT_EQ(store->GetValue("Path", value, sizeof value), -1);  // no current section
  EXPECT_STREQ(value, "untouched");
  ASSERT_GE(store->SelectSection("1"), 0);
  EXPECT_EQ(store->GetValue("Path", value, sizeof value), 0);
  // The blanks around the value survive, unlike in GetBool, which accepts " yes " as a true word.
  EXPECT_STREQ(value, " spaced ");
  char small[4];
  // Four bytes hold three characters and the terminator, so "libengine.so" is cut to "lib" and the
  // call still answers 0.
  EXPECT_EQ(store->GetValue("Dll", small, sizeof small), 0);
  EXPECT_STREQ(small, "lib");
  std::strcpy(value, "untouched");
  EXPECT_EQ(store->GetValue("Missing", value, sizeof value), -1);
  // A name of 46 characters is answered like an absent key, and the buffer keeps its earlier text.
  EXPECT_EQ(store->GetValue(std::string(46, 'k').c_str(), value, sizeof value), -1);
  EXPECT_STREQ(value, "untouched");
  // Another section's keys are not this one's.
  ASSERT_GE(store->SelectSection("2"), 0);
  // Dll exists under section 1 alone, so a lookup that ran on past the current section would find
  // it here.
  EXPECT_EQ(store->GetValue("Dll", value, sizeof value), -1);
}

// Positioning on a section leaves the section partition selected; the getters read values from
// the key partition whatever is selected.
TEST_F(FrontConfigurationStoreTest, GettersSelectTheKeyPartition) {
  FRONT_CONFIGURATION_STORE* store = Open("[1]\nDll=libengine.so\nAutoLoad=no\n");
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(store->FirstSection(), 0);
  store->SelectPartition(CONFIGURATION_STORE::kSectionPartition);
  char value[FRONT_CONFIGURATION_STORE::kValueBuffer];
  EXPECT_EQ(store->GetValue("Dll", value, sizeof value), 0);
  EXPECT_STREQ(value, "libengine.so");
  // The getter just called may have changed the selection, so the section partition is selected
  // again before the next one; otherwise that getter could pass on a leftover selection.
  store->SelectPartition(CONFIGURATION_STORE::kSectionPartition);
  // The default is 1 and the stored word is "no", so a 0 proves that the value was really read.
  EXPECT_EQ(store->GetBool("AutoLoad", 1), 0);
  store->SelectPartition(CONFIGURATION_STORE::kSectionPartition);
  EXPECT_EQ(store->GetString("Dll", value, sizeof value), 0);
}

TEST_F(FrontConfigurationStoreTest, ReadsBooleanWords) {
  struct Case {
    const char* key;
    int16_t withDefault0;
    int16_t withDefault1;
  };
  FRONT_CONFIGURATION_STORE* store = Open(
      "[Config]\nA= yes \nB=TRUE\nC=t\nD=Y\nE=1\nF=No\nG=false\nH=f\nI=n\nJ=0\nK=maybe\nL=\n"
      "M=\t1\t\nN=11\n");
  ASSERT_NE(store, nullptr);
  ASSERT_GE(store->SelectSection("Config"), 0);
  // A recognised word gives the same answer under both defaults, while an unrecognised, empty or
  // absent value gives back the default. N shows that the whole word must match: 11 is not taken
  // for 1.
  const Case cases[] = {{"A", 1, 1}, {"B", 1, 1}, {"C", 1, 1}, {"D", 1, 1}, {"E", 1, 1},
                        {"F", 0, 0}, {"G", 0, 0}, {"H", 0, 0}, {"I", 0, 0}, {"J", 0, 0},
                        {"K", 0, 1}, {"L", 0, 1}, {"M", 1, 1}, {"N", 0, 1}, {"Absent", 0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(store->GetBool(c.key, 0), c.withDefault0) << c.key;
    EXPECT_EQ(store->GetBool(c.key, 1), c.withDefault1) << c.key;
  }
}

TEST_F(FrontConfigurationStoreTest, MapsPathValues) {
  struct Case {
    const char* key;
    const char* expected;
  };
  FRONT_CONFIGURATION_STORE* store =
      Open("[1]\nA=1:engines\\one\nB=C:\\data\\x.so\nC=\\opt\\x.so\nD=plain\n");
  ASSERT_NE(store, nullptr);
  ASSERT_GE(store->SelectSection("1"), 0);
  // The logical-drive prefix goes (the drives are empty) and backslashes become slashes; a
  // letter drive stays.
  const Case cases[] = {{"A", "engines/one"}, {"B", "C:/data/x.so"}, {"C", "/opt/x.so"},
                        {"D", "plain"}};
  for (const Case& c : cases) {
    char value[260] = "";
    EXPECT_EQ(store->GetString(c.key, value, sizeof value), 0) << c.key;
    EXPECT_STREQ(value, c.expected);
  }
  char small[4];
  // Truncation is no error here either: "plain" becomes "pla" with its terminator in four bytes.
  EXPECT_EQ(store->GetString("D", small, sizeof small), 0);
  EXPECT_STREQ(small, "pla");
  char value[8] = "kept";
  EXPECT_EQ(store->GetString("Absent", value, sizeof value), -1);
  // A missing key leaves the caller's buffer as it was.
  EXPECT_STREQ(value, "kept");
}

}  // namespace
