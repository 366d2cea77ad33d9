// The AIS predot checker: a record's predots looked up in the two dictionaries of PDOTLKUP.IDX,
// and the per-file flags of the dictionaries and AIS versions seen.
#include "engine/qrv_predot_checker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/engine_data_files.h"
#include "tests/engine/engine_test_fixture.h"
#include "tests/support/child_process.h"

namespace {

// The two paths the tests fill are AisVersion and AisCodes[].AisPredot; a predot holds at most six
// digits.
constexpr const char* kAisSource = R"(
table Rec
  byte AisVersion biu=1
  list AisCodes
    aggregate item
      digits AisPredot max=6 biu=1
)";

// One AIS version ("" for none) and the record's predots ("" for a blank one).
struct AIS_RECORD {
  std::string version;
  std::vector<std::string> predots;
};

class PredotCheckerTest : public ENGINE_TEST {
 protected:
  // The record is built first because the checker takes it, and the lookup file must be written
  // and its directory set before the checker is created. The destructor deletes the checker while
  // the record still exists, since members are destroyed after the destructor's body.
  PredotCheckerTest() : record_(kAisSource) {
    const std::string data = Scratch().File("data");
    std::filesystem::create_directories(data);
    // A key is the dictionary's year, the predot and a closing 1, so 140202 is found as
    // 1998.140202.1. No predot here stands in both dictionaries, which lets a case choose the
    // dictionary by its predot alone.
    WriteCrossReference(data + "/PDOTLKUP.IDX",
                        {{"1998.140202.1", "Concussion"},
                         {"1998.50203.1", "Written with a leading zero"},
                         {"1998.190202.1", "Scalp abrasion"},
                         {"2005.110202.1", "Scalp abrasion"},
                         {"2005.450203.1", "Rib fracture"}},
                        true);
    UseDataDirectory(data);
    checker_ = new (SessionPool) QRV_PREDOT_CHECKER(record_.Get());
  }
  ~PredotCheckerTest() override { delete checker_; }

  // Blanks the record first, so rows of the previous case don't remain in the list. An empty
  // predot still appends a row, which differs from a record without rows.
  void Fill(const AIS_RECORD& ais) {
    BlankRecord(record_.Get());
    SetFieldValue(record_.Get(), "AisVersion", ais.version);
    for (const std::string& predot : ais.predots) {
      AppendListRow(record_.Get(), "AisCodes", {{"AisCodes[].AisPredot", predot}});
    }
  }

  ENGINE_TEST_RECORD record_;
  QRV_PREDOT_CHECKER* checker_;
};

TEST_F(PredotCheckerTest, ARecordIsFlaggedForAnyPredotOfThe1998Dictionary) {
  struct CASE {
    const char* name;
    std::vector<std::string> predots;
    int16_t found1998;
  };
  // In the first case 450203 has only a 2005 key, but 140202 has a 1998 key, and one such predot
  // is enough for 1. The predot 050203 matches the key 1998.50203.1.
  const CASE cases[] = {
      {"one of two in the 1998 dictionary", {"450203", "140202"}, 1},
      {"all in the 1998 dictionary", {"140202", "190202", "140202"}, 1},
      {"only 2005 predots", {"450203", "110202"}, 0},
      {"unknown predots", {"999999", "123456"}, 0},
      {"no AIS codes", {}, 0},
      {"blank predots only", {"", ""}, 0},
      {"a leading zero is no part of the key", {"050203"}, 1},
      {"a blank row before a 1998 predot", {"", "190202"}, 1},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    Fill({"5", c.predots});
    checker_->ClearRecordFlags();
    checker_->CheckRecord();
    EXPECT_EQ(checker_->Found1998(), c.found1998);
  }
  // The flag is the record's own only once cleared.
  Fill({"5", {"450203"}});
  // The last case above left the flag at 1 and 450203 has no 1998 key, so the 1 expected here is
  // carried over: CheckRecord doesn't reset the flag.
  checker_->CheckRecord();
  EXPECT_EQ(checker_->Found1998(), 1);
  checker_->ClearRecordFlags();
  EXPECT_EQ(checker_->Found1998(), 0);
}

TEST_F(PredotCheckerTest, AFilesDictionariesAndVersionsGiveItsConditions) {
  // 1998 found, 2005 found, both dictionaries, 2005 without version 6, 1998 with version 6
  // only, mixed versions.
  using FLAGS = std::vector<int16_t>;
  struct CASE {
    const char* name;
    std::vector<AIS_RECORD> records;
    FLAGS flags;
  };
  // Versions fall into the groups 1, 2, 3 to 5, and 6, and a file is mixed once two groups occur.
  // So 3 with 5 gives 0, while 2 with 4 gives 1. With 140202 under version 6, a further record of
  // version 4 turns the fifth flag from 1 to 0 and the sixth from 0 to 1.
  const CASE cases[] = {
      {"versions 1 and 6 are mixed", {{"1", {}}, {"6", {}}}, {0, 0, 0, 0, 0, 1}},
      {"versions 3 and 5 are one group", {{"3", {}}, {"5", {}}}, {0, 0, 0, 0, 0, 0}},
      {"version 7 and no version set no group", {{"7", {}}, {"", {}}, {"2", {}}},
       {0, 0, 0, 0, 0, 0}},
      {"version 2 with 4", {{"2", {}}, {"4", {}}}, {0, 0, 0, 0, 0, 1}},
      {"2005 predots without version 6", {{"5", {"450203"}}, {"5", {"110202"}}},
       {0, 1, 0, 1, 0, 0}},
      {"2005 predots with one record of version 6", {{"5", {"450203"}}, {"6", {}}},
       {0, 1, 0, 0, 0, 1}},
      {"1998 predots with version 6 only", {{"6", {"140202"}}, {"6", {}}}, {1, 0, 0, 0, 1, 0}},
      {"1998 predots with versions 6 and 4", {{"6", {"140202"}}, {"4", {}}}, {1, 0, 0, 0, 0, 1}},
      {"both dictionaries", {{"6", {"140202"}}, {"6", {"450203"}}}, {1, 1, 1, 0, 1, 0}},
      {"blank and unknown predots only", {{"5", {"", "999999"}}}, {0, 0, 0, 0, 0, 0}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    checker_->ClearFileFlags();
    for (const AIS_RECORD& ais : c.records) {
      Fill(ais);
      checker_->AccumulateRecord();
    }
    // Evaluated once, after the last record, because a later record can change the outcome: 450203
    // under version 5 alone would set the fourth flag, but a following record of version 6 keeps
    // it at 0.
    checker_->EvaluateFile();
    const FLAGS flags = {checker_->FileFound1998(),
                         checker_->FileFound2005(),
                         checker_->BothDictionaries(),
                         checker_->Dictionary2005WithoutVersion6(),
                         checker_->Dictionary1998WithVersion6Only(),
                         checker_->HasMixedAisVersions()};
    EXPECT_EQ(flags, c.flags);
  }
  // Cleared, nothing of the last file remains.
  checker_->ClearFileFlags();
  // One sum covers the flags as long as none is negative, since a single flag left at 1 makes it
  // nonzero. EvaluateFile isn't called again, so clearing itself has to reset the evaluated
  // conditions.
  EXPECT_EQ(checker_->FileFound1998() + checker_->FileFound2005() + checker_->BothDictionaries() +
                checker_->VersionGroup1Seen() + checker_->VersionGroup2Seen() +
                checker_->VersionGroup3To5Seen() + checker_->VersionGroup6Seen() +
                checker_->Dictionary2005WithoutVersion6() +
                checker_->Dictionary1998WithVersion6Only(),
            0);
}

TEST_F(PredotCheckerTest, AMissingLookupFileEndsTheProcess) {
  UseDataDirectory(Scratch().Path());
  // The lookup file lies in the data subdirectory, so the scratch directory itself has none. The
  // constructor runs in a child because it ends its process with code 1; the fixture's own checker
  // was built earlier and isn't affected.
  const ChildResult result =
      RunInChild([this] { new (SessionPool) QRV_PREDOT_CHECKER(record_.Get()); });
  EXPECT_EQ(result.exitCode, 1);
}

}  // namespace
