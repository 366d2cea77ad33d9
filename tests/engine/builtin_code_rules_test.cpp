// The built-in rules on ICD-10 codes in both editions: injury diagnoses and the exclusion lists,
// external-cause and place-of-injury codes, the code formats, and repeated procedures within a
// record and across records.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datamodel/schema_repeating_field.h"
#include "engine/field_status_store.h"
#include "tests/engine/builtin_rules_fixture.h"

namespace {

using P = BUILTIN_RULES_PROBE;
using CODES = std::vector<std::string>;

// The plain name is the repeating list and the name with [] is the element inside its rows;
// AddRows needs both, the list to grow and the element to fill.
constexpr const char* kDiagnoses = "DiagnosesIcd10";
constexpr const char* kDiagnosis = "DiagnosesIcd10[].DiagnosisIcd10";
constexpr const char* kProcedures = "HospitalProcedures";
constexpr const char* kProcedure = "HospitalProcedures[].HospitalProcedureIcd10";
constexpr const char* kStartDate = "HospitalProcedures[].HospitalProcedureStartDate";
constexpr const char* kStartTime = "HospitalProcedures[].HospitalProcedureStartTime";

// Adds one helper to the shared fixture and no state of its own, so what carries over between the
// cases of a test is what the runner keeps.
class BuiltInCodeRulesTest : public BUILTIN_RULES_TEST {
 protected:
  // Starts a fresh record with one diagnosis row per code and runs both rules in one go, because
  // their messages are expected as one ordered list: R51 and a blank row in the Canadian edition
  // give 8706, then 8702. An empty list leaves the record without diagnosis rows.
  NUMBERS Diagnoses(const char* edition, const CODES& codes) {
    NewRecord(edition);
    AddRows(kDiagnoses, kDiagnosis, codes);
    return Run({&P::CheckInjuryDiagnoses, &P::CheckDiagnosisPresent});
  }
};

// "" is the empty edition of records validated from memory, which goes with the United States.
TEST_F(BuiltInCodeRulesTest, InjuryDiagnosesOfBothEditions) {
  struct CASE {
    const char* edition;
    CODES diagnoses;
    // The numbers in the order they are reported; whole lists are compared, so an extra, missing
    // or swapped message fails the case.
    NUMBERS numbers;
  };
  // An injury code in one row silences the messages about the others: S06.0X1A with a blank and an
  // unknown row gives nothing, while R51, a blank and an unknown row give 8703, 8702, 8704. Where
  // no row has a value, the blank or unknown message comes first and the closing number is 8703 in
  // both editions, not 8706.
  const CASE cases[] = {
      // The six shapes of the United States edition, each at its limits.
      {"US", {"S06.0X1A", "R51"}, {}},
      {"US", {"S72.001B"}, {}},
      {"US", {"S72.001C"}, {}},
      {"US", {"S06.0X1D"}, {8703}},
      {"US", {"S72.001"}, {8703}},
      {"US", {"S72.001AA"}, {8703}},
      {"US", {"SA2.001A"}, {8703}},
      {"US", {"s72.001A"}, {8703}},
      {"US", {"T07"}, {}},
      {"US", {"T07.XXXD"}, {}},
      {"US", {"T14.90"}, {}},
      {"US", {"T20.0"}, {8703}},
      {"US", {"T20.011A"}, {}},
      {"US", {"T28.011A"}, {}},
      {"US", {"T29.011A"}, {8703}},
      {"US", {"T20.011D"}, {8703}},
      {"US", {"T30"}, {}},
      {"US", {"T32.0"}, {}},
      {"US", {"T33.0"}, {8703}},
      {"US", {"t31.0"}, {8703}},
      {"US", {"T79.A11A"}, {}},
      {"US", {"T79.A91A"}, {}},
      {"US", {"T79.A01A"}, {8703}},
      {"US", {"T79.A11D"}, {8703}},
      {"", {"S06.0X1A"}, {}},
      {"", {"S06.0X1D"}, {8703}},
      // The Canadian edition's pattern.
      {"CA", {"S060"}, {}},
      {"CA", {"S06.0"}, {}},
      {"CA", {"T35"}, {}},
      {"CA", {"T36"}, {8706}},
      {"CA", {"S06.0001"}, {8706}},
      {"CA", {"S06.0X1A"}, {8706}},
      {"ca", {"R51", "T050"}, {}},
      {"ca", {"R51"}, {8706}},
      // Rows without a value.
      {"US", {}, {8702, 8703}},
      {"CA", {}, {8702, 8703}},
      {"US", {"", ""}, {8702, 8702, 8703}},
      {"US", {"?"}, {8704, 8703}},
      {"CA", {"?", "/"}, {8704, 8703}},
      {"US", {"R51", "", "?"}, {8703, 8702, 8704}},
      {"CA", {"R51", ""}, {8706, 8702}},
      {"US", {"S06.0X1A", "", "?"}, {}},
  };
  for (const CASE& c : cases) {
    // The quotes keep a blank row visible in the failure text, so that one blank row can be told
    // from none.
    std::string codes;
    for (const std::string& code : c.diagnoses) codes += "'" + code + "' ";
    EXPECT_EQ(Diagnoses(c.edition, c.diagnoses), c.numbers) << c.edition << ": " << codes;
  }
}

// Keys are upper-case codes: a code is looked up in upper case, and only in its edition's
// section.
TEST_F(BuiltInCodeRulesTest, ExclusionListsOfBothEditions) {
  struct CASE {
    const char* edition;
    CODES diagnoses;
    NUMBERS numbers;
  };
  // An excluded code fits the injury pattern but does not count as an injury. S00.01XA alone gives
  // 8703 and S72.001A beside it clears the message; S000 with T350 still gives 8706, and S060
  // clears that.
  const CASE cases[] = {
      {"US", {"S00.01XA"}, {8703}},         {"US", {"S00.01xA"}, {8703}},
      {"US", {"S00.01XA", "S72.001A"}, {}}, {"CA", {"S000"}, {8706}},
      {"CA", {"S000", "T350"}, {8706}},     {"CA", {"S000", "S001", "S060"}, {}},
  };
  for (const CASE& c : cases) {
    // The failure text reads the first code, so a case in this table needs at least one diagnosis.
    EXPECT_EQ(Diagnoses(c.edition, c.diagnoses), c.numbers) << c.edition << " " << c.diagnoses[0];
  }
  // This relies on the order of the table above: its last case is Canadian. A United States case
  // added at the end would change the expected section.
  EXPECT_STREQ(Runner()->ExclusionStore()->CurrentSectionName(), "Icd10DiagCA")
      << "the section of the last lookup stays selected";

  // This pointer belongs to the runner before RebuildRunner; the checks after the rebuild ask
  // Runner() again instead of using it.
  P* runner = Runner();
  // The last argument chooses the folding to upper case: with 1 the code is found as S00.01XA,
  // with 0 it is looked up as written and missed.
  EXPECT_EQ(runner->IsExcludedCode("s00.01xa", "Icd10Diag", 1), 1);
  EXPECT_EQ(runner->IsExcludedCode("s00.01xa", "Icd10Diag", 0), 0);
  EXPECT_EQ(runner->IsExcludedCode("S000", "Icd10Diag", 1), 0) << "another section's code";
  EXPECT_EQ(runner->IsExcludedCode("S00.01XA", "Missing", 0), 0);
  EXPECT_STREQ(runner->ExclusionStore()->CurrentSectionName(), "Icd10Diag")
      << "a section that is not there leaves the previous one";
  EXPECT_EQ(runner->IsExcludedCode("S000", "Icd10DiagCA", 0), 1);
  // A code of 300 characters must simply come back as not excluded.
  EXPECT_EQ(runner->IsExcludedCode(std::string(300, 's').c_str(), "Icd10Diag", 1), 0);
  EXPECT_EQ(runner->IsExcludedCode("190202", "AisHeadInjuries", 1), 1);

  // Without the file nothing is excluded.
  std::filesystem::remove(DataFile(kExclusionCodesFile));
  // The rebuild has to follow the removal, so that the new runner starts without the file. A null
  // store is then a valid state: lookups return 0, and S00.01XA and S000 count as injuries, which
  // leaves both records without a message.
  RebuildRunner();
  ASSERT_EQ(Runner()->ExclusionStore(), nullptr);
  EXPECT_EQ(Diagnoses("US", {"S00.01XA"}), NUMBERS{});
  EXPECT_EQ(Diagnoses("CA", {"S000"}), NUMBERS{});
  EXPECT_EQ(Runner()->IsExcludedCode("S000", "Icd10DiagCA", 1), 0);
}

// Rows whose value was refused while the record was read are not reported as missing; the
// "biu3" flag, which nothing sets in a run, would count as blank.
TEST_F(BuiltInCodeRulesTest, FailedAndBiu3DiagnosisRows) {
  NewRecord("US");
  AddRows(kDiagnoses, kDiagnosis, {"", "?", "R51", ""});
  auto* list = static_cast<SCHEMA_REPEATING_FIELD*>(Record()->GetField(kDiagnoses));
  // One element object serves all rows: Goto moves the list, and a mark set afterwards belongs to
  // the row the list then stands on.
  SCHEMA_FIELD* element = Record()->GetField(kDiagnosis);
  list->Goto(0);
  MarkFailed(kDiagnosis);
  list->Goto(1);
  MarkFailed(kDiagnosis);
  list->Goto(2);
  SetFieldFlag(element, kFlagBiu3, kFlagSet);
  // Rows 0 and 1 are blank and unknown but failed, so they stay silent. R51 is no injury, which
  // gives 8703; its row 2 then counts as blank through the flag and gives the first 8702, and the
  // blank row 3 gives the second.
  EXPECT_EQ(Run({&P::CheckInjuryDiagnoses, &P::CheckDiagnosisPresent}),
            (NUMBERS{8703, 8702, 8702}));
  EXPECT_FALSE(Runner()->InjuryCodeFound());
}

// The primary and additional codes are compared without regard to case, and codes without a value
// are not compared, so two unknown ones are no repeat. With everything blank the place comes
// first, then the primary and the additional code: 9002, 8902, 9103.
TEST_F(BuiltInCodeRulesTest, ExternalCauseAndPlaceOfInjuryCodes) {
  struct CASE {
    const char* edition;
    const char* primary;
    const char* additional;
    const char* place;
    NUMBERS numbers;
  };
  // The place-of-occurrence test takes Y92 alone or followed by a dot, in either case: Y92.0, y92.
  // and y92 give 8904, while Y921 and Y9 do not. The empty edition stays silent here, although the
  // diagnosis rules treat it as the United States.
  const CASE cases[] = {
      {"US", "V89.2XXA", "W10", "Y92.0", {}},
      {"US", "v89.2xxa", "V89.2XXA", "Y92.0", {9102}},
      {"CA", "v89.2xxa", "V89.2XXA", "U981", {9102}},
      {"", "W10", "w10", "Y92.0", {9102}},
      {"US", "?", "?", "Y92.0", {}},
      // A place-of-occurrence code as the primary code, in a file of the US edition only.
      {"US", "Y92.0", "W10", "Y92.0", {8904}},
      {"US", "y92.", "W10", "Y92.0", {8904}},
      {"US", "y92", "W10", "Y92.0", {8904}},
      {"US", "Y92", "Y92", "Y92.0", {9102, 8904}},
      {"US", "Y921", "W10", "Y92.0", {}},
      {"US", "Y9", "W10", "Y92.0", {}},
      {"", "Y92.0", "W10", "Y92.0", {}},
      {"CA", "Y92.0", "W10", "U981", {}},
      // Blank codes; an absent element leaves them blank.
      {"US", nullptr, "W10", "Y92.0", {8902}},
      {"US", "W10", nullptr, "Y92.0", {9103}},
      {"CA", "W10", "W11", nullptr, {9002}},
      {"US", nullptr, nullptr, nullptr, {9002, 8902, 9103}},
      {"US", "", "", "", {9002, 8902, 9103}},
      {"US", "/", "?", "/", {}},
  };
  for (const CASE& c : cases) {
    NewRecord(c.edition);
    // A null leaves the element out of the record and "" gives it a blank value; the rule must
    // report both alike.
    if (c.primary != nullptr) Set({{"PrimaryECodeIcd10", c.primary}});
    if (c.additional != nullptr) Set({{"AdditionalECodeIcd10", c.additional}});
    if (c.place != nullptr) Set({{"PlaceOfInjuryCode", c.place}});
    EXPECT_EQ(Run({&P::CheckInjuryCauseCodes}), c.numbers)
        << c.edition << ": " << (c.primary ? c.primary : "-") << ", "
        << (c.additional ? c.additional : "-") << ", " << (c.place ? c.place : "-");
  }
  // Without the marks this empty record would give 9002, 8902 and 9103, as in the table.
  NewRecord("US");
  for (const char* path : {"PrimaryECodeIcd10", "AdditionalECodeIcd10", "PlaceOfInjuryCode"}) {
    MarkFailed(path);
  }
  EXPECT_EQ(Run({&P::CheckInjuryCauseCodes}), NUMBERS{}) << "failed blanks";
}

// The code formats of the edition, each test at its limit; a field without a value passes.
TEST_F(BuiltInCodeRulesTest, CodeFormatsOfBothEditions) {
  struct CASE {
    const char* edition;
    // Pairs of path and value for the single fields; the two lists after it become rows.
    TEXT_PAIRS codes;
    CODES diagnoses;
    CODES procedures;
    NUMBERS numbers;
  };
  // Messages follow the order primary, additional, place, diagnoses, procedures, as the cases with
  // everything wrong show. Some fields take two independent tests: Y93.0X fails the pattern and is
  // an activity code in the primary field, giving 8901 and 8905, while y93.01 gives 8901 alone. In
  // the Canadian edition U98 gives 9004 and 9005, but u981 fails just the second.
  const CASE cases[] = {
      {"US",
       {{"PrimaryECodeIcd10", "V89.2XXA"},
        {"AdditionalECodeIcd10", "W10"},
        {"PlaceOfInjuryCode", "Y92.009"}},
       {"S06.0X1A", "Z77.1", "S72", "R51"},
       {"0BH17EZ", "0BH17EX", "H0000AZ"},
       {}},
      {"US", {}, {"", "?", "/"}, {"", "?", "/"}, {}},
      {"US", {{"PrimaryECodeIcd10", "?"}, {"PlaceOfInjuryCode", "/"}}, {}, {}, {}},
      // External causes: the pattern, the placeholder, and the encounter of eight characters.
      {"US", {{"PrimaryECodeIcd10", "V89.2XXD"}}, {}, {}, {8901}},
      {"US", {{"PrimaryECodeIcd10", "V89.2XX"}}, {}, {}, {8901}},
      {"US", {{"PrimaryECodeIcd10", "V00.01x"}}, {}, {}, {8901}},
      {"US", {{"PrimaryECodeIcd10", "V00.01xA"}}, {}, {}, {}},
      {"US", {{"PrimaryECodeIcd10", "V00.1234A"}}, {}, {}, {8901}},
      {"US", {{"PrimaryECodeIcd10", "U00.1"}}, {}, {}, {8901}},
      {"US", {{"PrimaryECodeIcd10", "y92"}}, {}, {}, {8901}},
      {"US", {{"PrimaryECodeIcd10", "Y92.0"}}, {}, {}, {}},
      {"US", {{"PrimaryECodeIcd10", "Y93.01"}}, {}, {}, {8905}},
      {"US", {{"PrimaryECodeIcd10", "Y93.0X"}}, {}, {}, {8901, 8905}},
      {"US", {{"PrimaryECodeIcd10", "y93.01"}}, {}, {}, {8901}},
      {"US", {{"AdditionalECodeIcd10", "V89.2XXD"}}, {}, {}, {9101}},
      {"US", {{"AdditionalECodeIcd10", "Y93.01"}}, {}, {}, {}},
      {"", {{"AdditionalECodeIcd10", "W10X"}}, {}, {}, {9101}},
      // Place of injury.
      {"US", {{"PlaceOfInjuryCode", "Y92"}}, {}, {}, {9003}},
      {"US", {{"PlaceOfInjuryCode", "Y92.X"}}, {}, {}, {9003}},
      {"US", {{"PlaceOfInjuryCode", "Y92.0091"}}, {}, {}, {9003}},
      {"US", {{"PlaceOfInjuryCode", "y92.0"}}, {}, {}, {9003}},
      // Diagnoses reject the placeholder, procedures accept it; one message per row.
      {"US", {}, {"S06.0X", "R51", "s06.0x1a", "U07.1"}, {}, {8701, 8701, 8701}},
      {"US", {}, {}, {"0bh17ez", "0BH17E", "0BH17EZ", "0BI17EZ"}, {8801, 8801, 8801}},
      {"US",
       {{"PrimaryECodeIcd10", "V89.2XXD"},
        {"AdditionalECodeIcd10", "W10X"},
        {"PlaceOfInjuryCode", "Y92"}},
       {"S06.0X"},
       {"0bh17ez"},
       {8901, 9101, 9003, 8701, 8801}},
      // The Canadian edition.
      {"CA",
       {{"PrimaryECodeIcd10", "W1801"},
        {"AdditionalECodeIcd10", "V89"},
        {"PlaceOfInjuryCode", "U981"}},
       {"S0600", "R51", "Z99999"},
       {"1VA87LA", "8ABCD", "1234567890"},
       {}},
      {"CA", {}, {"", "?"}, {"/"}, {}},
      {"CA", {{"PrimaryECodeIcd10", "W18.01"}}, {}, {}, {8906}},
      {"CA", {{"PrimaryECodeIcd10", "V89.2XXA"}}, {}, {}, {8906}},
      {"CA", {{"PrimaryECodeIcd10", "W18011"}}, {}, {}, {8906}},
      {"CA", {{"AdditionalECodeIcd10", "w1801"}}, {}, {}, {9104}},
      {"CA", {{"PlaceOfInjuryCode", "U98"}}, {}, {}, {9004, 9005}},
      {"CA", {{"PlaceOfInjuryCode", "U9811"}}, {}, {}, {9004, 9005}},
      {"CA", {{"PlaceOfInjuryCode", "u981"}}, {}, {}, {9005}},
      {"CA", {{"PlaceOfInjuryCode", "Y92.0"}}, {}, {}, {9004, 9005}},
      {"ca", {}, {"S060000", "S06X", "S0", "S06"}, {}, {8705, 8705, 8705}},
      {"CA", {}, {"S06.0X"}, {}, {8705}},
      {"CA", {}, {}, {"9VA87", "1VA8", "1VA87la", "1VA87.LA"}, {8805, 8805, 8805, 8805}},
      {"CA",
       {{"PrimaryECodeIcd10", "W18.01"},
        {"AdditionalECodeIcd10", "W18.01"},
        {"PlaceOfInjuryCode", "U98"}},
       {"S06.0X1A"},
       {"0BH17EZ"},
       {8906, 9104, 9004, 9005, 8705, 8805}},
  };
  for (const CASE& c : cases) {
    NewRecord(c.edition);
    Set(c.codes);
    AddRows(kDiagnoses, kDiagnosis, c.diagnoses);
    AddRows(kProcedures, kProcedure, c.procedures);
    // The runner's own choice of edition.
    Runner()->LoadRecordCountries();
    // The context must already hold the countries of this record, or the choice would follow the
    // record before. The empty edition takes the United States rule, hence 9101 and not 9104 for
    // W10X.
    const BUILTIN_RULE rule = Runner()->CountryContext().IsCanadianEdition()
                                  ? &P::CheckCanadianCodeFormats
                                  : &P::CheckUsCodeFormats;
    std::string codes;
    // A case may fill any mix of fields and rows, so the failure text names the kind of each code.
    for (const auto& [path, value] : c.codes) codes += path + "=" + value + " ";
    for (const std::string& code : c.diagnoses) codes += "diagnosis=" + code + " ";
    for (const std::string& code : c.procedures) codes += "procedure=" + code + " ";
    EXPECT_EQ(Run({rule}), c.numbers) << c.edition << ": " << codes;
  }
}

TEST_F(BuiltInCodeRulesTest, RepeatedProceduresWithinARecord) {
  struct ROW {
    const char* code;
    const char* date;
    const char* time;
  };
  struct CASE {
    const char* name;
    std::vector<ROW> rows;
    NUMBERS numbers;
  };
  // The row the others are measured against: code, date and time together identify a procedure,
  // and a change in one of them makes it another procedure.
  const ROW first = {"0BH17EZ", "20170102", "101500"};
  // The first occurrence is silent and later ones are reported, so four rows with this one at the
  // first, third and fourth place give 8802 twice. A row lacking a date or time takes no part in
  // the comparison. Not Applicable codes give 8804 for each row and never count as repeats; both
  // messages come in row order.
  const CASE cases[] = {
      {"no procedures", {}, {}},
      {"one", {first}, {}},
      {"the same twice", {first, first}, {8802}},
      {"three times, after another one",
       {first, {"0QS604Z", "20170102", "101500"}, first, first},
       {8802, 8802}},
      {"another time", {first, {"0BH17EZ", "20170102", "101501"}}, {}},
      {"another date", {first, {"0BH17EZ", "20170103", "101500"}}, {}},
      {"codes compared as written", {first, {"0bh17ez", "20170102", "101500"}}, {}},
      {"a blank time", {{"0BH17EZ", "20170102", ""}, {"0BH17EZ", "20170102", ""}}, {}},
      {"an unknown date", {first, {"0BH17EZ", "?", "101500"}, {"0BH17EZ", "?", "101500"}}, {}},
      {"Not Applicable codes",
       {{"/", "20170102", "101500"}, {"/", "20170102", "101500"}},
       {8804, 8804}},
      {"a repeat after a Not Applicable code",
       {first, {"/", "20170102", "101500"}, first},
       {8804, 8802}},
  };
  for (const CASE& c : cases) {
    NewRecord("US");
    for (const ROW& row : c.rows) {
      AddRow(kProcedures, {{kProcedure, row.code}, {kStartDate, row.date}, {kStartTime, row.time}});
    }
    EXPECT_EQ(Run({&P::CheckProcedures}), c.numbers) << c.name;
  }
  // Not Applicable is reported also when the value was refused while read.
  NewRecord("CA");
  AddRow(kProcedures, {{kProcedure, "/"}});
  // The mark goes on the row just added. It silences blank codes in other rules, but must not
  // silence 8804.
  MarkFailed(kProcedure);
  EXPECT_EQ(Run({&P::CheckProcedures}), NUMBERS{8804});
}

// Every record with procedures starts with an empty scratch index; a record without them leaves
// it alone, and no other rule reads it.
TEST_F(BuiltInCodeRulesTest, RepeatedProceduresAcrossRecords) {
  const TEXT_PAIRS procedure = {
      {kProcedure, "0BH17EZ"}, {kStartDate, "20170102"}, {kStartTime, "101500"}};
  // Each call makes a new record on the same runner, so the scratch index lives on from one call
  // to the next.
  const auto record = [&](int rows) {
    NewRecord("US");
    for (int i = 0; i < rows; ++i) AddRow(kProcedures, procedure);
    return Run({&P::CheckProcedures});
  };
  EXPECT_EQ(record(1), NUMBERS{});
  EXPECT_EQ(record(1), NUMBERS{}) << "seen in the record before only";
  EXPECT_EQ(record(0), NUMBERS{});
  // The key left by the second call is still there after a record without procedures, which shows
  // that this record did not clear the index.
  EXPECT_EQ(Runner()->ScratchIndex()->Exists("ICD10:0BH17EZ:20170102:101500"), 1);
  // The index still holds this key from before. Without the clearing at the start of the record,
  // both rows would be repeats and give 8802 twice.
  EXPECT_EQ(record(2), NUMBERS{8802});
  EXPECT_EQ(record(1), NUMBERS{});
}

// A key longer than the scratch index holds is a first occurrence every time, never the end of
// the process; up to that bound repeats are found.
TEST_F(BuiltInCodeRulesTest, ProcedureKeysBeyondTheScratchIndex) {
  // A record of its own, with a code field wide enough for the longest code tested, 300
  // characters.
  ENGINE_TEST_RECORD wide(
      "table Rec\n"
      "  string Code max=300\n"
      "  date Day\n"
      "  time Clock\n");
  ASSERT_EQ(wide.Field("Day")->SetText("20170102"), 0);
  ASSERT_EQ(wide.Field("Clock")->SetText("101500"), 0);
  // "ICD10:" and ":yyyymmdd:hhmmss" take 22 of the 94 characters of key and value, "1" one more.
  const size_t longestFitting = QRV_SXREF::kMaxTexts - 22 - 1;
  struct CASE {
    size_t length;
    // The expected answer of the second call: 0 where the key was stored and the repeat is found,
    // 1 where it did not fit.
    int16_t second;
  };
  for (const CASE& c : {CASE{longestFitting, 0}, CASE{longestFitting + 1, 1}, CASE{300, 1}}) {
    ASSERT_EQ(wide.Field("Code")->SetText(std::string(c.length, 'C').c_str()), 0);
    P* runner = Runner();
    // Each length starts with an empty index, so the first call must answer 1 whatever the case
    // before stored.
    runner->ScratchIndex()->Clear();
    EXPECT_EQ(runner->IsFirstProcedureOccurrence("ICD10", wide.Field("Code"), wide.Field("Day"),
                                                 wide.Field("Clock")),
              1)
        << c.length;
    // The same call again, with nothing changed in between: the first call must have stored the
    // key for this one to answer 0.
    EXPECT_EQ(runner->IsFirstProcedureOccurrence("ICD10", wide.Field("Code"), wide.Field("Day"),
                                                 wide.Field("Clock")),
              c.second)
        << c.length;
  }
}

}  // namespace
