// Binding an engine library: all 25 functions bound by name, every missing name and every failed
// load shown in its own box, a library that fails either way freed and reported as not loaded.
#include "front/ntds_channel_dll.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/error_box.h"
#include "front/ntds_dll_channel.h"
#include "tests/front/fake_installation.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr int32_t kPoolSize = 1 << 16;

std::vector<std::string> Boxes;

void RecordBox(const char* title, const char* text) {
  Boxes.push_back(std::string(title) + ": " + text);
}

class NtdsChannelDllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Boxes.clear();
    SetErrorBoxHook(RecordBox);
  }
  void TearDown() override { SetErrorBoxHook(nullptr); }

  ScratchDirectory directory_;
  POOL pool_{kPoolSize};
  FakeInstallation installation_{"KORVANE"};
};

TEST_F(NtdsChannelDllTest, BindsAllFunctionsOfAnEngine) {
  installation_.AddEngine("one", "");
  NTDS_CHANNEL_DLL* dll = new (&pool_) NTDS_CHANNEL_DLL("KORVANE\\one\\libengine.so");
  EXPECT_TRUE(dll->IsLoaded());
  EXPECT_TRUE(Boxes.empty());
  uint16_t version[3] = {};
  dll->KorvaneVersion(&version[0], &version[1], &version[2]);
  EXPECT_EQ(version[0], 2017);
  EXPECT_NE(dll->GetNtdsAggregateMessageEntry, nullptr);
  delete dll;
  // Destroying it unloads the library.
  EXPECT_EQ(TakeTrace(),
            (std::vector<std::string>{"one load", "one KorvaneVersion", "one unload"}));
}

// A bare name is loaded from the current directory, never searched for on the library path.
TEST_F(NtdsChannelDllTest, LoadsABareNameFromTheCurrentDirectory) {
  FakeInstallation here(".");
  here.AddEngine(".", "", kFakeEngine, "libhere.so");
  NTDS_CHANNEL_DLL* dll = new (&pool_) NTDS_CHANNEL_DLL("libhere.so");
  EXPECT_TRUE(dll->IsLoaded());
  delete dll;
  EXPECT_TRUE(Boxes.empty());
}

// The loader knows a library by the name it was given: the same relative name from another
// current directory loads that directory's library rather than answering the one loaded before.
TEST_F(NtdsChannelDllTest, ARelativeNameIsTheCurrentDirectorysLibrary) {
  NTDS_CHANNEL_DLL* loaded[2];
  for (int i = 0; i < 2; ++i) {
    const std::string where = directory_.File(i == 0 ? "a" : "b");
    FakeInstallation(where).AddEngine("x", "");
    ASSERT_EQ(chdir(where.c_str()), 0);
    loaded[i] = new (&pool_) NTDS_CHANNEL_DLL("x\\libengine.so");
    EXPECT_TRUE(loaded[i]->IsLoaded());
    EXPECT_EQ(TakeTrace(), std::vector<std::string>{"x load"}) << where;
  }
  delete loaded[1];
  delete loaded[0];
  ASSERT_EQ(chdir(directory_.Path().c_str()), 0);
}

TEST_F(NtdsChannelDllTest, ShowsEveryMissingNameThenFreesTheLibrary) {
  installation_.AddEngine("two", "", kIncompleteFakeEngine);
  const char* path = "KORVANE\\two\\libengine.so";
  NTDS_CHANNEL_DLL* dll = new (&pool_) NTDS_CHANNEL_DLL(path);
  EXPECT_FALSE(dll->IsLoaded());
  EXPECT_EQ(dll->KorvaneVersion, nullptr);
  EXPECT_EQ(Boxes, (std::vector<std::string>{
                       "Error: Unable to load function GetNtdsSchemaXml",
                       "Error: Unable to load function GetNtdsAggregateMessageEntry",
                       std::string("Error: Error loading functions in DLL ") + path}));
  EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"two load", "two unload"}));
  delete dll;
}

TEST_F(NtdsChannelDllTest, ShowsThePlatformErrorOfAFailedLoad) {
  struct Case {
    const char* path;
    const char* box;
  };
  ScratchDirectory::WriteFile("KORVANE/notes.so", "not a shared object\n");
  const Case cases[] = {
      {"KORVANE\\absent.so", "Error: Unable to load DLL KORVANE\\absent.so (error code 2)"},
      {"absent.so", "Error: Unable to load DLL absent.so (error code 2)"},
      {"KORVANE\\notes.so", "Error: Unable to load DLL KORVANE\\notes.so (error code 8)"},
      {"KORVANE", "Error: Unable to load DLL KORVANE (error code 8)"},
  };
  for (const Case& c : cases) {
    Boxes.clear();
    NTDS_CHANNEL_DLL* dll = new (&pool_) NTDS_CHANNEL_DLL(c.path);
    EXPECT_FALSE(dll->IsLoaded());
    EXPECT_EQ(Boxes, std::vector<std::string>{c.box});
    delete dll;
  }
}

TEST_F(NtdsChannelDllTest, AChannelWithoutItsLibraryAnswersAsNotLoaded) {
  NTDS_DLL_CHANNEL* channel = new (&pool_) NTDS_DLL_CHANNEL("KORVANE\\absent.so");
  EXPECT_FALSE(channel->IsLoaded());
  uint16_t version[3] = {9, 9, 9};
  channel->KorvaneVersion(&version[0], &version[1], &version[2]);
  EXPECT_EQ(version[0] + version[1] + version[2], 0);
  channel->KorvaneVersion(nullptr, nullptr, nullptr);
  EXPECT_EQ(channel->InitializeKorvane("KORVANE", ""), -1);
  delete channel;
}

}  // namespace
