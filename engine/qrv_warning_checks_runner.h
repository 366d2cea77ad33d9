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
  // The runner's one predot checker, which the record processor also lends the aggregate checks
  // for their per-file flags (the runner's own checks use only its per-record flag).
  QRV_PREDOT_CHECKER* PredotChecker() const { return predotChecker_; }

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
      check(table);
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
  // The field of a path named by a row, looked up each time the row is checked; a name the
  // record does not have (the empty name included) ends the process ("Unknown field name %s").
  SCHEMA_FIELD* RuleField(const char* path) const { return record_->GetField(path); }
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

  // --- Conditional-value and integer-range tables -----------------------------------------------
  // (value_rule_checks.cpp)
  void CheckIfValue1Table();
  void CheckIfValue2Table();
  void CheckIfValue3Table();
  void CheckIntegerRangeTable();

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

  // --- Built-in record rules -------------------------------------------------------------------
  // (builtin_record_rules.cpp)
  void CheckDateOfBirth();
  void CheckAge();
  void CheckGcsTotals();
  void CheckArrivalAfterIncident();
  void CheckTransportModeEmsTimes();
  void CheckProtectiveDevices();
  void CheckZipFormats();
  void CheckZipCountry();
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
  // (processmeasures/process_measure_rules.cpp)
  void RunProcessMeasureChecks();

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
};
