// Path composition: relative names joined to their directory with one separator, absolute names
// kept, results cut to 259 characters.
#include "front/make_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MakePathTest, JoinsRelativeNamesAndKeepsAbsoluteOnes) {
  struct Case {
    const char* name;
    const char* directory;
    const char* expected;
  };
  const Case cases[] = {
      {"engine", "C:\\data", "C:\\data\\engine"},
      {"engine", "C:\\data\\", "C:\\data\\engine"},
      {"engine", "data/", "data/engine"},
      {"D:\\x.dll", "C:\\data", "D:\\x.dll"},
      {"\\x.dll", "C:\\data", "\\x.dll"},
      {"/opt/x.so", "KORVANE", "/opt/x.so"},
      {"CHANNEL.DAT", "KORVANE", "KORVANE\\CHANNEL.DAT"},
      // An empty directory names the file relative to the current directory.
      {"CHANNEL.DAT", "", "CHANNEL.DAT"},
  };
  for (const Case& c : cases) {
    char output[kMakePathBuffer];
    EXPECT_STREQ(MakePath(c.name, c.directory, output), c.expected)
        << c.name << " in " << c.directory;
  }
}

TEST(MakePathTest, CutsResultsTo259Characters) {
  struct Case {
    std::string name;
    std::string directory;
    std::string expected;
  };
  const std::string d250(250, 'd');
  const std::string d259(259, 'd');
  const std::string a300 = "/" + std::string(299, 'a');
  const Case cases[] = {
      {"0123456789", d250, d250 + "\\01234567"},
      // No room for the separator: the directory alone, cut as every longer result is.
      {"name", d259, d259},
      {"name", std::string(300, 'd'), d259},
      {a300, "dir", a300.substr(0, 259)},
  };
  for (const Case& c : cases) {
    char output[kMakePathBuffer];
    EXPECT_EQ(MakePath(c.name.c_str(), c.directory.c_str(), output), c.expected);
  }
}

TEST(MakePathTest, RelativePathsAndSeparators) {
  struct Case {
    const char* path;
    int16_t relative;
  };
  const Case cases[] = {{"engine", 1}, {"", 1},        {"a", 1},       {"\\x.dll", 0},
                        {"/x.so", 0},  {"C:\\x", 0},   {"C:", 0},      {"1:x", 0},
                        {"a\\b", 1},   {"./x.so", 1}};
  for (const Case& c : cases) EXPECT_EQ(IsRelativePath(c.path), c.relative) << c.path;
  EXPECT_TRUE(IsDirectorySeparator('\\'));
  EXPECT_TRUE(IsDirectorySeparator('/'));
  EXPECT_FALSE(IsDirectorySeparator(':'));
}

}  // namespace
