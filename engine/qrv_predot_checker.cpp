/*
 * Walks the AisCodes rows of the current record and looks each valued predot up by key, for two
 * separate uses. CheckRecord sets the per-record flag from the 1998 dictionary alone, while
 * AccumulateRecord gathers per-file flags from both dictionaries and the record's AisVersion. For
 * a file the order is ClearFileFlags, AccumulateRecord for each record, then EvaluateFile. Lookups
 * only raise flags, so ClearRecordFlags must come before CheckRecord or an earlier record's hit
 * remains.
 */
#include "engine/qrv_predot_checker.h"

#include <cstdio>

#include "engine/engine_frame.h"
#include "engine/record_lists.h"
#include "foundation/file_layer.h"

namespace {

constexpr const char* kPredotLookupFile = "PDOTLKUP.IDX";
constexpr uint16_t kLookupCachedBlocks = 3;
constexpr const char* kPredotKeyFormat = "%s.%d.1";
constexpr size_t kPredotKeySize = 64;
constexpr const char* kAisCodesPath = "AisCodes";
constexpr const char* kAisPredotPath = "AisCodes[].AisPredot";
constexpr const char* kAisVersionPath = "AisVersion";

}  // namespace

QRV_PREDOT_CHECKER::QRV_PREDOT_CHECKER(MEM_DM_SCHEMA* record) : record_(record) {
  ENGINE_FILE_PATH path;
  lookup_ = new (PoolOf(this))
      QRV_SXREF(MakeDataFilePath(kPredotLookupFile, path), kLookupCachedBlocks, kOpenRead, 0);
}

QRV_PREDOT_CHECKER::~QRV_PREDOT_CHECKER() { delete lookup_; }

template <typename VISIT>
void QRV_PREDOT_CHECKER::ForEachValuedPredot(VISIT&& visit) {
  SCHEMA_REPEATING_FIELD* codes = GetRepeatingField(record_, kAisCodesPath);
  // The current row's field: the same object holds each row's value in turn.
  SCHEMA_FIELD* predot = record_->GetField(kAisPredotPath);
  // A negative row ends the walk, so an empty list visits nothing.
  for (int16_t row = codes->First(); row >= 0; row = codes->Next()) {
    if (predot->IsValued() != 0) visit(predot);
  }
}

void QRV_PREDOT_CHECKER::CheckRecord() {
  ForEachValuedPredot([this](SCHEMA_FIELD* predot) {
    LookupPredot(kDictionary1998, found1998_, predot);
  });
}

void QRV_PREDOT_CHECKER::ClearFileFlags() {
  dictionary2005WithoutVersion6_ = 0;
  dictionary1998WithVersion6Only_ = 0;
  fileFound1998_ = 0;
  fileFound2005_ = 0;
  bothDictionaries_ = 0;
  versionGroup1Seen_ = 0;
  versionGroup2Seen_ = 0;
  versionGroup3To5Seen_ = 0;
  versionGroup6Seen_ = 0;
}

void QRV_PREDOT_CHECKER::AccumulateRecord() {
  ForEachValuedPredot([this](SCHEMA_FIELD* predot) {
    LookupPredot(kDictionary1998, fileFound1998_, predot);
    LookupPredot(kDictionary2005, fileFound2005_, predot);
  });
  SCHEMA_FIELD* version = record_->GetField(kAisVersionPath);
  // A record without a version has still counted its predots above; it just adds no version group.
  if (version->IsValued() == 0) return;
  switch (version->GetLong()) {
    case 1:
      versionGroup1Seen_ = 1;
      break;
    case 2:
      versionGroup2Seen_ = 1;
      break;
    case 3:
    case 4:
    case 5:
      versionGroup3To5Seen_ = 1;
      break;
    case 6:
      versionGroup6Seen_ = 1;
      break;
    default:
      break;
  }
}

void QRV_PREDOT_CHECKER::EvaluateFile() {
  // Versions 3 and 6 together raise neither of these two conditions. A file with no valued version
  // at all counts as one without version 6, so a 2005 predot raises the first.
  if (versionGroup6Seen_ == 0 && fileFound2005_ == 1) {
    dictionary2005WithoutVersion6_ = 1;
  } else if (versionGroup6Seen_ == 1 && versionGroup3To5Seen_ == 0 && fileFound1998_ == 1) {
    dictionary1998WithVersion6Only_ = 1;
  }
  if (fileFound1998_ == 1 && fileFound2005_ == 1) bothDictionaries_ = 1;
}

int16_t QRV_PREDOT_CHECKER::HasMixedAisVersions() const {
  // Groups are counted, not versions: 3 and 5 share one group and give 0, while 2 and 4 give 1.
  const int groups = (versionGroup1Seen_ != 0) + (versionGroup2Seen_ != 0) +
                     (versionGroup3To5Seen_ != 0) + (versionGroup6Seen_ != 0);
  return groups >= 2 ? 1 : 0;
}

void QRV_PREDOT_CHECKER::LookupPredot(const char* year, int16_t& flag, SCHEMA_FIELD* predot) {
  char key[kPredotKeySize];
  std::snprintf(key, sizeof key, kPredotKeyFormat, year, static_cast<int>(predot->GetLong()));
  if (lookup_->Exists(key) == 1) flag = 1;
}
