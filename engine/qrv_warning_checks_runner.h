// QRV_WARNING_CHECKS_RUNNER: what the per-record rule checks of a run need (rule tables, code
// patterns, exclusion lists, scratch index, predot checker, country context), and the checks
// themselves, run on the current record in one fixed order.
#pragma once

#include <cstdint>

#include "datamodel/mem_dm_schema.h"
#include "datamodel/schema_field.h"
#include "engine/country_context.h"
#include "engine/qrv_message_processor.h"
#include "engine/qrv_parameter_server.h"
#include "engine/qrv_predot_checker.h"
#include "engine/qrv_schema_message_handler.h"
#include "engine/qrv_sxref.h"
#include "engine/qrv_temporary_file.h"
#include "engine/record_lists.h"
#include "engine/rule_field_cache.h"
#include "foundation/configuration_store.h"
#include "foundation/pool.h"
#include "foundation/regexp.h"

// A column of a rule row as the checks read it: at most 255 characters and the zero.
inline constexpr uint16_t kRuleColumnSize = 256;
using RULE_COLUMN = char[kRuleColumnSize];

// The rule tables, in table order (their files: kRuleTableFiles).
enum RULE_TABLE : uint16_t {
  kDateEarlyTable,           // DTEARLY.CSV
  kDateLateTable,            // DTLATER.CSV
  kDateRangeTable,           // DTRANGE.CSV
  kIfValue1Table,            // IFVALUE1.CSV
  kIfValue2Table,            // IFVALUE2.CSV
  kIfValue3Table,            // IFVALUE3.CSV
  kStayDifferenceTable,      // LOSDIFF.CSV
  kSameDateEarlyTimeTable,   // SDTERLTM.CSV
  kSameDateLateTimeTable,    // SDTLTRTM.CSV
  kIntegerRangeTable,        // INTRANGE.CSV
  kTotalStayTable,           // TOTALLOS.CSV
  kRuleTableCount
};
extern const char* const kRuleTableFiles[kRuleTableCount];

// The code patterns of the built-in rules, in the order they are compiled; each matches only a
// whole text, case-sensitive (texts: kCodePatternTexts).
enum CODE_PATTERN : uint16_t {
  UsExternalCausePattern,
  UsPlaceOfInjuryPattern,
  UsDiagnosisPattern,
  UsProcedurePattern,
  UsZipPattern,
  CaExternalCausePattern,
  CaPlaceOfInjuryPattern,
  CaDiagnosisPattern,
  CaProcedurePattern,
  CaInjuryDiagnosisPattern,
  PostalCodePattern,
  kCodePatternCount
};
extern const char* const kCodePatternTexts[kCodePatternCount];

inline constexpr const char* kExclusionCodesFile = "ExclusionCodes.Dat";

// Made with the record processor when a run starts, in its pool, and so is everything it makes.
// Construction (Construct) and destruction (Destruct) follow one order and its exact reverse, as
// the pool's stack discipline needs.
class QRV_WARNING_CHECKS_RUNNER : public NEW_VIA_POOL {
 public:
  // The record and the message store are not owned. The complaint handler (or none) is given
  // the runner's country context for the rest of the run, and loses it again when the runner
  // goes. Rule files are read from DataPath; a missing one, or one that does not load, ends the
  // process.
  QRV_WARNING_CHECKS_RUNNER(MEM_DM_SCHEMA* record, QRV_MESSAGE_PROCESSOR* messageStore,
                            QRV_SCHEMA_MESSAGE_HANDLER* complaintHandler);
  ~QRV_WARNING_CHECKS_RUNNER();
  QRV_WARNING_CHECKS_RUNNER(const QRV_WARNING_CHECKS_RUNNER&) = delete;
  QRV_WARNING_CHECKS_RUNNER& operator=(const QRV_WARNING_CHECKS_RUNNER&) = delete;

  // The two letters of the file's ICD-10 edition, kept for all its records.
  void SetCodingEdition(const char* edition) { country_.SetCodingEdition(edition); }
  // The countries of the current record into the context: RunChecks does it first, and the
  // record processor before it maps the record's read complaints.
  void LoadRecordCountries() { country_.LoadRecordCountries(record_); }
  COUNTRY_CONTEXT& CountryContext() { return country_; }

  // Every check of the current record, in the fixed order; 0. Findings reach the message store
  // in the order the checks find them, within a table in the order of its rows.
  int16_t RunChecks();

 protected:
  // --- Rule tables (walked by the families) --------------------------------------------------

  // The tables of kRuleTableFiles from DataPath, in table order; closed in reverse order.
  void OpenRuleTable(QRV_PARAMETER_SERVER* table, const char* fileName);
  void OpenRuleTables();
  void CloseRuleTables();
  QRV_PARAMETER_SERVER* RuleTable(RULE_TABLE which) const { return ruleTables_[which]; }

  // Columns 0 to 4 of the current row: field name, list name, message number, message type and
  // the spare column; a missing column gives an empty text.
  void ReadRuleColumns(QRV_PARAMETER_SERVER* table);
  // Any column of the current row, cut to 255 characters.
  static void ReadRuleColumn(QRV_PARAMETER_SERVER* table, uint16_t column, RULE_COLUMN& buffer) {
    table->GetToken(column, buffer, kRuleColumnSize);
  }
  // Walks the table for the current record: the header line is skipped, and so is an empty row
  // (all columns empty, as a blank line gives); every other row has its columns 0 to 4 read and
  // is handed to the row check.
  template <typename ROW_CHECK>
  void WalkRuleTable(RULE_TABLE which, ROW_CHECK&& check) {
    QRV_PARAMETER_SERVER* table = ruleTables_[which];
    table->Rewind();
    table->Next();
    while (table->Next() == 0) {
      if (table->IsCurrentItemEmpty()) continue;
      ReadRuleColumns(table);
      ruleFields_.BeginRow(which, table->CurrentIndex());
      check(table);
      ruleFields_.EndRow();
    }
  }
  // The row's test once, or, when the list path (column 1) is not empty, once for every item of
  // that list, the list moved to the item first (the fields of paths through its "[]" then hold
  // that item's values). A list without items gives no test.
  template <typename TEST>
  void ForEachListItem(const char* listPath, TEST&& test) {
    if (listPath[0] == 0) {
      test();
      return;
    }
    ForEachRow(*GetRepeatingField(record_, listPath), test);
  }
  // The field of a path named by a row, for every record the row is checked on; a name the
  // record does not have (the empty name included) ends the process ("Unknown field name %s")
  // when a record first reaches the row. The answers of a row's lookups are kept for the run.
  SCHEMA_FIELD* RuleField(const char* path) { return ruleFields_.Field(record_, path); }
  // A number column: a signed 32-bit decimal, 0 for a column without digits.
  static int32_t RuleNumber(const char* column);
  // Files the current row's finding: its type and number columns, the family's tag and text.
  void ReportRuleRow(const char* tag, const char* text);

  // --- Date and stay rule tables --------------------------------------------------------------
  // (date_rule_checks.cpp)
  void CheckDateEarlyTable();
  void CheckDateLateTable();
  void CheckDateRangeTable();
  void CheckStayDifferenceTable();
  void CheckSameDateEarlyTimeTable();
  void CheckSameDateLateTimeTable();
  void CheckTotalStayTable();
  // DTEARLY.CSV and DTLATER.CSV: date A (column 0) against date B (column 5), reported when B
  // lies after A (reportWhenBLater) or before it.
  void CheckDateOrderTable(RULE_TABLE which, bool reportWhenBLater);
  // SDTERLTM.CSV and SDTLTRTM.CSV: on equal dates, time A (column 0) against time B (column 9),
  // reported when time B lies after time A (reportWhenBLater) or before it.
  void CheckSameDateTimeOrderTable(RULE_TABLE which, bool reportWhenBLater);

  // --- Conditional-value and integer-range tables -----------------------------------------------
  // (value_rule_checks.cpp)
  void CheckIfValue1Table();
  void CheckIfValue2Table();
  void CheckIfValue3Table();
  void CheckIntegerRangeTable();
  // The token vocabularies of IFVALUE1.CSV (inList set when the field is tested for a list
  // item), IFVALUE2.CSV and IFVALUE3.CSV; 16-bit truth values.
  static int16_t EvaluateValueToken(SCHEMA_FIELD* field, const char* token, int16_t inList);
  static int16_t EvaluatePairToken(SCHEMA_FIELD* field, const char* token);
  static int16_t EvaluateAlternativeToken(SCHEMA_FIELD* field, const char* token);
  // The current row reported when the field meets the token; a "<Blank>" row once for a list
  // without items; the row reported when both fields meet their tokens, A tested first.
  void ReportIfValue(SCHEMA_FIELD* field, const char* token, const char* text, int16_t inList);
  void ReportBlankForEmptyList(const char* token, const char* text);
  void ReportIfBothValues(SCHEMA_FIELD* fieldA, const char* tokenA, SCHEMA_FIELD* fieldB,
                          const char* tokenB, const char* text);
  // The tag of a conditional-value finding: the row's message tag field, else its column 0.
  const char* ValueRuleTag() const {
    return messageTagField_[0] != 0 ? messageTagField_ : fieldName_;
  }

  // --- Built-in rules: the order of all of them ------------------------------------------------
  void RunBuiltInChecks();

  // --- Built-in code rules ---------------------------------------------------------------------
  // (builtin_code_rules.cpp)
  void CheckInjuryDiagnoses();
  void CheckDiagnosisPresent();
  void CheckInjuryCauseCodes();
  void CheckProcedures();
  void CheckUsCodeFormats();
  void CheckCanadianCodeFormats();
  // 1 when the code (upper-cased first with the flag set) is a key of that section of
  // ExclusionCodes.Dat; 0 without the file or the section. The section selected stays current.
  int16_t IsExcludedCode(const char* code, const char* section, int16_t upperCase);
  // 1 when the field holds no value or its whole text matches the pattern.
  int16_t MatchesCodePattern(SCHEMA_FIELD* field, CODE_PATTERN pattern);
  int16_t MatchesCodePatternByName(const char* path, CODE_PATTERN pattern);
  // 1 when the field's text ends with "X" or "x", the placeholder of an unfinished code.
  static int16_t EndsWithPlaceholderX(SCHEMA_FIELD* field);
  // The message, at most once per row of the list, for an element that does not match the
  // pattern or, with rejectX set, that ends with the placeholder.
  void CheckListCodeFormat(const char* listPath, const char* elementPath, CODE_PATTERN pattern,
                           uint32_t messageNumber, int16_t rejectX);
  // Valued, and so neither Not Applicable nor Not Known.
  static int16_t HasKnownValue(SCHEMA_FIELD* field);
  // 1 when the prefix, code, date and time were not seen before in this record (or one of the
  // three fields has no known value, or their key does not fit the scratch index); the key is
  // remembered.
  int16_t IsFirstProcedureOccurrence(const char* prefix, SCHEMA_FIELD* code, SCHEMA_FIELD* date,
                                     SCHEMA_FIELD* time);

  // --- Built-in record rules -------------------------------------------------------------------
  // (builtin_record_rules.cpp)
  void CheckDateOfBirth();
  // CheckAgeAgainstDates, then CheckAgeMaximum, on the record's age fields.
  void CheckAge();
  void CheckAgeAgainstDates(SCHEMA_FIELD* birth, SCHEMA_FIELD* incident, SCHEMA_FIELD* age,
                            SCHEMA_FIELD* ageUnits);
  void CheckAgeMaximum(SCHEMA_FIELD* age, SCHEMA_FIELD* ageUnits);
  // 0 when the total cannot be the sum of the components that are valued.
  int16_t IsGcsTotalConsistent(const char* totalPath, const char* eyePath,
                               const char* verbalPath, const char* motorPath);
  void CheckGcsTotals();
  void CheckArrivalAfterIncident();
  void CheckTransportModeEmsTimes();
  void CheckProtectiveDevices();
  void CheckZipFormats();
  void CheckZipCountry();
  // The zip against the pattern of the United States for a country of the United States or its
  // territories, against the postal pattern otherwise.
  int16_t MatchesZipPattern(const char* zipPath, const char* countryCode);
  // 1 when the zip holds a value and the country is Not Known, or blank and modified.
  int16_t IsZipWithoutCountry(const char* zipPath, const char* countryPath);
  void CheckDischargeDisposition();
  void CheckRespiratoryRates();
  void CheckDeathInEd();

  // --- Width checks of the address fields and AIS predots --------------------------------------
  // (address_width_checks.cpp)
  void CheckAddressWidths();
  // Type 1 message with the number, the path as tag and the text when the field holds a value
  // shorter than its maximum length; fields without a text descriptor have no width to test.
  void CheckValueWidth(const char* path, uint32_t messageNumber, const char* text);
  void CheckUsOnlyValueWidth(const char* path, uint32_t messageNumber);

  // --- Process-measure rules, second build only ------------------------------------------------
  // (processmeasures/process_measure_rules.cpp; declared in both builds, defined in tinsark's)
  void RunProcessMeasureChecks();
  void CheckTbiFields();
  void CheckVteProphylaxis();
  void CheckAngiography();
  void CheckHemorrhageControlSurgery();
  void CheckTransfusionAmounts();
  void CheckTransfusionConsistency();
  void CheckCerebralMonitors();
  // 1 when a valued predot of "AisCodes" begins with 1 and is no key of "AisHeadInjuries".
  int16_t HasAisHeadInjury();
  // Raises notApplicable when the field is not inappropriate without a head injury, and
  // applicable when it is inappropriate with one; the ByName form takes the field by path, the
  // List form applies it to the element "<list>[].<element>" of every row.
  void CheckTbiApplicability(SCHEMA_FIELD* field, int16_t headInjury, uint32_t notApplicable,
                             uint32_t applicable);
  void CheckTbiApplicabilityByName(const char* path, int16_t headInjury, uint32_t notApplicable,
                                   uint32_t applicable);
  void CheckTbiListApplicability(const char* listName, const char* elementName, int16_t headInjury,
                                 uint32_t notApplicable, uint32_t applicable);
  // The amount and conversion messages, with the rules' own types and texts; the amount's and
  // the unit's numbers are read whatever their states.
  void CheckTransfusionLimit(const char* amountPath, const char* unitPath, uint32_t messageNumber);
  void CheckTransfusion4HourWarning(const char* amountPath, const char* unitPath,
                                    uint32_t messageNumber);
  void CheckTransfusion24HourWarning(const char* amountPath, const char* unitPath,
                                     uint32_t messageNumber);
  void CheckConversionWarning(const char* path, uint32_t messageNumber);
  int16_t WasBloodGiven();
  int16_t WasNoBloodGiven();
  void ReportIfNotApplicable(const char* path, uint32_t messageNumber);
  void ReportIfApplicable(const char* path, uint32_t messageNumber);
  void ReportIfLess(const char* pathA, const char* pathB, uint32_t messageNumber);
  void CheckAngiographyTiming();

  // --- AIS predot dictionary -------------------------------------------------------------------
  // Message 7004, at most once, for a record with a predot of the 1998 dictionary.
  void CheckAisPredotDictionary();

  const REGEXP& Pattern(CODE_PATTERN which) const { return *codePatterns_[which]; }
  CONFIGURATION_STORE* ExclusionStore() const { return exclusionStore_; }
  QRV_SXREF* ScratchIndex() const { return scratchIndex_; }

  MEM_DM_SCHEMA* record_;
  QRV_MESSAGE_PROCESSOR* messageStore_;
  // Columns of the current rule row: 0 to 4, then the family's message text, message tag field
  // and country field columns.
  RULE_COLUMN fieldName_ = {};
  RULE_COLUMN listName_ = {};
  RULE_COLUMN messageNumber_ = {};
  RULE_COLUMN messageType_ = {};
  RULE_COLUMN spareColumn_ = {};
  RULE_COLUMN messageText_ = {};
  RULE_COLUMN messageTagField_ = {};
  RULE_COLUMN countryField_ = {};
  // State of the injury diagnosis check of the built-in rules.
  int16_t injuryCodeFound_ = 0;
  int16_t diagnosisValued_ = 0;

 private:
  void Construct();
  void Destruct();
  void OpenExclusionStore();

  QRV_SCHEMA_MESSAGE_HANDLER* complaintHandler_;
  QRV_TEMPORARY_FILE* scratchFile_ = nullptr;
  QRV_PARAMETER_SERVER* ruleTables_[kRuleTableCount] = {};
  QRV_SXREF* scratchIndex_ = nullptr;
  QRV_PREDOT_CHECKER* predotChecker_ = nullptr;
  REGEXP* codePatterns_[kCodePatternCount] = {};
  COUNTRY_CONTEXT country_;
  // The open ExclusionCodes.Dat, or none when the file is absent or did not open.
  CONFIGURATION_STORE* exclusionStore_ = nullptr;
  RULE_FIELD_CACHE ruleFields_;
};
