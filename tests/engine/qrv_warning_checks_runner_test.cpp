// The warning checks runner: what it builds and releases, ExclusionCodes.Dat, the code patterns,
// the order of a record's checks with the width checks and the predot dictionary check, and the
// table and list walks that the rule families use.
#include "engine/qrv_warning_checks_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/decimal_number.h"
#include "tests/engine/engine_data_files.h"
#include "tests/engine/engine_test_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/expect_fatal.h"

namespace {

using TEXTS = std::vector<std::string>;

// The runner with the helpers of its rule families in reach.
class RUNNER_PROBE : public QRV_WARNING_CHECKS_RUNNER {
 public:
  using QRV_WARNING_CHECKS_RUNNER::QRV_WARNING_CHECKS_RUNNER;
  using QRV_WARNING_CHECKS_RUNNER::ExclusionStore;
  using QRV_WARNING_CHECKS_RUNNER::ForEachListItem;
  using QRV_WARNING_CHECKS_RUNNER::Pattern;
  using QRV_WARNING_CHECKS_RUNNER::ReportRuleRow;
  using QRV_WARNING_CHECKS_RUNNER::RuleField;
  using QRV_WARNING_CHECKS_RUNNER::RuleTable;
  using QRV_WARNING_CHECKS_RUNNER::ScratchIndex;

  // "field|list|number|type|spare" of every row a walk of the table hands to its check.
  TEXTS WalkedRows(RULE_TABLE which) {
    TEXTS rows;
    // The walk fills the column buffers before it calls the check, so the lambda takes its texts
    // from those members and ignores the server passed in. The separators are always written, so a
    // row with an empty list column reads "IncidentDate||1204|1|x".
    WalkRuleTable(which, [&](QRV_PARAMETER_SERVER*) {
      rows.push_back(std::string(fieldName_) + "|" + listName_ + "|" + messageNumber_ + "|" +
                     messageType_ + "|" + spareColumn_);
    });
    return rows;
  }
  // Fills the two column buffers that ReportRuleRow reads, so that a test can report a row without
  // walking a table. Texts longer than a buffer are cut by snprintf, which also ends them with a
  // zero.
  void SetNumberColumns(const char* number, const char* type) {
    std::snprintf(messageNumber_, sizeof messageNumber_, "%s", number);
    std::snprintf(messageType_, sizeof messageType_, "%s", type);
  }
};

// Gives each test its own writable copy of the sample data with a record, a message store, a
// complaint handler and a catcher for library lines. The runner is left to the test, because
// building it opens the rule tables: files have to be changed or removed before Build.
class WarningChecksTest : public ENGINE_TEST {
 protected:
  WarningChecksTest() : data_(Scratch().File("data")) {
    CopySampleData(data_);
    UseDataDirectory(data_);
    record_ = new SCHEMA_FILE_RECORD(data_ + "/NTDS.KRZ");
    store_ = new (SessionPool) QRV_MESSAGE_PROCESSOR(4);
    handler_ = new (SessionPool) QRV_SCHEMA_MESSAGE_HANDLER(store_);
    lines_ = new (SessionPool) CAPTURED_MESSAGES;
    DefaultMessageHandler = lines_;
  }
  // The runner goes first because it was built on the record, the store and the handler; if it was
  // never built or already destroyed, the pointer is null and the delete does nothing.
  // DefaultMessageHandler is cleared before the object it points to is deleted, and the handler
  // goes before the store it was made with.
  ~WarningChecksTest() override {
    delete runner_;
    DefaultMessageHandler = nullptr;
    delete lines_;
    delete handler_;
    delete store_;
    delete record_;
  }

  // Keeps the pointer for the destructor. A second call without Destroy in between would lose the
  // first runner.
  RUNNER_PROBE* Build() {
    runner_ = new (SessionPool) RUNNER_PROBE(record_->Get(), store_, handler_);
    return runner_;
  }
  // For tests that look at what is left after the runner is gone. The pointer is set to null so
  // that the fixture's destructor does not delete the runner twice.
  void Destroy() {
    delete runner_;
    runner_ = nullptr;
  }
  std::string DataFile(const std::string& name) const { return data_ + "/" + name; }
  MEM_DM_SCHEMA* Record() const { return record_->Get(); }

  std::string data_;
  SCHEMA_FILE_RECORD* record_;
  QRV_MESSAGE_PROCESSOR* store_;
  QRV_SCHEMA_MESSAGE_HANDLER* handler_;
  CAPTURED_MESSAGES* lines_;
  RUNNER_PROBE* runner_ = nullptr;
};

TEST_F(WarningChecksTest, WithoutExclusionCodesNothingIsExcludedAndNothingWritten) {
  std::filesystem::remove(DataFile(kExclusionCodesFile));
  // Listed before Build, so that the same list serves to show that a file was added and, after
  // Destroy, that it is gone.
  const std::vector<std::string> before = ScratchFiles();
  RUNNER_PROBE* runner = Build();
  EXPECT_EQ(runner->ExclusionStore(), nullptr);
  EXPECT_EQ(lines_->Take(), TEXTS{});
  ASSERT_NE(runner->ScratchIndex(), nullptr);
  EXPECT_EQ(runner->ScratchIndex()->Exists("anything"), 0) << "made empty";
  // The complaint handler judges with the runner's context from now on, and the edition is
  // empty until the reader gives one.
  EXPECT_EQ(handler_->CountryContext(), &runner->CountryContext());
  EXPECT_STREQ(runner->CountryContext().codingEdition, "");
  runner->SetCodingEdition("ca");
  EXPECT_STREQ(runner->CountryContext().codingEdition, "ca");
  for (uint16_t which = 0; which < kRuleTableCount; ++which) {
    EXPECT_TRUE(runner->RuleTable(static_cast<RULE_TABLE>(which))->IsOpen()) << which;
  }
  EXPECT_GT(ScratchFiles().size(), before.size()) << "the scratch file";
  Destroy();
  // The context belonged to the runner, so the handler must not keep its address once the runner
  // is deleted.
  EXPECT_EQ(handler_->CountryContext(), nullptr);
  EXPECT_EQ(ScratchFiles(), before) << "the scratch file is deleted";
}

TEST_F(WarningChecksTest, ExclusionCodesAreReadWithoutWritingEvenWhenWriteProtected) {
  const std::string path = DataFile(kExclusionCodesFile);
  const std::string bytes = ScratchDirectory::ReadFile(path);
  // With mode 0444 an ordinary user can open the file for reading only, so a runner that asked for
  // write access would fail here. A superuser is not held by the mode, but the comparison of the
  // bytes at the end still applies.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  RUNNER_PROBE* runner = Build();
  CONFIGURATION_STORE* store = runner->ExclusionStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->IsReadOnly(), 1);
  EXPECT_STREQ(store->CurrentSectionName(), "AisHeadInjuries") << "the first section is current";
  EXPECT_GE(store->SelectSection("Icd10Diag"), 0);
  EXPECT_EQ(store->KeyExists("S00.01XA"), 1);
  EXPECT_EQ(lines_->Take(), TEXTS{});
  Destroy();
  // Compared after Destroy, so that a write made while closing the store would show as well.
  EXPECT_EQ(ScratchDirectory::ReadFile(path), bytes);
}

TEST_F(WarningChecksTest, CodePatternsMatchWholeCodesAsWritten) {
  RUNNER_PROBE* runner = Build();
  struct CASE {
    CODE_PATTERN pattern;
    const char* text;
    bool matches;
  };
  // Many refused texts differ from an accepted one in a single place: "0QS604" lacks the seventh
  // character, "0QS6O4Z" has the letter O where "0QS604Z" has a zero, and "W18.01" has the dot
  // that the Canadian pattern does not take. "AB\\12" is the five characters AB\12, so a backslash
  // is allowed in a postal code, while eleven digits are too many.
  const CASE cases[] = {
      {UsExternalCausePattern, "V00.01xA", true},  {UsExternalCausePattern, "W10", true},
      {UsExternalCausePattern, "U00.1", false},    {UsExternalCausePattern, "V00.I", false},
      {UsPlaceOfInjuryPattern, "Y92.009", true},   {UsPlaceOfInjuryPattern, "Y92", false},
      {UsDiagnosisPattern, "S06.0X1A", true},      {UsDiagnosisPattern, "S72", true},
      {UsDiagnosisPattern, "U07.1", false},        {UsDiagnosisPattern, "s06.0", false},
      {UsProcedurePattern, "0QS604Z", true},       {UsProcedurePattern, "0QS604", false},
      {UsProcedurePattern, "0QS6O4Z", false},      {UsZipPattern, "12345", true},
      {UsZipPattern, "12345-6789", true},          {UsZipPattern, "12345-678", false},
      {UsZipPattern, "1234", false},               {CaExternalCausePattern, "W1801", true},
      {CaExternalCausePattern, "W18.01", false},   {CaPlaceOfInjuryPattern, "U983", true},
      {CaPlaceOfInjuryPattern, "U98", false},      {CaDiagnosisPattern, "S0600", true},
      {CaDiagnosisPattern, "S060000", false},      {CaProcedurePattern, "1VA87LA", true},
      {CaProcedurePattern, "9VA87", false},        {CaInjuryDiagnosisPattern, "S0600", true},
      {CaInjuryDiagnosisPattern, "T36", false},    {CaInjuryDiagnosisPattern, "T3500", true},
      {PostalCodePattern, "K1A 0B1", true},        {PostalCodePattern, "k1a 0b1", false},
      {PostalCodePattern, "SW1A-1AA", true},       {PostalCodePattern, "AB\\12", true},
      {PostalCodePattern, "12345678901", false},   {PostalCodePattern, "", false},
  };
  // Checked for every pattern first, so that one that does not compile is named by its text and
  // not only seen as failed matches below.
  for (uint16_t which = 0; which < kCodePatternCount; ++which) {
    EXPECT_EQ(runner->Pattern(static_cast<CODE_PATTERN>(which)).State(), REGEXP::kCompiled)
        << kCodePatternTexts[which];
  }
  for (const CASE& c : cases) {
    EXPECT_EQ(runner->Pattern(c.pattern).Match(c.text), c.matches)
        << kCodePatternTexts[c.pattern] << " on " << c.text;
  }
}

// The checks of a record in their order: the countries first, then the width checks, and the
// predot dictionary check last (the rule tables hold only their headers here, and what the
// built-in rules between them report for these records is left out).
TEST_F(WarningChecksTest, RecordChecksRunInTheirOrder) {
  // Has to come before Build, which opens these tables.
  for (const char* file : kRuleTableFiles) ScratchDirectory::WriteFile(DataFile(file), "Field\n");
  // The predots become one AisCodes row each. The home and incident texts are the country codes
  // expected in the runner's context after the checks, which need not be those in the record.
  struct CASE {
    const char* name;
    TEXT_PAIRS fields;
    std::vector<std::string> predots;
    const char* home;
    const char* incident;
    TEXTS messages;
  };
  // The shortest texts that pass the US widths: two characters for a state, three for a county and
  // five for a city. One character less, as in "N", "12" and "1234" below, gives 201, 301 and 401.
  const TEXT_PAIRS fullUs = {{"HomeCountry", "US"},      {"HomeState", "NY"},
                             {"HomeCounty", "123"},      {"HomeCity", "12345"},
                             {"IncidentCountry", "US"},  {"IncidentState", "NY"},
                             {"IncidentCounty", "123"},  {"IncidentCity", "12345"}};
  // A home in "RQ" is held to US widths but one in "MX" is not, and a country that is not set or
  // is "?" counts as "US". The one-letter "U" is reported itself, while its state "N" is not. In
  // the last case "42345" and "4234" each give 7001, the empty row gives nothing, and the two 1998
  // codes together give a single 7004.
  const CASE cases[] = {
      {"full-width codes", fullUs, {"450203"}, "US", "US", {}},
      {"a territory's short codes",
       {{"HomeCountry", "RQ"}, {"HomeState", "N"}, {"HomeCounty", "12"}, {"HomeCity", "1234"}},
       {},
       "RQ",
       "US",
       {"1|201|HomeState|Invalid value (US only)", "1|301|HomeCounty|Invalid value (US only)",
        "1|401|HomeCity|Invalid value (US only)"}},
      {"a foreign home is not held to US widths",
       {{"HomeCountry", "MX"}, {"HomeState", "N"}, {"IncidentCountry", "CA"},
        {"IncidentCity", "1"}},
       {},
       "MX",
       "CA",
       {}},
      {"one-letter countries",
       {{"HomeCountry", "U"}, {"HomeState", "N"}, {"IncidentCountry", "C"}},
       {},
       "U",
       "C",
       {"1|101|HomeCountry|Invalid value", "1|2101|IncidentCountry|Invalid value"}},
      {"countries without a value are the United States",
       {{"HomeCountry", "?"}, {"HomeState", "N"}, {"IncidentCounty", "1"}},
       {},
       "US",
       "US",
       {"1|201|HomeState|Invalid value (US only)", "1|2301|IncidentCounty|Invalid value (US only)"}},
      {"short predots of every row, then the 1998 dictionary once",
       fullUs,
       {"42345", "190202", "4234", "", "190402"},
       "US",
       "US",
       {"1|7001|AisCodes[].AisPredot|Invalid value", "1|7001|AisCodes[].AisPredot|Invalid value",
        "2|7004|AisCodes[].AisPredot|AIS Predot Code is from the AIS 1998 dictionary"}},
  };
  // One runner serves all cases, as in a run over many records, so a country left over from the
  // record before would show up here: the "?" case follows the one with "U" and "C" and must still
  // give "US".
  RUNNER_PROBE* runner = Build();
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // Record and store are both emptied for each case, since rows and messages would otherwise add
    // up from one case to the next.
    BlankRecord(Record());
    store_->Reset();
    for (const auto& [path, value] : c.fields) SetFieldValue(Record(), path, value);
    // Brain injury fields Not Applicable, as in a record without an AIS head injury (none of
    // these records has one): the second build's process measures then report nothing.
    for (const char* path :
         {"TbiHighestTotalGcs", "TbiGcsMotor", "TbiPupillaryResponse", "TbiMidlineShift"}) {
      SetFieldValue(Record(), path, "/");
    }
    for (const std::string& predot : c.predots) {
      AppendListRow(Record(), "AisCodes", {{"AisCodes[].AisPredot", predot}});
    }
    EXPECT_EQ(runner->RunChecks(), 0);
    EXPECT_STREQ(runner->CountryContext().homeCountry, c.home);
    EXPECT_STREQ(runner->CountryContext().incidentCountry, c.incident);
    const std::set<int32_t> widthOrDictionary = {101, 201, 301, 401, 2101, 2201, 2301, 2401,
                                                 7001, 7004};
    TEXTS widthsAndDictionary;
    for (const std::string& message : StoredMessages(store_)) {
      // A stored message reads "type|number|path|text". The number starts after the first bar and
      // reading stops at the next one, so "1|201|HomeState|..." gives 201.
      const int32_t number = ReadDecimalNumber(message.c_str() + message.find('|') + 1);
      if (widthOrDictionary.count(number) != 0) widthsAndDictionary.push_back(message);
    }
    // The filter keeps the stored order, so this compares the order of the checks as well as their
    // messages.
    EXPECT_EQ(widthsAndDictionary, c.messages);
  }
}

TEST_F(WarningChecksTest, TableWalksSkipTheHeaderAndEmptyRowsAndCutColumns) {
  const std::string longName(300, 'A');
  // Of the rows after the header, the blank line and the row of commas alone are skipped, but
  // ",List,5,1" is kept although its field name is empty. The first row has eight columns, of
  // which the probe shows five, and the name of 300 letters comes out cut to 255.
  ScratchDirectory::WriteFile(DataFile("DTEARLY.CSV"),
                              "Field,ListField,MessageNumber,MessageType,Unused\n"
                              "IncidentDate,,1204,1,x,DateOfBirth,,Text\n"
                              "\n"
                              ",,,,\n"
                              ",List,5,1\n" +
                                  longName + "\n"
                                             "\n");
  // A table with only a header and, below, a file without any bytes are both accepted by Build and
  // give a walk without rows.
  ScratchDirectory::WriteFile(DataFile("DTLATER.CSV"), "Field,ListField\n");
  ScratchDirectory::WriteFile(DataFile("DTRANGE.CSV"), "");
  RUNNER_PROBE* runner = Build();
  EXPECT_EQ(runner->WalkedRows(kDateEarlyTable),
            (TEXTS{"IncidentDate||1204|1|x", "|List|5|1|", std::string(255, 'A') + "||||"}));
  EXPECT_EQ(runner->WalkedRows(kDateEarlyTable).size(), 3u) << "walked again for the next record";
  EXPECT_EQ(runner->WalkedRows(kDateLateTable), TEXTS{});
  EXPECT_EQ(runner->WalkedRows(kDateRangeTable), TEXTS{});
}

TEST_F(WarningChecksTest, ListColumnWalksVisitEveryItemOrTestOnce) {
  RUNNER_PROBE* runner = Build();
  BlankRecord(Record());
  // The middle row has no value; the walk must stop on it all the same, which the visit records as
  // "-".
  for (const char* predot : {"110202", "", "450203"}) {
    AppendListRow(Record(), "AisCodes", {{"AisCodes[].AisPredot", predot}});
  }
  TEXTS visits;
  const auto visit = [&] {
    SCHEMA_FIELD* predot = runner->RuleField("AisCodes[].AisPredot");
    const STANDARD_READ_BUFFER text = predot->GetTextBuffer();
    visits.push_back(predot->IsValued() != 0 ? text.Text() : "-");
  };
  runner->ForEachListItem("AisCodes", visit);
  EXPECT_EQ(visits, (TEXTS{"110202", "-", "450203"}));
  visits.clear();
  int once = 0;
  // An empty list name stands for a plain field, whose check runs exactly once.
  runner->ForEachListItem("", [&] { ++once; });
  EXPECT_EQ(once, 1);
  // The counter is not reset, so it stays at 1 only if this walk never calls the check.
  runner->ForEachListItem("Races", [&] { ++once; });
  EXPECT_EQ(once, 1) << "a list without items gives no test";

  // A name that is a field but no list, a name that is no field, and an empty name each end the
  // process, so these calls run through ExpectFatal.
  ExpectFatal([&] { runner->ForEachListItem("HomeCountry", [] {}); },
              "Not a list field HomeCountry");
  ExpectFatal([&] { runner->ForEachListItem("Nope", [] {}); }, "Unknown field name Nope");
  ExpectFatal([&] { runner->RuleField(""); }, "Unknown field name ");
}

// The row walk counts in 32 bits and reads the count before every step.
TEST(ForEachRowTest, WalksListsBeyondSixteenBitsOnceAndFollowsTheCount) {
  // Has just the two calls that the walk needs and notes every row it is sent to. A shrinkEvery of
  // 0 keeps the count fixed, and being tested first it also prevents a division by zero.
  struct FAKE_LIST {
    int32_t count;
    int32_t shrinkEvery;
    std::vector<int32_t> gotos;
    int32_t Count() const { return count; }
    int16_t Goto(int32_t row) {
      gotos.push_back(row);
      if (shrinkEvery > 0 && row % shrinkEvery == 0) --count;
      return 0;
    }
  };
  // 70000 is more than 65535, so a 16-bit counter would wrap to 0 and never reach the count.
  FAKE_LIST big{70000, 0, {}};
  int64_t visits = 0;
  ForEachRow(big, [&] { ++visits; });
  EXPECT_EQ(visits, 70000);
  // An assertion that stops the test, because the lines after it read the last element and element
  // 65536.
  ASSERT_EQ(big.gotos.size(), 70000u);
  EXPECT_EQ(big.gotos.back(), 69999);
  EXPECT_EQ(big.gotos[65536], 65536);
  // Each step takes one off the count: row 0 leaves 5, row 1 leaves 4, row 2 leaves 3, and row 3
  // is then no longer below the count. A walk that read the count once would go to six rows.
  FAKE_LIST shrinking{6, 1, {}};
  ForEachRow(shrinking, [] {});
  EXPECT_EQ(shrinking.gotos, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(WarningChecksTest, RuleNumbersAndReports) {
  struct NUMBER {
    const char* text;
    int32_t value;
  };
  // Leading blanks and a sign are accepted, reading stops at the first character that is no digit,
  // and a text without a number gives 0. Values outside 32 bits are held at the nearest limit and
  // do not wrap.
  const NUMBER numbers[] = {
      {"1204", 1204},  {"  12", 12},  {"\t+7", 7},          {"-3", -3},
      {"12abc", 12},   {"abc", 0},    {"", 0},              {"1 2", 1},
      {"2147483647", INT32_MAX},      {"99999999999", INT32_MAX},
      {"-2147483648", INT32_MIN},     {"-99999999999999999999", INT32_MIN},
  };
  for (const NUMBER& n : numbers) EXPECT_EQ(ReadDecimalNumber(n.text), n.value) << n.text;
  EXPECT_EQ(ReadDecimalNumber(nullptr), 0);

  // This runner is built on its own store of level 2 and without a handler, and it is not kept in
  // runner_, so the test deletes it itself, before the store.
  QRV_MESSAGE_PROCESSOR* level2 = new (SessionPool) QRV_MESSAGE_PROCESSOR(2);
  RUNNER_PROBE* runner = new (SessionPool) RUNNER_PROBE(Record(), level2, nullptr);
  // Types above the store's level of 2 are dropped, and so is the type -1. "x" and "y" both read
  // as 0 and are still stored as "0|0", while " 9 " and " 1x" read as number 9 and type 1.
  const struct {
    const char* number;
    const char* type;
  } rows[] = {{"1204", "2"}, {"1205", "3"}, {"x", "y"}, {"7", "-1"}, {" 9 ", " 1x"}};
  for (const auto& row : rows) {
    runner->SetNumberColumns(row.number, row.type);
    runner->ReportRuleRow("Tag", "Text");
  }
  EXPECT_EQ(StoredMessages(level2), (TEXTS{"2|1204|Tag|Text", "0|0|Tag|Text", "1|9|Tag|Text"}));
  delete runner;
  delete level2;
}

TEST_F(WarningChecksTest, MissingOrBrokenRuleTablesEndTheProcess) {
  std::filesystem::remove(DataFile("INTRANGE.CSV"));
  // Build would end the test program itself, so it runs in a child process, whose exit code and
  // output are then examined.
  const ChildResult missing = RunInChild([this] { Build(); });
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(FatalOutput(missing).find("INTRANGE.CSV"), std::string::npos) << FatalOutput(missing);
  // Puts a file back under the name removed above, this time with a row of 17 columns under a
  // header of one, which Build refuses with another message.
  ScratchDirectory::WriteFile(DataFile("INTRANGE.CSV"),
                              "H\n0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n");
  ExpectFatal([this] { Build(); }, "Invalid Item (00000001)");
}

}  // namespace
