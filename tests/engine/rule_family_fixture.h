// The rule-table families of the warning checks on a copy of the sample data directory whose
// eleven tables hold only their header until a test writes rows: a runner with the families in
// reach, the field-status store open as in a run, and records filled from readable values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/qrv_warning_checks_runner.h"
#include "tests/engine/engine_data_files.h"
#include "tests/engine/engine_test_fixture.h"

// The runner with the eleven families callable one by one.
class RULE_FAMILY_RUNNER : public QRV_WARNING_CHECKS_RUNNER {
 public:
  using QRV_WARNING_CHECKS_RUNNER::CheckDateEarlyTable;
  using QRV_WARNING_CHECKS_RUNNER::CheckDateLateTable;
  using QRV_WARNING_CHECKS_RUNNER::CheckDateRangeTable;
  using QRV_WARNING_CHECKS_RUNNER::CheckIfValue1Table;
  using QRV_WARNING_CHECKS_RUNNER::CheckIfValue2Table;
  using QRV_WARNING_CHECKS_RUNNER::CheckIfValue3Table;
  using QRV_WARNING_CHECKS_RUNNER::CheckIntegerRangeTable;
  using QRV_WARNING_CHECKS_RUNNER::CheckSameDateEarlyTimeTable;
  using QRV_WARNING_CHECKS_RUNNER::CheckSameDateLateTimeTable;
  using QRV_WARNING_CHECKS_RUNNER::CheckStayDifferenceTable;
  using QRV_WARNING_CHECKS_RUNNER::CheckTotalStayTable;
  using QRV_WARNING_CHECKS_RUNNER::QRV_WARNING_CHECKS_RUNNER;
};
using RULE_FAMILY = void (RULE_FAMILY_RUNNER::*)();

using TEXTS = std::vector<std::string>;

// A list row of a record: the list's path and the values of the row's fields.
struct LIST_ROW {
  std::string list;
  TEXT_PAIRS fields;
};

class RULE_FAMILY_TEST : public ENGINE_TEST {
 protected:
  RULE_FAMILY_TEST();
  ~RULE_FAMILY_TEST() override;

  // The table file with a header line and the rows (lines ending in a line feed). Tables are
  // read when the runner is made: write them before the first Runner().
  void WriteTable(const char* file, const std::string& rows);
  // Made on first use, with the tables written so far.
  RULE_FAMILY_RUNNER* Runner();

  // The record and its field flags as a run starts a record, then filled. Values as
  // SetFieldValue takes them ("" blank, "?" unknown, "/" inappropriate, else the text), and also
  // "~" blank and modified; a leading "!" also flags the field failed, as the reader flags a
  // field whose value it could not place ("!" alone: blank and failed).
  void Fill(const TEXT_PAIRS& fields, const std::vector<LIST_ROW>& rows = {});
  // The findings of one family on the filled record, as "type|number|tag|text", the store
  // emptied first.
  TEXTS Check(RULE_FAMILY family);
  // Only the message numbers of the findings, in order.
  std::vector<uint32_t> Numbers(RULE_FAMILY family);
  QRV_MESSAGE_PROCESSOR* Store() const { return store_; }
  MEM_DM_SCHEMA* Record() const { return record_->Get(); }
  CAPTURED_MESSAGES* Lines() const { return lines_; }

 private:
  void SetValue(const std::string& path, const std::string& value);

  std::string data_;
  SCHEMA_FILE_RECORD* record_ = nullptr;
  QRV_MESSAGE_PROCESSOR* store_ = nullptr;
  CAPTURED_MESSAGES* lines_ = nullptr;
  RULE_FAMILY_RUNNER* runner_ = nullptr;
};

// The message numbers of "type|number|tag|text" findings.
std::vector<uint32_t> MessageNumbers(const TEXTS& messages);
