// QRV_PREDOT_CHECKER_FILE_FLAGS: the aggregate checks' view of a predot checker that another
// object owns: its per-file dictionary and version flags, without its per-record flag.
#pragma once

#include <cstdint>

#include "engine/qrv_aggregate_predot_flags.h"
#include "engine/qrv_predot_checker.h"

// The checker's per-record flag (the warning checks' message 7004) and its per-file flags (the
// aggregate checks' 9904 to 9907) are separate fields, so one checker, and one open PDOTLKUP.IDX,
// serves both. The checker must outlive this object: the record processor makes the warning
// checks runner, which owns it, before the aggregate checks and destroys it after them.
class QRV_PREDOT_CHECKER_FILE_FLAGS : public QRV_AGGREGATE_PREDOT_FLAGS {
 public:
  explicit QRV_PREDOT_CHECKER_FILE_FLAGS(QRV_PREDOT_CHECKER* checker) : checker_(checker) {}
  ~QRV_PREDOT_CHECKER_FILE_FLAGS() override = default;

  void ClearFileFlags() override { checker_->ClearFileFlags(); }
  void AccumulateRecord() override { checker_->AccumulateRecord(); }
  void EvaluateFile() override { checker_->EvaluateFile(); }

  int16_t HasMixedAisVersions() override { return checker_->HasMixedAisVersions(); }
  int16_t BothDictionaries() override { return checker_->BothDictionaries(); }
  int16_t Dictionary2005WithoutVersion6() override {
    return checker_->Dictionary2005WithoutVersion6();
  }
  int16_t Dictionary1998WithVersion6Only() override {
    return checker_->Dictionary1998WithVersion6Only();
  }

 private:
  QRV_PREDOT_CHECKER* checker_;
};
