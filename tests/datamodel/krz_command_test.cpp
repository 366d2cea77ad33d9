// The krz command of ntdsdata, run as a program.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

const std::string kTool = std::string(NTDS_BINARY_DIR) + "/tools/ntdsdata";

// Sends one source through both commands, so the expected dump shows what survives compiling and
// loading. Some values differ from the source: Phone gets max=8 from the length of its mask, 1e10
// is printed in full, and Count loses max=7 because its flags=0x01 admits only the minimum. Age
// keeps min=0, so a bound is shown by its flag and not because it is nonzero.
TEST(KrzCommandTest, BuildThenDumpShowsEveryAttribute) {
  ScratchDirectory scratch;
  ScratchDirectory::WriteFile("schema.txt", R"(# every kind of entry
union Record
  member 1
  member 2
table Patient
  string "Full Name" max=20 biu=1
  alnum Code max=10
  masked Phone mask="###-####" maskflag=1
  filename Report max=100 mustexist=1 overwrite=1
  dirname Folder max=200
  byte Age min=0 max=120 biu=1
  short Score max=99
  long Count min=-5 max=7 flags=0x01
  float Weight places=2 min=0.1 max=1e10
  fixed Amount places=3
  bool Flag biu=1
  date Arrival
  time Hour
  datetime Stamp biu=1
  memo Notes size=1000 linelen=80 lines=10
  blob Picture size=5000
  array Slots count=3 keep=1
    digits Slot max=4
  listarray Rows count=5
    aggregate Row
      text Remark max=30
  list Items
    alpha Item max=5
  list Bounded rows=7
    link Ref
      id Key max=8
table Extra
  bool Other
)");
  ChildResult built = RunProgram(kTool, {"krz", "build", "NTDS.KRZ", "schema.txt"});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  ChildResult dumped = RunProgram(kTool, {"krz", "dump", "NTDS.KRZ"});
  EXPECT_EQ(dumped.exitCode, 0) << dumped.err;
  EXPECT_EQ(dumped.out, R"(Record type=21 sub=0
  Patient type=20 sub=0
    "Full Name" type=0 sub=0 max=20 biu=1
    Code type=0 sub=3 max=10
    Phone type=1 sub=0 max=8 mask="###-####" maskflag=1
    Report type=2 sub=0 max=100 mustexist=1 overwrite=1
    Folder type=3 sub=0 max=200
    Age type=5 sub=0 min=0 max=120 biu=1
    Score type=6 sub=0 max=99
    Count type=7 sub=0 min=-5
    Weight type=8 sub=0 min=0.1 max=10000000000 places=2
    Amount type=9 sub=0 places=3
    Flag type=4 sub=0 biu=1
    Arrival type=10 sub=0
    Hour type=11 sub=0
    Stamp type=12 sub=0 biu=1
    Notes type=13 sub=0 lines=10 linelen=80 size=1000
    Picture type=14 sub=0 size=5000
    Slots type=15 sub=0 count=3 keep=1
      Slot type=0 sub=6 max=4
    Rows type=17 sub=0 count=5
      Row type=19 sub=0
        Remark type=0 sub=1 max=30
    Items type=16 sub=0 rows=0
      Item type=0 sub=2 max=5
    Bounded type=16 sub=0 rows=7
      Ref type=18 sub=0
        Key type=0 sub=5 max=8
  Extra type=20 sub=0
    Other type=4 sub=0
)");
  // The number selects a top-level entry: Record is 0, Patient 1 and Extra 2. Without it the dump
  // starts at entry 0.
  ChildResult member = RunProgram(kTool, {"krz", "dump", "NTDS.KRZ", "2"});
  EXPECT_EQ(member.out, "Extra type=20 sub=0\n  Other type=4 sub=0\n");
}

TEST(KrzCommandTest, FailedLoadsAndBadInput) {
  ScratchDirectory scratch;
  ScratchDirectory::WriteFile("bad.txt", "table T\n  bool B end=1\n");
  // The build writes the end word as given and succeeds; only the load refuses it. The dump then
  // prints "none" and exits with 2.
  ASSERT_EQ(RunProgram(kTool, {"krz", "build", "BAD.KRZ", "bad.txt"}).exitCode, 0);
  ChildResult none = RunProgram(kTool, {"krz", "dump", "BAD.KRZ"});
  EXPECT_EQ(none.out, "none\n");
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_EQ(RunProgram(kTool, {"krz", "dump", "BAD.KRZ", "9"}).out, "none\n");

  ScratchDirectory::WriteFile("typo.txt", "table T\n  bool B color=red\n");
  ChildResult typo = RunProgram(kTool, {"krz", "build", "T.KRZ", "typo.txt"});
  EXPECT_EQ(typo.exitCode, 2);
  EXPECT_NE(typo.err.find("line 2: key \"color\" does not belong to this kind"), std::string::npos)
      << typo.err;
  // A source that does not compile must leave no output file behind.
  EXPECT_FALSE(ScratchDirectory::Exists(scratch.File("T.KRZ")));

  ScratchDirectory::WriteFile("range.txt", "table T\n  byte B max=256\n");
  // A byte bound ends at 255, so 256 is refused when the source is compiled.
  EXPECT_EQ(RunProgram(kTool, {"krz", "build", "T.KRZ", "range.txt"}).exitCode, 2);
  EXPECT_EQ(RunProgram(kTool, {"krz", "dump", "MISSING.KRZ"}).exitCode, 2);
  // Entry numbers have 16 bits, and 70000 lies above their largest value, 65535.
  EXPECT_EQ(RunProgram(kTool, {"krz", "dump", "BAD.KRZ", "70000"}).exitCode, 2);
  EXPECT_EQ(RunProgram(kTool, {"krz", "frobnicate"}).exitCode, 2);
}

// The dump loads into a pool of the engine's record pool size, so a schema too large for the
// engine ends the tool the same way.
TEST(KrzCommandTest, SchemaTooLargeForTheEnginePoolIsFatal) {
  ScratchDirectory scratch;
  std::string source = "union Record\n";
  // Each member builds its own copy of T, so 2,000 members with 20 strings each ask for 40,000
  // string descriptors. The pool's 500,000 bytes would leave 12.5 bytes for each.
  for (int i = 0; i < 2000; ++i) source += "  member 1\n";
  source += "table T\n";
  for (int i = 0; i < 20; ++i) source += "  string F" + std::to_string(i) + " max=20\n";
  ScratchDirectory::WriteFile("large.txt", source);
  // The build does not measure the schema against the pool, so it succeeds even here.
  ASSERT_EQ(RunProgram(kTool, {"krz", "build", "LARGE.KRZ", "large.txt"}).exitCode, 0);
  const ChildResult dumped = RunProgram(kTool, {"krz", "dump", "LARGE.KRZ"});
  // A fatal end exits with 1 and prints its message on standard output, while the failures in the
  // test above exit with 2.
  EXPECT_EQ(dumped.exitCode, 1);
  EXPECT_EQ(dumped.out, "Memory pool empty (500000)\n");
  // One member loads.
  ScratchDirectory::WriteFile("small.txt", "union Record\n  member 1\ntable T\n  bool B\n");
  ASSERT_EQ(RunProgram(kTool, {"krz", "build", "SMALL.KRZ", "small.txt"}).exitCode, 0);
  EXPECT_EQ(RunProgram(kTool, {"krz", "dump", "SMALL.KRZ"}).exitCode, 0);
}

}  // namespace
