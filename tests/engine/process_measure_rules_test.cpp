// The process-measure rules: records of the sample schema checked by the warning checks runner,
// with the messages of these rules in the order raised. The second build (tinsark) raises them at
// the end of its built-in rules; the first build (velmora) raises none of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/qrv_warning_checks_runner.h"
#include "engine_variant.h"
#include "tests/engine/engine_data_files.h"
#include "tests/engine/engine_test_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace {

using NUMBERS = std::vector<uint32_t>;
using TEXTS = std::vector<std::string>;

// Every number the process-measure rules raise, and the AIS predot dictionary message that
// follows them in a record's checks.
const std::set<uint32_t> kProcessMeasureNumbers = {
    10003, 10004, 10005, 10104, 10105, 10203, 10204, 10304, 10305, 13603, 13604, 13703,
    13704, 10404, 10409, 10504, 10508, 10705, 10805, 11803, 11904, 12004, 12205, 12305,
    11001, 11101, 11201, 11301, 11401, 11501, 11601, 12701, 11004, 11104, 11204, 11304,
    11404, 11504, 11604, 12704, 12902, 13102, 13302, 13502, 10905, 11105, 11205, 11305,
    11405, 11506, 11605, 12705, 11703, 12103, 11408, 11508, 11607, 12707, 11908, 12008,
    10906, 11106, 11206, 11306, 11406, 11507, 11606, 12706, 11704, 12104,
};
// Kept out of the set because both builds are held to it: ExpectMessages drops the set's numbers
// from a case's list when kRunsProcessMeasures is false, but leaves this one in.
constexpr uint32_t kPredotDictionaryMessage = 7004;

// One row of a list, its one element set: "" blank, "?" unknown, "/" inappropriate.
struct ROW {
  const char* list;
  const char* value;
};

// Gives the path of the one element that a ROW sets, which FillRecord needs for AppendListRow. A
// table that names a further list needs a branch here. An unknown name records a non-fatal
// failure, since a function that returns a value cannot use the ASSERT macros, and yields an empty
// path.
std::string ElementPath(const std::string& list) {
  if (list == "AisCodes") return "AisCodes[].AisPredot";
  if (list == "TbiGcsQualifiers") return "TbiGcsQualifiers[].TbiGcsQualifier";
  if (list == "TbiCerebralMonitors") return "TbiCerebralMonitors[].TbiCerebralMonitor";
  if (list == "EmbolizationSites") return "EmbolizationSites[].EmbolizationSite";
  ADD_FAILURE() << "no element known for " << list;
  return "";
}

// One line of a test table, filled by position, so the order of the members is part of how every
// table below is written.
struct CASE {
  const char* name;
  TEXT_PAIRS fields;  // set after the base fields, so they override them
  std::vector<ROW> rows;
  // Compared as a whole, so order and repeats both count: a case with two placed monitors lists
  // 10404 twice.
  NUMBERS messages;  // as tinsark raises them
};

// The runner with the process-measure rules in reach.
class RUNNER_PROBE : public QRV_WARNING_CHECKS_RUNNER {
 public:
  using QRV_WARNING_CHECKS_RUNNER::ExclusionStore;
  using QRV_WARNING_CHECKS_RUNNER::QRV_WARNING_CHECKS_RUNNER;
  using QRV_WARNING_CHECKS_RUNNER::RunProcessMeasureChecks;
};

// Each test works on its own copy of the sample data directory, so it may delete or rebuild files
// there. A test first arranges that directory, then calls Build, and only then ExpectMessages,
// which uses the store and runner that Build makes. All cases of a test share the one record,
// which FillRecord blanks and fills again.
class ProcessMeasureTest : public ENGINE_TEST {
 protected:
  ProcessMeasureTest() : data_(Scratch().File("data")) {
    CopySampleData(data_);
    UseDataDirectory(data_);
    // The copy has to exist before this point, as the schema file opened on the next line comes
    // from it.
    record_ = new SCHEMA_FILE_RECORD(data_ + "/NTDS.KRZ");
    lines_ = new (SessionPool) CAPTURED_MESSAGES;
    // From here on the global handler points at an object this fixture owns, so the destructor has
    // to clear the pointer before it deletes the object.
    DefaultMessageHandler = lines_;
  }
  // Takes things down in reverse order of use: the runner and store go first, because the runner
  // was given the record, and the handler pointer is cleared before the object behind it is
  // deleted. Destroy may already have run in the test body; it leaves null pointers, and deleting
  // those does nothing.
  ~ProcessMeasureTest() override {
    Destroy();
    DefaultMessageHandler = nullptr;
    delete lines_;
    delete record_;
  }

  // The message store and the runner, made after the data directory is as the test wants it.
  RUNNER_PROBE* Build() {
    // Overwrites both pointers, so a test that builds more than once has to call Destroy in
    // between, as the loop over the exclusion setups does.
    store_ = new (SessionPool) QRV_MESSAGE_PROCESSOR(4);
    runner_ = new (SessionPool) RUNNER_PROBE(record_->Get(), store_, nullptr);
    return runner_;
  }
  // The runner goes before the store because it was constructed with a pointer to it. Setting both
  // to null lets the destructor call this again after a test has done so.
  void Destroy() {
    delete runner_;
    runner_ = nullptr;
    delete store_;
    store_ = nullptr;
  }

  // ExclusionCodes.Dat from the lines of its readable source, built by the data tool.
  void WriteExclusionCodes(const std::string& source) {
    // The readable source stays in the scratch directory, outside the data directory; only the
    // built store is put where the engine's data files are.
    const std::string ini = Scratch().File("exclusions.ini");
    ScratchDirectory::WriteFile(ini, source);
    const ChildResult built = RunProgram(std::string(NTDS_BINARY_DIR) + "/tools/ntdsdata",
                                         {"store", "build", DataFile(kExclusionCodesFile), ini});
    // ASSERT_EQ needs a function returning void, and on failure it leaves this helper only, not
    // the test that called it. The tool's error output is added to the failure text.
    ASSERT_EQ(built.exitCode, 0) << built.err;
  }
  std::string DataFile(const std::string& name) const { return data_ + "/" + name; }

  // The record of a case: blank, then the base fields, the case's fields and its rows.
  void FillRecord(const TEXT_PAIRS& base, const CASE& c) {
    MEM_DM_SCHEMA* record = record_->Get();
    // The same record serves every case, so without this a field or list row of the previous case
    // would still be there and could raise or hide a message.
    BlankRecord(record);
    for (const auto& [path, value] : base) SetFieldValue(record, path, value);
    // Setting in order makes the last value for a path win. With the head-injured base,
    // TbiHighestTotalGcs is first 15 and a case's 5 then replaces it, which puts it below the
    // motor score of 6 and raises 10003. The same holds for a path repeated within one list of
    // fields.
    for (const auto& [path, value] : c.fields) SetFieldValue(record, path, value);
    // Rows are added, never replaced, in the order of the table. Two entries for one list
    // therefore make two rows, which matters to the rules that report per row.
    for (const ROW& row : c.rows)
      AppendListRow(record, row.list, {{ElementPath(row.list), row.value}});
  }

  // The numbers of the stored messages that these rules raise (and 7004), in order.
  NUMBERS ProcessMeasureMessages() const {
    NUMBERS numbers;
    for (const std::string& message : StoredMessages(store_)) {
      // A stored message reads type, number, tag and text, parted by bars. In
      // "1|11001|TransfusionBlood4Hours|Invalid value" the first bar is at 1, so start is 2; the
      // next bar is at 7, and the 5 characters between them give 11001.
      const size_t start = message.find('|') + 1;
      const uint32_t number = static_cast<uint32_t>(
          std::stoul(message.substr(start, message.find('|', start) - start)));
      // RunChecks also runs the built-in rules, whose messages on a mostly blank record are not
      // the concern of these tests. A new process-measure number has to be added to the set, or it
      // is dropped here and a case can never see it.
      if (kProcessMeasureNumbers.count(number) != 0 || number == kPredotDictionaryMessage) {
        numbers.push_back(number);
      }
    }
    return numbers;
  }

  // Every case checked in full by RunChecks: tinsark raises the case's messages, velmora none
  // of them (the dictionary message stays).
  void ExpectMessages(const TEXT_PAIRS& base, const std::vector<CASE>& cases) {
    for (const CASE& c : cases) {
      SCOPED_TRACE(c.name);
      // Fills the record in place; the runner was built on this same record, so it needs no
      // rebuilding between cases.
      FillRecord(base, c);
      // Without the reset the messages of earlier cases would be counted again in this one.
      store_->Reset();
      // Zero is expected of cases with findings as well, so the result says nothing about whether
      // messages were raised. Any other value ends the loop and leaves the remaining cases
      // unchecked.
      ASSERT_EQ(runner_->RunChecks(), 0);
      NUMBERS expected;
      for (uint32_t number : c.messages) {
        // Lets one table serve both builds. A case listing 10004, 10104, 13603, 13703 and 7004 is
        // expected whole in tinsark and as 7004 alone in velmora; a case without 7004 is expected
        // to give velmora an empty list.
        if (engine_variant::kRunsProcessMeasures || number == kPredotDictionaryMessage) {
          expected.push_back(number);
        }
      }
      // EXPECT rather than ASSERT, so one wrong case does not keep the later ones from being
      // checked; SCOPED_TRACE names the case in the report.
      EXPECT_EQ(ProcessMeasureMessages(), expected);
    }
  }

  std::string data_;
  SCHEMA_FILE_RECORD* record_;
  CAPTURED_MESSAGES* lines_;
  // Null until Build is called and again after Destroy, as is the runner below.
  QRV_MESSAGE_PROCESSOR* store_ = nullptr;
  RUNNER_PROBE* runner_ = nullptr;
};

// A record that raises nothing here: a head injury (140402 is listed in no exclusion section of
// the sample) with valued brain injury fields, no procedure done, no amounts, and the cerebral
// monitor's date and time Not Applicable.
const TEXT_PAIRS kHeadInjuredBase = {
    {"TbiHighestTotalGcs", "15"},    {"TbiGcsMotor", "6"},
    {"TbiPupillaryResponse", "1"},   {"TbiMidlineShift", "1"},
    {"TbiCerebralMonitorDate", "/"}, {"TbiCerebralMonitorTime", "/"},
};
// Nearly every case on the head-injured base has to add this row itself, since the base holds
// fields only. Without a head injury the four valued brain injury fields would raise 10004, 10104,
// 13603 and 13703.
const ROW kHeadInjury = {"AisCodes", "140402"};

// The brain injury fields are judged by whether the record has an AIS head injury: a valued
// predot beginning with 1 that "AisHeadInjuries" does not list.
TEST_F(ProcessMeasureTest, HeadInjuryDecidesWhichTbiFieldsMustBeNotApplicable) {
  const TEXT_PAIRS allNotApplicable = {
      {"TbiHighestTotalGcs", "/"},     {"TbiGcsMotor", "/"},
      {"TbiPupillaryResponse", "/"},   {"TbiMidlineShift", "/"},
      {"TbiCerebralMonitorDate", "/"}, {"TbiCerebralMonitorTime", "/"}};
  // The base of this test. With all four fields valued, a head injury gives no finding and its
  // absence gives four, so a case overrides just the fields it is about. The cerebral monitor's
  // date and time stay blank here, unlike in the head-injured base.
  const TEXT_PAIRS scalarsValued = {{"TbiHighestTotalGcs", "15"},
                                    {"TbiGcsMotor", "6"},
                                    {"TbiPupillaryResponse", "1"},
                                    {"TbiMidlineShift", "1"}};
  struct SETUP {
    const char* name;
    const char* exclusions;  // source of ExclusionCodes.Dat; null: no file; "": the sample's
    std::vector<CASE> cases;
  };
  // With a head injury a Not Applicable field is reported (10005, 10105, 13604, 13704); without
  // one, any field that is not Not Applicable is (10004, 10104, 13603, 13703), blank and unknown
  // included. List rows are judged singly: of the qualifier rows "1", "/" and "" without a head
  // injury, the first and third each raise 10203. A listed predot does not end the search: after
  // 140402 is excluded, 160602 still makes a head injury, so the Not Applicable midline shift
  // raises 13704.
  const SETUP setups[] = {
      {"without ExclusionCodes.Dat",
       nullptr,
       {{"head predots, midline shift Not Applicable",
         {{"TbiMidlineShift", "/"}},
         {{"AisCodes", "450203"}, {"AisCodes", "140402"}},
         {13704}},
        {"head predots, every field valued", {}, {{"AisCodes", "450203"}, kHeadInjury}, {}},
        {"head predot, every field Not Applicable, rows of both lists",
         allNotApplicable,
         {kHeadInjury,
          {"TbiGcsQualifiers", "/"},
          {"TbiGcsQualifiers", "1"},
          {"TbiCerebralMonitors", "/"}},
         {10005, 10105, 10204, 10305, 13604, 13704}},
        {"no predot, lists' rows valued, blank or Not Applicable",
         allNotApplicable,
         {{"TbiGcsQualifiers", "1"},
          {"TbiGcsQualifiers", "/"},
          {"TbiGcsQualifiers", ""},
          {"TbiCerebralMonitors", "?"}},
         {10203, 10203, 10304}},
        {"a blank predot and one of another region are no head injury",
         {{"TbiMidlineShift", ""}},
         {{"AisCodes", ""}, {"AisCodes", "450203"}},
         {10004, 10104, 13603, 13703}}}},
      {"140402 listed in AisHeadInjuries",
       "[Icd10Diag]\nS00.01XA=Abrasion\n[AisHeadInjuries]\n140402=Listed here\n",
       {{"no other head predot: blank and unknown fields are not Not Applicable",
         {{"TbiGcsMotor", "?"}, {"TbiPupillaryResponse", "/"}, {"TbiMidlineShift", ""}},
         {{"AisCodes", "450203"}, kHeadInjury},
         {10004, 10104, 13703}},
        {"a second head predot after the listed one",
         {{"TbiMidlineShift", "/"}},
         {kHeadInjury, {"AisCodes", "160602"}},
         {13704}}}},
      {"a file without the section",
       "[Icd10Diag]\nS00.01XA=Abrasion\n",
       {{"nothing is excluded", {{"TbiMidlineShift", "/"}}, {kHeadInjury}, {13704}}}},
      {"the sample's scalp predots",
       "",
       {{"scalp predots of both dictionaries, then a 1998 code's dictionary message",
         {{"TbiMidlineShift", ""}},
         {{"AisCodes", "110602"}, {"AisCodes", "190202"}},
         {10004, 10104, 13603, 13703, kPredotDictionaryMessage}}}},
  };
  for (const SETUP& setup : setups) {
    SCOPED_TRACE(setup.name);
    // Each setup has to put the file into its own state, as the one before may have removed it or
    // left a built one behind. A null pointer has to be tested first, because the next branch
    // reads the first character.
    if (setup.exclusions == nullptr) {
      std::filesystem::remove(DataFile(kExclusionCodesFile));
    } else if (*setup.exclusions != 0) {
      WriteExclusionCodes(setup.exclusions);
    } else {
      // The preceding setup leaves its own file in place, and copy_file reports an error for an
      // existing target unless told to overwrite it.
      std::filesystem::copy_file(std::string(kSampleDataDirectory) + "/" + kExclusionCodesFile,
                                 DataFile(kExclusionCodesFile),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    // Comes after the file is in place and is matched by the Destroy below, so that each setup is
    // checked by a runner made for its own exclusion file.
    Build();
    ExpectMessages(scalarsValued, setup.cases);
    Destroy();
  }
}

// The lookup selects "AisHeadInjuries" itself, whatever section the built-in rules left current.
TEST_F(ProcessMeasureTest, HeadInjuryLookupSelectsItsSection) {
  RUNNER_PROBE* runner = Build();
  ASSERT_NE(runner->ExclusionStore(), nullptr);
  // Makes a section other than the wanted one current. If 110202 were looked up there and not
  // found, it would count as a head injury, and the case would give 13704 in place of 10004, 10104
  // and 13603.
  ASSERT_GE(runner->ExclusionStore()->SelectSection("Icd10Diag"), 0);
  ExpectMessages(kHeadInjuredBase, {{"a scalp predot only",
                                     {{"TbiMidlineShift", "/"}},
                                     {{"AisCodes", "110202"}},
                                     {10004, 10104, 13603}}});
  // Only the second build makes this lookup, so only there is the current section known after the
  // run.
  if constexpr (engine_variant::kRunsProcessMeasures) {
    EXPECT_STREQ(runner->ExclusionStore()->CurrentSectionName(), "AisHeadInjuries");
  }
}

TEST_F(ProcessMeasureTest, GcsMonitorsProphylaxisAngiographyAndSurgery) {
  Build();
  // The base has the monitor's date and time Not Applicable, so a placed monitor raises 10404 and
  // 10504 with no further field; the case with two monitors sets a time to single out the date
  // rule. Monitor rows are reported one by one, while two Not Applicable embolization sites give a
  // single 11803. Those sites count only when Angiography is 3. An unknown value leads to no
  // finding: a total of "?" is not compared with the motor score, and an unknown prophylaxis type
  // does not call for a date.
  const CASE cases[] = {
      {"nothing to report", {}, {kHeadInjury}, {}},
      {"highest total below motor", {{"TbiHighestTotalGcs", "5"}}, {kHeadInjury}, {10003}},
      {"highest total equal to motor", {{"TbiHighestTotalGcs", "6"}}, {kHeadInjury}, {}},
      {"highest total not valued",
       {{"TbiHighestTotalGcs", "?"}, {"TbiGcsMotor", "6"}},
       {kHeadInjury},
       {}},
      {"two monitors placed, date Not Applicable: each row",
       {{"TbiCerebralMonitorTime", "100000"}},
       {kHeadInjury, {"TbiCerebralMonitors", "2"}, {"TbiCerebralMonitors", "3"}},
       {10404, 10404}},
      {"a monitor placed, date and time Not Applicable",
       {},
       {kHeadInjury, {"TbiCerebralMonitors", "2"}},
       {10404, 10504}},
      {"no head injury, a Not Applicable monitor with a date",
       {{"TbiHighestTotalGcs", "/"},
        {"TbiGcsMotor", "/"},
        {"TbiPupillaryResponse", "/"},
        {"TbiMidlineShift", "/"},
        {"TbiCerebralMonitorDate", "20170101"}},
       {{"TbiCerebralMonitors", "/"}},
       {10409}},
      {"no monitor (5) with a date and a time",
       {{"TbiCerebralMonitorDate", "20170101"}, {"TbiCerebralMonitorTime", "100000"}},
       {kHeadInjury, {"TbiCerebralMonitors", "5"}},
       {10409, 10508}},
      {"a blank monitor row",
       {{"TbiCerebralMonitorDate", ""}},
       {kHeadInjury, {"TbiCerebralMonitors", ""}},
       {}},
      {"no prophylaxis (5), date Not Applicable",
       {{"VteProphylaxisType", "5"}, {"VteProphylaxisDate", "/"}},
       {kHeadInjury},
       {}},
      {"prophylaxis given, date Not Applicable",
       {{"VteProphylaxisType", "2"}, {"VteProphylaxisDate", "/"}},
       {kHeadInjury},
       {10705}},
      {"prophylaxis given, date and time Not Applicable",
       {{"VteProphylaxisType", "2"}, {"VteProphylaxisDate", "/"}, {"VteProphylaxisTime", "/"}},
       {kHeadInjury},
       {10705, 10805}},
      {"prophylaxis unknown, date Not Applicable",
       {{"VteProphylaxisType", "?"}, {"VteProphylaxisDate", "/"}},
       {kHeadInjury},
       {}},
      {"embolization, sites valued, Not Applicable, Not Applicable: once",
       {{"Angiography", "3"}},
       {kHeadInjury,
        {"EmbolizationSites", "1"},
        {"EmbolizationSites", "/"},
        {"EmbolizationSites", "/"}},
       {11803}},
      {"embolization, date Not Applicable, a blank site",
       {{"Angiography", "3"}, {"AngiographyDate", "/"}},
       {kHeadInjury, {"EmbolizationSites", ""}},
       {11904}},
      {"angiography without embolization: sites not walked",
       {{"Angiography", "2"}, {"AngiographyTime", "/"}},
       {kHeadInjury, {"EmbolizationSites", "/"}},
       {12004}},
      {"no angiography (1)",
       {{"Angiography", "1"}, {"AngiographyDate", "/"}, {"AngiographyTime", "/"}},
       {kHeadInjury, {"EmbolizationSites", "/"}},
       {}},
      {"hemorrhage control surgery, date and time Not Applicable",
       {{"HemorrhageControlSurgeryType", "2"},
        {"HemorrhageControlSurgeryDate", "/"},
        {"HemorrhageControlSurgeryTime", "/"}},
       {kHeadInjury},
       {12205, 12305}},
      {"no hemorrhage control surgery (1)",
       {{"HemorrhageControlSurgeryType", "1"}, {"HemorrhageControlSurgeryDate", "/"}},
       {kHeadInjury},
       {}},
  };
  ExpectMessages(kHeadInjuredBase, {std::begin(cases), std::end(cases)});
}

TEST_F(ProcessMeasureTest, TransfusionAmountsAndConversions) {
  Build();
  // Sets both blood amounts and their unit. Cases keep the 24-hour amount at or above the 4-hour
  // one, as a lower one would bring in the consistency message 11408.
  const auto blood = [](const char* amount4, const char* amount24, const char* unit) {
    return TEXT_PAIRS{{"TransfusionBlood4Hours", amount4},
                      {"TransfusionBlood24Hours", amount24},
                      {"TransfusionBloodMeasure", unit}};
  };
  const TEXT_PAIRS everyProduct = {{"TransfusionBloodMeasure", "1"},
                                   {"TransfusionPlasmaMeasure", "1"},
                                   {"TransfusionPlateletsMeasure", "1"},
                                   {"CryoprecipitateMeasure", "1"}};
  // Builds the field paths from the product name and a suffix, such as "TransfusionBlood" and
  // "4Hours". All four products get unit 1 and the same amounts. The expected numbers still run
  // through all 4-hour amounts before the 24-hour ones, so the order comes from the rules and not
  // from the order of setting.
  auto withAmounts = [&](const char* amount4, const char* amount24) {
    TEXT_PAIRS fields = everyProduct;
    for (const char* product :
         {"TransfusionBlood", "TransfusionPlasma", "TransfusionPlatelets", "Cryoprecipitate"}) {
      const std::string name = product;
      fields.push_back({name + "4Hours", amount4});
      fields.push_back({name + "24Hours", amount24});
    }
    return fields;
  };
  // The cases sit on both sides of each limit. In units, 80 and 120 pass, 81 and 121 are to be
  // verified, and 1000 is impossible; in CCs the same steps are 40,000, 60,000 and 1,000,000. An
  // amount of 40,001 CCs for both periods raises only 11004, being over the 4-hour limit but under
  // the 24-hour one. Without unit 1 or 2 no limit applies. Conversions are reported from 501 to
  // 1000, and 1001 gives nothing.
  const CASE cases[] = {
      // Impossible amounts get no warning as well.
      {"1000 units", blood("1000", "1000", "1"), {kHeadInjury}, {11001, 11401}},
      {"999 units", blood("999", "999", "1"), {kHeadInjury}, {11004, 11404}},
      {"80 and 120 units", blood("80", "120", "1"), {kHeadInjury}, {}},
      {"81 and 121 units", blood("81", "121", "1"), {kHeadInjury}, {11004, 11404}},
      {"40,000 and 60,000 CCs", blood("40000", "60000", "2"), {kHeadInjury}, {}},
      {"40,001 CCs", blood("40001", "40001", "2"), {kHeadInjury}, {11004}},
      {"999,999 CCs", blood("999999", "999999", "2"), {kHeadInjury}, {11004, 11404}},
      {"1,000,000 CCs", blood("1000000", "1000000", "2"), {kHeadInjury}, {11001, 11401}},
      {"no unit", blood("5000", "5000", ""), {kHeadInjury}, {}},
      {"unit Not Applicable", blood("5000", "5000", "/"), {kHeadInjury}, {}},
      {"unknown unit 3", blood("5000", "5000", "3"), {kHeadInjury}, {}},
      {"every product impossible",
       withAmounts("1000", "1000"),
       {kHeadInjury},
       {11001, 11101, 11201, 11301, 11401, 11501, 11601, 12701}},
      {"every product to verify",
       withAmounts("81", "121"),
       {kHeadInjury},
       {11004, 11104, 11204, 11304, 11404, 11504, 11604, 12704}},
      {"blood conversion 500", {{"TransfusionBloodConversion", "500"}}, {kHeadInjury}, {}},
      {"blood conversion 501", {{"TransfusionBloodConversion", "501"}}, {kHeadInjury}, {12902}},
      {"blood conversion 1000", {{"TransfusionBloodConversion", "1000"}}, {kHeadInjury}, {12902}},
      {"blood conversion 1001", {{"TransfusionBloodConversion", "1001"}}, {kHeadInjury}, {}},
      {"every conversion",
       {{"TransfusionBloodConversion", "600"},
        {"TransfusionPlasmaConversion", "600"},
        {"TransfusionPlateletsConversion", "600"},
        {"CryoprecipitateConversion", "600"}},
       {kHeadInjury},
       {12902, 13102, 13302, 13502}},
  };
  ExpectMessages(kHeadInjuredBase, {std::begin(cases), std::end(cases)});
}

TEST_F(ProcessMeasureTest, TransfusionConsistencyAndAngiographyTiming) {
  Build();
  // The fields judged by the 4-hour blood amount. Above 0 they are reported when Not Applicable,
  // at 0 when they are not Not Applicable, and with a blank or unknown amount not at all.
  const char* const kTransfusionDependents[] = {"LowestSbp",
                                                "TransfusionPlasma4Hours",
                                                "TransfusionPlatelets4Hours",
                                                "Cryoprecipitate4Hours",
                                                "TransfusionBlood24Hours",
                                                "TransfusionPlasma24Hours",
                                                "TransfusionPlatelets24Hours",
                                                "Cryoprecipitate24Hours",
                                                "Angiography",
                                                "HemorrhageControlSurgeryType"};
  // Gives all dependents one value. With "/" and blood 2 the list also ends in 11408: the 24-hour
  // blood amount is itself a dependent, and being Not Applicable it counts as 0, which is below 2.
  auto dependents = [&](const char* value, const char* blood4) {
    TEXT_PAIRS fields = {{"TransfusionBlood4Hours", blood4}};
    for (const char* path : kTransfusionDependents) fields.push_back({path, value});
    return fields;
  };
  TEXT_PAIRS zeroWithAngiographyBlank = dependents("/", "0");
  // Overrides the "/" already in the list, because FillRecord sets the pairs in order. Angiography
  // is then the one dependent that is not Not Applicable, and 11704 the one message.
  zeroWithAngiographyBlank.push_back({"Angiography", ""});
  const auto timing = [](const char* arrivalDate, const char* arrivalTime, const char* date,
                         const char* time) {
    return TEXT_PAIRS{{"HospitalArrivalDate", arrivalDate},
                      {"HospitalArrivalTime", arrivalTime},
                      {"AngiographyDate", date},
                      {"AngiographyTime", time}};
  };
  // Timing is reported only beyond 24 hours: from 10:00 to 11:00 the next day is 25 hours and
  // raises both numbers, while exactly 24 raises none. Lacking either time, days are compared, and
  // more than one is needed. With only the angiography time, 23:00 on the next day stays quiet,
  // though an arrival read as midnight would make it 47 hours. The year's end case runs from 23:00
  // on December 31 to 00:00 on January 2, again 25 hours.
  const CASE cases[] = {
      {"24-hour amount below the 4-hour one",
       {{"TransfusionBlood4Hours", "2"}, {"TransfusionBlood24Hours", "1"}},
       {kHeadInjury},
       {11408}},
      {"24-hour amount blank (0), 4-hour 2",
       {{"TransfusionBlood4Hours", "2"}},
       {kHeadInjury},
       {11408}},
      {"every product's 24-hour amount below",
       {{"TransfusionBlood4Hours", "2"},
        {"TransfusionBlood24Hours", "1"},
        {"TransfusionPlasma4Hours", "2"},
        {"TransfusionPlasma24Hours", "1"},
        {"TransfusionPlatelets4Hours", "2"},
        {"TransfusionPlatelets24Hours", "1"},
        {"Cryoprecipitate4Hours", "2"},
        {"Cryoprecipitate24Hours", "1"}},
       {kHeadInjury},
       {11408, 11508, 11607, 12707}},
      {"blood given, lowest SBP Not Applicable",
       {{"TransfusionBlood4Hours", "2"}, {"TransfusionBlood24Hours", "2"}, {"LowestSbp", "/"}},
       {kHeadInjury},
       {10905}},
      {"blood given, every dependent Not Applicable",
       dependents("/", "2"),
       {kHeadInjury},
       {10905, 11105, 11205, 11305, 11405, 11506, 11605, 12705, 11703, 12103, 11408}},
      {"no blood (0), every dependent blank",
       dependents("", "0"),
       {kHeadInjury},
       {10906, 11106, 11206, 11306, 11406, 11507, 11606, 12706, 11704, 12104}},
      {"no blood (0), only angiography not Not Applicable",
       zeroWithAngiographyBlank,
       {kHeadInjury},
       {11704}},
      {"blood blank: neither group", dependents("/", ""), {kHeadInjury}, {}},
      {"blood unknown: neither group", dependents("", "?"), {kHeadInjury}, {}},
      {"angiography 25 hours after arrival",
       timing("20170101", "100000", "20170102", "110000"),
       {kHeadInjury},
       {11908, 12008}},
      {"angiography 23 hours after arrival",
       timing("20170101", "100000", "20170102", "090000"),
       {kHeadInjury},
       {}},
      {"angiography exactly 24 hours after arrival",
       timing("20170101", "100000", "20170102", "100000"),
       {kHeadInjury},
       {}},
      {"two days apart without times",
       timing("20170101", "", "20170103", ""),
       {kHeadInjury},
       {11908, 12008}},
      {"one day apart without times", timing("20170101", "", "20170102", ""), {kHeadInjury}, {}},
      {"one day apart, only the angiography time",
       timing("20170101", "", "20170102", "230000"),
       {kHeadInjury},
       {}},
      {"across a year's end",
       timing("20161231", "230000", "20170102", "000000"),
       {kHeadInjury},
       {11908, 12008}},
      {"arrival date not valued", timing("/", "100000", "20170105", "100000"), {kHeadInjury}, {}},
      {"angiography date not valued",
       timing("20170101", "100000", "?", "100000"),
       {kHeadInjury},
       {}},
  };
  ExpectMessages(kHeadInjuredBase, {std::begin(cases), std::end(cases)});
}

// The groups in their order within one record, and the process measures before the predot
// dictionary check that ends a record's checks.
TEST_F(ProcessMeasureTest, GroupsRunInTheirOrderBeforeThePredotDictionaryCheck) {
  Build();
  // The values are picked so that each group gives its finding without side effects. Equal amounts
  // of 1000 avoid 11408, and the dates two days apart need no times. The monitor row relies on the
  // base's Not Applicable date and time, and its messages come after the angiography timing.
  // 140402 keeps the record a head injury, while 190202 brings the dictionary message that has to
  // be last.
  ExpectMessages(kHeadInjuredBase, {{"a finding of every group",
                                     {{"TbiHighestTotalGcs", "5"},
                                      {"VteProphylaxisType", "2"},
                                      {"VteProphylaxisDate", "/"},
                                      {"Angiography", "3"},
                                      {"HospitalArrivalDate", "20170101"},
                                      {"AngiographyDate", "20170103"},
                                      {"HemorrhageControlSurgeryType", "2"},
                                      {"HemorrhageControlSurgeryTime", "/"},
                                      {"TransfusionBlood4Hours", "1000"},
                                      {"TransfusionBlood24Hours", "1000"},
                                      {"TransfusionBloodMeasure", "1"}},
                                     {kHeadInjury,
                                      {"AisCodes", "190202"},
                                      {"EmbolizationSites", "/"},
                                      {"TbiCerebralMonitors", "2"}},
                                     {10003, 10705, 11803, 12305, 11001, 11401, 11908, 12008, 10404,
                                      10504, kPredotDictionaryMessage}}});
}

// The amount rules file their own types, tags and texts, found in no registry: the registry here
// holds none of their numbers.
TEST_F(ProcessMeasureTest, AmountMessagesCarryTheirOwnTypesAndTexts) {
  if constexpr (!engine_variant::kRunsProcessMeasures) {
    GTEST_SKIP() << "the first build has no process-measure rules";
  } else {
    // Replaces the registry before Build, so that the runner is made with the reduced one already
    // in the data directory.
    WriteCrossReference(DataFile("MESSAGES.IDX"), {{"7004", "2|AisCodes[].AisPredot|Old"}}, false);
    RUNNER_PROBE* runner = Build();
    FillRecord(kHeadInjuredBase, {"",
                                  {{"TransfusionBlood4Hours", "1000"},
                                   {"TransfusionBlood24Hours", "1000"},
                                   {"TransfusionBloodMeasure", "1"},
                                   {"TransfusionPlasma4Hours", "81"},
                                   {"TransfusionPlasma24Hours", "121"},
                                   {"TransfusionPlasmaMeasure", "1"},
                                   {"CryoprecipitateConversion", "501"}},
                                  {kHeadInjury},
                                  {}});
    // Called directly instead of through RunChecks, so the new store holds the messages of these
    // rules alone and can be compared whole, without filtering by number.
    runner->RunProcessMeasureChecks();
    // Impossible amounts are filed as type 1 and amounts to verify as type 3. The 24-hour blood
    // message comes before the 4-hour plasma one, so the impossible amounts of all products are
    // reported ahead of those to verify, and the conversion comes last.
    EXPECT_EQ(
        StoredMessages(store_),
        (TEXTS{
            "1|11001|TransfusionBlood4Hours|Invalid value",
            "1|11401|TransfusionBlood24Hours|Invalid value",
            "3|11104|TransfusionPlasma4Hours|Warning:  Value exceeds 80 for Units or 40,000 for "
            "CCs, please verify this is correct.",
            "3|11504|TransfusionPlasma24Hours|Warning:  Value exceeds 120 for Units or 60,000 for "
            "CCs, please verify this is correct.",
            "3|13502|CryoprecipitateConversion|Warning:  Value exceeds 500, please verify this is "
            "correct.",
        }));
  }
}

}  // namespace
