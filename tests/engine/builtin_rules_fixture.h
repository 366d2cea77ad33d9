// The built-in rules of the warning checks in tests: the runner with its rules in reach, on a copy
// of the sample data directory whose rule tables hold only their header lines, and records filled
// as a run fills them, with the message numbers the rules stored.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/qrv_warning_checks_runner.h"
#include "tests/engine/engine_data_files.h"
#include "tests/engine/engine_test_fixture.h"

using NUMBERS = std::vector<uint32_t>;

class BUILTIN_RULES_PROBE : public QRV_WARNING_CHECKS_RUNNER {
 public:
  using QRV_WARNING_CHECKS_RUNNER::QRV_WARNING_CHECKS_RUNNER;

  using QRV_WARNING_CHECKS_RUNNER::ExclusionStore;
  using QRV_WARNING_CHECKS_RUNNER::RunBuiltInChecks;
  using QRV_WARNING_CHECKS_RUNNER::ScratchIndex;

  using QRV_WARNING_CHECKS_RUNNER::CheckCanadianCodeFormats;
  using QRV_WARNING_CHECKS_RUNNER::CheckDiagnosisPresent;
  using QRV_WARNING_CHECKS_RUNNER::CheckInjuryCauseCodes;
  using QRV_WARNING_CHECKS_RUNNER::CheckInjuryDiagnoses;
  using QRV_WARNING_CHECKS_RUNNER::CheckProcedures;
  using QRV_WARNING_CHECKS_RUNNER::CheckUsCodeFormats;
  using QRV_WARNING_CHECKS_RUNNER::IsExcludedCode;
  using QRV_WARNING_CHECKS_RUNNER::IsFirstProcedureOccurrence;

  using QRV_WARNING_CHECKS_RUNNER::CheckAge;
  using QRV_WARNING_CHECKS_RUNNER::CheckArrivalAfterIncident;
  using QRV_WARNING_CHECKS_RUNNER::CheckDateOfBirth;
  using QRV_WARNING_CHECKS_RUNNER::CheckDeathInEd;
  using QRV_WARNING_CHECKS_RUNNER::CheckDischargeDisposition;
  using QRV_WARNING_CHECKS_RUNNER::CheckGcsTotals;
  using QRV_WARNING_CHECKS_RUNNER::CheckProtectiveDevices;
  using QRV_WARNING_CHECKS_RUNNER::CheckRespiratoryRates;
  using QRV_WARNING_CHECKS_RUNNER::CheckTransportModeEmsTimes;
  using QRV_WARNING_CHECKS_RUNNER::CheckZipCountry;
  using QRV_WARNING_CHECKS_RUNNER::CheckZipFormats;

  bool InjuryCodeFound() const { return injuryCodeFound_ != 0; }
};

using BUILTIN_RULE = void (QRV_WARNING_CHECKS_RUNNER::*)();

// The record store (level 4), the field-status store and the runner in SessionPool, in that
// order, released in reverse; the record is one of the sample schema.
class BUILTIN_RULES_TEST : public ENGINE_TEST {
 protected:
  BUILTIN_RULES_TEST();
  ~BUILTIN_RULES_TEST() override;

  // The runner made again on the data directory as it stands now.
  void RebuildRunner();
  std::string DataFile(const std::string& name) const { return data_ + "/" + name; }

  // A fresh record as a run starts one: blank and unmodified, no field flags, no messages; the
  // edition set as the reader sets it, or left empty (as for records validated from memory)
  // for "".
  void NewRecord(const char* edition);
  // SetFieldValue for each pair, "?" unknown and "/" Not Applicable; "" leaves the field blank
  // but modified, as a record from memory may bring it. A field left out stays blank and
  // unmodified, as an absent or empty element leaves it in a file run.
  void Set(const TEXT_PAIRS& values) const;
  void AddRow(const char* list, const TEXT_PAIRS& values) const;
  // One row for each value, holding it in the element.
  void AddRows(const char* list, const char* element, const std::vector<std::string>& values) const;
  // The field (of the list's current row, for a path through "[]") failed while read.
  void MarkFailed(const char* path) const;

  // The record's countries loaded, then the rules in turn; the numbers they stored.
  NUMBERS Run(std::initializer_list<BUILTIN_RULE> rules);
  NUMBERS StoredNumbers() const;
  // "type|number|tag|text" of the stored messages; in the second build without those of the
  // process-measure rules (numbered from 10000), which end the built-in rules there and are
  // judged by their own tests.
  std::vector<std::string> MessagesWithoutProcessMeasures() const;
  NUMBERS NumbersWithoutProcessMeasures() const;

  MEM_DM_SCHEMA* Record() const { return record_->Get(); }
  BUILTIN_RULES_PROBE* Runner() const { return runner_; }
  QRV_MESSAGE_PROCESSOR* Store() const { return store_; }

 private:
  std::string data_;
  SCHEMA_FILE_RECORD* record_;
  QRV_MESSAGE_PROCESSOR* store_ = nullptr;
  BUILTIN_RULES_PROBE* runner_ = nullptr;
};
