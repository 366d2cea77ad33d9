// QRV_AGGREGATE_CHECKS_RUNNER: the file-level checks across the records of one submission
// (messages 9901 to 9908), accumulated record by record while active and finished at the end.
#pragma once

#include <cstdint>

#include "datamodel/mem_dm_schema.h"
#include "engine/qrv_message_processor.h"
#include "engine/qrv_predot_checker.h"
#include "engine/qrv_sxref.h"
#include "engine/qrv_temporary_file.h"
#include "foundation/pool.h"

// Record identity, one key of the record-id index with an empty value:
//
//   "RECORD_ID_CHECK.%s:%s:%f"   FacilityId, PatientId (whole texts) and the day number of
//                                LastModifiedDateTime with six decimals
//
// A key of up to kMaxPlainIdentityKey characters is stored as it stands. A longer one, which long
// identifiers give, is stored as its first kIdentityKeyPrefix characters, "#" and the 16
// lower-case hexadecimal digits of the 64-bit FNV-1a digest of the whole key (the form of the
// field-status keys): exactly kMaxPlainIdentityKey characters, distinct for distinct identities
// but by a digest collision. No record can so end the process.
inline constexpr uint32_t kMaxPlainIdentityKey = QRV_SXREF::kMaxTexts;
inline constexpr uint32_t kIdentityKeyDigestLength = 17;
inline constexpr uint32_t kIdentityKeyPrefix = kMaxPlainIdentityKey - kIdentityKeyDigestLength;
using RECORD_IDENTITY_KEY = char[kMaxPlainIdentityKey + 1];

// The pool of the record-id index and its file, made at the first Start.
inline constexpr int32_t kAggregateIndexPoolSize = 8192;

// A runner that lies in a pool gives the index's pool back when that pool drops it without its
// destructor (a run left open at the library's unload).
class QRV_AGGREGATE_CHECKS_RUNNER : public NEW_VIA_POOL, private POOL_HEAP_OWNER {
 public:
  // The messages, raised by number (type, tag and text from MESSAGES.IDX).
  static constexpr uint32_t kMixedFacilities = 9901;
  static constexpr uint32_t kMixedArrivalYears = 9902;
  static constexpr uint32_t kDuplicateRecord = 9903;
  static constexpr uint32_t kMixedAisVersions = 9904;
  static constexpr uint32_t kMixedPredotDictionaries = 9905;
  static constexpr uint32_t kPredotDictionary2005 = 9906;
  static constexpr uint32_t kPredotDictionary1998 = 9907;
  static constexpr uint32_t kComplicationRate = 9908;
  // Reported flags 0 to 32; flag n (1 to 7) is set once message 9900 + n was raised.
  static constexpr uint16_t kReportedFlags = 33;

  // Made in the run's pool, with its own predot checker right after it (PDOTLKUP.IDX opened from
  // DataPath, its per-file flags cleared). Neither the record nor the store is owned. Inactive
  // until Start.
  QRV_AGGREGATE_CHECKS_RUNNER(MEM_DM_SCHEMA* record, QRV_MESSAGE_PROCESSOR* store);
  // The predot checker, the record-id index and its file (deleted), in this order.
  ~QRV_AGGREGATE_CHECKS_RUNNER() override;
  QRV_AGGREGATE_CHECKS_RUNNER(const QRV_AGGREGATE_CHECKS_RUNNER&) = delete;
  QRV_AGGREGATE_CHECKS_RUNNER& operator=(const QRV_AGGREGATE_CHECKS_RUNNER&) = delete;

  // Clear, then active. The record-id index is made at the first Start, in TempPath.
  void Start();
  // Not active; the accumulated state stays for a later Finish.
  void Stop() { active_ = 0; }
  // ResetState, then the aggregate store emptied.
  void Clear();
  // While active: 9901, 9902, 9903 as the record gives them, its predots, its complications. 0.
  int16_t CheckRecord();
  // The end-of-file checks 9904 to 9908, active or not. 0.
  int16_t Finish();

  // Flag n of 0 to 32; 0 for any larger n, which MarkReported and ClearReported ignore.
  int16_t IsReported(uint16_t n) const { return n < kReportedFlags ? reported_[n] : 0; }
  void MarkReported(uint16_t n) {
    if (n < kReportedFlags) reported_[n] = 1;
  }
  void ClearReported(uint16_t n) {
    if (n < kReportedFlags) reported_[n] = 0;
  }

  int16_t IsActive() const { return active_; }
  uint32_t RecordsChecked() const { return records_; }
  uint32_t RecordsWithOpenComplications() const { return recordsWithOpenComplications_; }
  // The per-file dictionary and version flags behind 9904 to 9907.
  const QRV_PREDOT_CHECKER* PredotChecker() const { return predotChecker_; }
  // The stored key of a record identity (see above).
  static char* RecordIdentityKey(const char* facility, const char* patient, double lastModified,
                                 RECORD_IDENTITY_KEY& key);

 private:
  void ResetState();
  void CheckFacilityId();
  void CheckArrivalYear();
  void CheckDuplicateRecordId();
  void AccumulatePredots();
  void CountComplications();
  void FinishChecks();
  // The flag's message, once per reset.
  void Report(uint16_t flag, uint32_t messageNumber);
  void OpenRecordIdIndex();
  // The index's pool whole, the index with it; its file stays, as at any stop without
  // destructors, and the predot checker lies in the run's pool.
  void ReleaseHeap() override;

  MEM_DM_SCHEMA* record_;
  QRV_MESSAGE_PROCESSOR* store_;
  int16_t active_ = 0;
  // Made at the first Start, in a pool of their own: a run's pool holds objects made after the
  // runner by then.
  POOL* indexPool_ = nullptr;
  QRV_TEMPORARY_FILE* indexFile_ = nullptr;
  QRV_SXREF* recordIds_ = nullptr;
  int16_t reported_[kReportedFlags] = {};
  char firstFacility_[256] = "";
  int16_t firstFacilityPending_ = 1;
  uint16_t firstArrivalYear_ = 0;
  int16_t firstYearPending_ = 1;
  QRV_PREDOT_CHECKER* predotChecker_;
  uint32_t records_ = 0;
  uint32_t recordsWithOpenComplications_ = 0;
};
