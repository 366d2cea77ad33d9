#include "engine/qrv_warning_checks_runner.h"

#include "engine/decimal_number.h"
#include "engine/engine_frame.h"
#include "engine/library_message_handler.h"
#include "engine_variant.h"
#include "foundation/cache.h"
#include "foundation/file_layer.h"

const char* const kRuleTableFiles[kRuleTableCount] = {
    "DTEARLY.CSV",  "DTLATER.CSV",  "DTRANGE.CSV",  "IFVALUE1.CSV",
    "IFVALUE2.CSV", "IFVALUE3.CSV", "LOSDIFF.CSV",  "SDTERLTM.CSV",
    "SDTLTRTM.CSV", "INTRANGE.CSV", "TOTALLOS.CSV",
};

// Exactly as the rules were written, backslashes included: "\-" in the bracket of the last one
// is, in POSIX extended syntax, a backslash and a hyphen, both accepted in a postal code.
const char* const kCodePatternTexts[kCodePatternCount] = {
    "[TV-Y][[:digit:]]{2}(\\.[xA-HJ-NP-Z0-9]{1,4})?",
    "[Y]92(\\.[A-HJ-NP-Z0-9]{1,3})",
    "[A-TZ][0-9][0-9AB](\\.[xA-HJ-NP-Z0-9]{1,4})?",
    "[A-H0-9][A-HJ-NP-Z0-9]{6}",
    "[[:digit:]]{5}(\\-[[:digit:]]{4})?",
    "[V-Y]([[:digit:]]{2,4})",
    "U98[[:digit:]]",
    "[A-Z]([[:digit:]]{2,5})",
    "[1-8]([A-Z0-9]{4,9})",
    "((S[0-9][0-9])|(T[0-3][0-5])).{0,3}",
    "[A-Z0-9 \\-]{1,10}",
};

namespace {

constexpr uint16_t kScratchIndexCachedBlocks = 3;
constexpr int16_t kOpenReadOnly = 1;
constexpr uint32_t kPredotDictionaryMessage = 7004;

}  // namespace

QRV_WARNING_CHECKS_RUNNER::QRV_WARNING_CHECKS_RUNNER(MEM_DM_SCHEMA* record,
                                                     QRV_MESSAGE_PROCESSOR* messageStore,
                                                     QRV_SCHEMA_MESSAGE_HANDLER* complaintHandler)
    : record_(record), messageStore_(messageStore), complaintHandler_(complaintHandler) {
  country_.InitCountryContext();
  if (complaintHandler_ != nullptr) complaintHandler_->SetCountryContext(&country_);
  Construct();
}

QRV_WARNING_CHECKS_RUNNER::~QRV_WARNING_CHECKS_RUNNER() {
  Destruct();
  // The handler outlives the runner in a run's release order; it must not read the context
  // after it has gone.
  if (complaintHandler_ != nullptr && complaintHandler_->CountryContext() == &country_) {
    complaintHandler_->SetCountryContext(nullptr);
  }
}

void QRV_WARNING_CHECKS_RUNNER::Construct() {
  POOL* pool = PoolOf(this);
  scratchFile_ = new (pool) QRV_TEMPORARY_FILE(TempPath);
  scratchIndex_ =
      new (pool) QRV_SXREF(scratchFile_->Path(), kScratchIndexCachedBlocks, kOpenUpdate, 1);
  // The file dies with the runner: its per-record clears need no device flush.
  scratchIndex_->SkipDeviceFlush();
  for (QRV_PARAMETER_SERVER*& table : ruleTables_) table = new (pool) QRV_PARAMETER_SERVER;
  predotChecker_ = new (pool) QRV_PREDOT_CHECKER(record_);
  OpenExclusionStore();
  for (uint16_t i = 0; i < kCodePatternCount; ++i) {
    codePatterns_[i] = new (pool) REGEXP(kCodePatternTexts[i], false);
  }
  OpenRuleTables();
}

void QRV_WARNING_CHECKS_RUNNER::OpenExclusionStore() {
  ENGINE_FILE_PATH path;
  MakeDataFilePath(kExclusionCodesFile, path);
  if (FileAccess(path, 0) != 0) return;
  CONFIGURATION_STORE* store = new (PoolOf(this)) CONFIGURATION_STORE;
  // Read-only: the checks only look keys up, and validating must neither write to an
  // installation's data file nor fail on a write-protected one.
  if (store->Open(path, kOpenReadOnly) < 0) {
    if (MESSAGE_HANDLER* handler = LibraryMessageHandler()) {
      handler->Error("Error: Could not open exlcusion file '%s'\n", path);
    }
    delete store;
    return;
  }
  store->FirstSection();
  exclusionStore_ = store;
}

void QRV_WARNING_CHECKS_RUNNER::Destruct() {
  // The answers belong to the rows of the tables that close here.
  ruleFields_.Clear();
  CloseRuleTables();
  for (uint16_t i = kCodePatternCount; i > 0; --i) {
    delete codePatterns_[i - 1];
    codePatterns_[i - 1] = nullptr;
  }
  if (exclusionStore_ != nullptr) {
    exclusionStore_->Close();
    delete exclusionStore_;
    exclusionStore_ = nullptr;
  }
  delete predotChecker_;
  predotChecker_ = nullptr;
  for (uint16_t i = kRuleTableCount; i > 0; --i) {
    delete ruleTables_[i - 1];
    ruleTables_[i - 1] = nullptr;
  }
  delete scratchIndex_;
  scratchIndex_ = nullptr;
  delete scratchFile_;
  scratchFile_ = nullptr;
}

void QRV_WARNING_CHECKS_RUNNER::OpenRuleTable(QRV_PARAMETER_SERVER* table, const char* fileName) {
  ENGINE_FILE_PATH path;
  table->Open(MakeDataFilePath(fileName, path));
}

void QRV_WARNING_CHECKS_RUNNER::OpenRuleTables() {
  for (uint16_t i = 0; i < kRuleTableCount; ++i) OpenRuleTable(ruleTables_[i], kRuleTableFiles[i]);
}

void QRV_WARNING_CHECKS_RUNNER::CloseRuleTables() {
  for (uint16_t i = kRuleTableCount; i > 0; --i) {
    if (ruleTables_[i - 1] != nullptr) ruleTables_[i - 1]->Close();
  }
}

void QRV_WARNING_CHECKS_RUNNER::ReadRuleColumns(QRV_PARAMETER_SERVER* table) {
  ReadRuleColumn(table, 0, fieldName_);
  ReadRuleColumn(table, 1, listName_);
  ReadRuleColumn(table, 2, messageNumber_);
  ReadRuleColumn(table, 3, messageType_);
  ReadRuleColumn(table, 4, spareColumn_);
}

int32_t QRV_WARNING_CHECKS_RUNNER::RuleNumber(const char* column) {
  return ReadDecimalNumber(column);
}

void QRV_WARNING_CHECKS_RUNNER::ReportRuleRow(const char* tag, const char* text) {
  // A negative number is passed in its unsigned form: a type of -1 is above every level.
  messageStore_->AddMessage(static_cast<uint32_t>(RuleNumber(messageType_)),
                            static_cast<uint32_t>(RuleNumber(messageNumber_)), tag, text);
}

int16_t QRV_WARNING_CHECKS_RUNNER::RunChecks() {
  LoadRecordCountries();
  CheckAddressWidths();
  CheckDateEarlyTable();
  CheckDateLateTable();
  CheckDateRangeTable();
  CheckIfValue1Table();
  CheckIfValue2Table();
  CheckIfValue3Table();
  CheckStayDifferenceTable();
  CheckSameDateEarlyTimeTable();
  CheckSameDateLateTimeTable();
  CheckIntegerRangeTable();
  RunBuiltInChecks();
  // After the built-in rules, not with the other tables.
  CheckTotalStayTable();
  CheckAisPredotDictionary();
  return 0;
}

void QRV_WARNING_CHECKS_RUNNER::RunBuiltInChecks() {
  CheckInjuryDiagnoses();
  CheckDiagnosisPresent();
  CheckDateOfBirth();
  CheckAge();
  CheckInjuryCauseCodes();
  CheckGcsTotals();
  CheckArrivalAfterIncident();
  CheckProcedures();
  CheckTransportModeEmsTimes();
  CheckProtectiveDevices();
  CheckZipFormats();
  CheckZipCountry();
  CheckDischargeDisposition();
  CheckRespiratoryRates();
  CheckDeathInEd();
  if (country_.IsCanadianEdition()) {
    CheckCanadianCodeFormats();
  } else {
    CheckUsCodeFormats();
  }
  if constexpr (engine_variant::kRunsProcessMeasures) RunProcessMeasureChecks();
}

void QRV_WARNING_CHECKS_RUNNER::CheckAisPredotDictionary() {
  predotChecker_->ClearRecordFlags();
  predotChecker_->CheckRecord();
  if (predotChecker_->Found1998() == 1) messageStore_->AddMessageById(kPredotDictionaryMessage);
}
