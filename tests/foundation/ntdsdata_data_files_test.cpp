// The ntdsdata idx and store commands, run as the built tool: round trips through the system's
// own readers (in this test program's foundation), and refused input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_variant.h"
#include "foundation/configuration_store.h"
#include "foundation/file_layer.h"
#include "foundation/pool.h"
#include "foundation/string_store.h"
#include "foundation/sxref2.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

// One MiB for the objects the tests place in it; each is deleted before its pool goes out of
// scope.
constexpr int32_t kPoolSize = 1 << 20;
const std::string kTool = NTDS_BINARY_DIR "/tools/ntdsdata";

// Runs the tool in the scratch directory, so the short file names in the arguments find what the
// test wrote there.
ChildResult RunTool(const ScratchDirectory& directory, const std::vector<std::string>& arguments) {
  return RunProgram(kTool, arguments, directory.Path());
}

TEST(NtdsdataIdxTest, BuildsAndDumpsCrossReferences) {
  // Covers both kinds of line end, a blank line, the key K twice, a key with bytes above 127, an
  // empty key and an empty value.
  const std::string source = "K\tx\r\nB\t2\n\nA\t1\nK\ty\n\xE9t\xE9\tsummer\n\tempty key\nE\t\n";
  // Keys come out in order of unsigned bytes: the empty key first, and \xE9, which is 233, after
  // K. Both entries for K survive.
  const std::string dump = "\tempty key\nA\t1\nB\t2\nE\t\nK\tx\nK\ty\n\xE9t\xE9\tsummer\n";
  struct Case {
    std::vector<std::string> options;
    int32_t blockSize;
    int32_t maxKey;
  };
  // The expected sizes follow the options: 256 and 55 by default, 512 and 96 with --sxref. A block
  // size of 0 leaves the choice to the builder, which takes 2048 for keys of 500.
  const Case cases[] = {
      {{}, 256, 55}, {{"--sxref"}, 512, 96}, {{"--key-size", "500", "--block-size", "0"}, 2048, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blockSize);
    ScratchDirectory directory;
    ScratchDirectory::WriteFile("in.tsv", source);
    std::vector<std::string> build = {"idx", "build", "out.idx", "in.tsv"};
    build.insert(build.end(), c.options.begin(), c.options.end());
    const ChildResult built = RunTool(directory, build);
    ASSERT_EQ(built.exitCode, 0) << built.err;
    const ChildResult dumped = RunTool(directory, {"idx", "dump", "out.idx"});
    EXPECT_EQ(dumped.exitCode, 0) << dumped.err;
    EXPECT_EQ(dumped.out, dump);
    EXPECT_FALSE(ScratchDirectory::Exists("out.idx.partial"));

    POOL pool(kPoolSize);
    SXREF2* sxref = new (&pool) SXREF2("out.idx", 3, kOpenRead);
    EXPECT_EQ(sxref->Tree()->BlockSize(), c.blockSize);
    EXPECT_EQ(sxref->Tree()->MaxKeyLength(), c.maxKey);
    char value[16];
    // With two values under K, Lookup gives y, the one that comes last in the dump.
    EXPECT_STREQ(sxref->Lookup(value, sizeof value, "K"), "y");
    EXPECT_STREQ(sxref->Lookup(value, sizeof value, "\xE9t\xE9"), "summer");
    delete sxref;
  }
}

TEST(NtdsdataIdxTest, RefusesBadInputAndLeavesTheOutputAlone) {
  struct Case {
    std::vector<std::string> arguments;
    std::string source;
    std::string message;
  };
  // One byte for A, 54 for the value and a zero after each make 57, over the default limit of 55;
  // with this key, 52 characters are the most that fit.
  const std::string tooLong = "A\t" + std::string(54, 'v') + "\n";
  const Case cases[] = {
      {{"idx", "build", "out.idx", "absent.tsv"}, "", "ntdsdata: absent.tsv: cannot be read\n"},
      {{"idx", "build", "out.idx", "in.tsv"}, "A\t1\nno tab\n",
       "ntdsdata: in.tsv:2: no tab between key and value\n"},
      {{"idx", "build", "out.idx", "in.tsv"}, "A\t1\n\n" + tooLong,
       "ntdsdata: in.tsv:3: key and value take 57 bytes with their zeros, more than the file's "
       "55\n"},
      {{"idx", "build", "out.idx", "in.tsv", "--key-size", "2048"}, "A\t1\n",
       "ntdsdata: a key size of 2048 is too large for a cross reference (2,047 at most)\n"},
      {{"idx", "build", "out.idx", "in.tsv", "--block-size", "x"}, "A\t1\n",
       "ntdsdata: --block-size needs a whole number, not \"x\"\n"},
      {{"idx", "dump", "absent.idx"}, "", "ntdsdata: absent.idx: cannot be opened\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ScratchDirectory directory;
    // An empty source means no input file, as in the cases about absent names.
    if (!c.source.empty()) ScratchDirectory::WriteFile("in.tsv", c.source);
    // Plays the part of an earlier result, which a refused run must leave unchanged.
    ScratchDirectory::WriteFile("out.idx", "previous");
    const ChildResult result = RunTool(directory, c.arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(ScratchDirectory::ReadFile("out.idx"), "previous");
    EXPECT_FALSE(ScratchDirectory::Exists("out.idx.partial"));
  }
}

TEST(NtdsdataStoreTest, BuildsAStoreBothFoundationsReadAlike) {
  ScratchDirectory directory;
  // 48, 45 and 191 are the longest section name, key and value the tool accepts; the refusal test
  // below uses one more of each.
  const std::string longSection(48, 'S');
  const std::string longKey(45, 'K');
  const std::string longValue(191, 'V');
  // Lines mix both line ends, [Config] is opened a second time, and AutoInit=T=1 splits at its
  // first equals sign.
  ScratchDirectory::WriteFile("in.ini", "; channels\r\n[Config]\r\nAutoLoad=0\r\n\r\n[2]\nPath=two\n"
                                        "Dll=tinsark.so\n[" + longSection + "]\n" + longKey + "=" +
                                        longValue + "\nempty=\n[Config]\nAutoInit=T=1\n");
  const ChildResult built = RunTool(directory, {"store", "build", "CHANNEL.DAT", "in.ini"});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  const ChildResult dumped = RunTool(directory, {"store", "dump", "CHANNEL.DAT"});
  EXPECT_EQ(dumped.exitCode, 0) << dumped.err;
  // Sections keep the order in which they first appear, while keys are sorted within each:
  // AutoInit, given last, comes before AutoLoad, and Dll before Path.
  EXPECT_EQ(dumped.out, "[Config]\nAutoInit=T=1\nAutoLoad=0\n[2]\nDll=tinsark.so\nPath=two\n[" +
                            longSection + "]\n" + longKey + "=" + longValue + "\nempty=\n");

  POOL pool(kPoolSize);
  CONFIGURATION_STORE* store = new (&pool) CONFIGURATION_STORE();
  ASSERT_EQ(store->Open("CHANNEL.DAT", 1), 0);
  // Sections are numbered from 0 in the order of the dump: Config is 0, the one named "2" is 1 and
  // the long name is 2.
  EXPECT_EQ(store->SectionCount(), 3);
  EXPECT_EQ(store->FirstSection(), 0);
  EXPECT_STREQ(store->CurrentSectionName(), "2");
  EXPECT_EQ(store->CurrentSection(), 1);
  EXPECT_EQ(store->KeyExists("Dll"), 1);
  EXPECT_EQ(store->SelectSection(longSection.c_str()), 2);
  EXPECT_EQ(std::string(store->CurrentSectionName()), longSection);
  EXPECT_EQ(store->KeyExists(longKey.c_str()), 1);
  // The composed key belongs to the current section, so SelectSection has to come first; Get then
  // looks it up in the underlying store.
  ASSERT_EQ(store->ComposeKey(longKey.c_str()), 0);
  // The value as the front reads it, into 192 bytes: whole.
  char value[192];
  ASSERT_EQ(store->Store()->Get(store->ComposedKey(), value, sizeof value), 0);
  EXPECT_EQ(std::string(value), longValue);
  EXPECT_EQ(store->SelectSection("Config"), 0);
  ASSERT_EQ(store->ComposeKey("AutoInit"), 0);
  ASSERT_EQ(store->Store()->Get(store->ComposedKey(), value, sizeof value), 0);
  EXPECT_STREQ(value, "T=1");
  store->Close();
  delete store;
}

TEST(NtdsdataStoreTest, RefusesWhatTheOlderFoundationWouldCut) {
  struct Case {
    std::string source;
    std::string message;
  };
  const Case cases[] = {
      {"k=v\n", "in.ini:1: key before the first section"},
      {"[A]\n[" + std::string(49, 's') + "]\n",
       "in.ini:2: section name longer than 48 characters (the older foundation cuts it)"},
      {"[A]\n" + std::string(46, 'k') + "=v\n",
       "in.ini:2: key longer than 45 characters (such keys are never looked up)"},
      {"[A]\nk=" + std::string(192, 'v') + "\n",
       "in.ini:2: value longer than 191 characters (the older foundation cuts it)"},
      {"[A]\nk=1\n[B]\nk=2\n[A]\nk=3\n", "in.ini:6: key \"k\" given twice in section [A]"},
      {"[A]\njust text\n", "in.ini:2: neither [section] nor key=value"},
      {"[A]\n=v\n", "in.ini:2: empty key"},
      {"[A]\nk =v\n", "in.ini:2: blank at the start or end of the key"},
      {"[]\n", "in.ini:1: empty section name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ScratchDirectory directory;
    ScratchDirectory::WriteFile("in.ini", c.source);
    ScratchDirectory::WriteFile("out.dat", "previous");
    const ChildResult result = RunTool(directory, {"store", "build", "out.dat", "in.ini"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "ntdsdata: " + c.message + "\n");
    EXPECT_EQ(ScratchDirectory::ReadFile("out.dat"), "previous");
  }
  ScratchDirectory directory;
  const ChildResult result = RunTool(directory, {"store", "dump", "absent.dat"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err, "ntdsdata: absent.dat: cannot be opened\n");
}

}  // namespace
