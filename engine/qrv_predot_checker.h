// QRV_PREDOT_CHECKER: looks a record's AIS predot codes up in the 1998 and 2005 dictionaries of
// PDOTLKUP.IDX, keeping the per-record flag of the warning checks and the per-file flags of the
// aggregate checks.
#pragma once

#include <cstdint>

#include "datamodel/mem_dm_schema.h"
#include "datamodel/schema_field.h"
#include "engine/qrv_sxref.h"
#include "foundation/pool.h"

// PDOTLKUP.IDX (data directory), a QRV_SXREF file: one key "%s.%d.1" per predot of a dictionary,
// the year "1998" or "2005" and the predot's number without leading zeros (1998.450203.1); only
// the presence of a key counts, the values are not read.
class QRV_PREDOT_CHECKER : public NEW_VIA_POOL {
 public:
  static constexpr const char* kDictionary1998 = "1998";
  static constexpr const char* kDictionary2005 = "2005";

  // Made in a pool; the record is not owned. PDOTLKUP.IDX is opened read-only from DataPath (a
  // missing or damaged one ends the process). The per-file flags wait for ClearFileFlags.
  explicit QRV_PREDOT_CHECKER(MEM_DM_SCHEMA* record);
  ~QRV_PREDOT_CHECKER();
  QRV_PREDOT_CHECKER(const QRV_PREDOT_CHECKER&) = delete;
  QRV_PREDOT_CHECKER& operator=(const QRV_PREDOT_CHECKER&) = delete;

  void ClearRecordFlags() { found1998_ = 0; }
  // Found1998 from the current record: some valued predot is in the 1998 dictionary.
  void CheckRecord();

  // The nine per-file flags cleared.
  void ClearFileFlags();
  // The dictionaries of the record's valued predots and the group of its "AisVersion"; flags once
  // set stay set.
  void AccumulateRecord();
  // Derives the conditions of the file-level messages from what was accumulated.
  void EvaluateFile();
  // At least two of the four AIS version groups were seen.
  int16_t HasMixedAisVersions() const;

  // Sets the flag to 1 when the predot's number is a key of the dictionary; never clears it.
  void LookupPredot(const char* year, int16_t& flag, SCHEMA_FIELD* predot);

  int16_t Found1998() const { return found1998_; }
  int16_t Dictionary2005WithoutVersion6() const { return dictionary2005WithoutVersion6_; }
  int16_t Dictionary1998WithVersion6Only() const { return dictionary1998WithVersion6Only_; }
  int16_t FileFound1998() const { return fileFound1998_; }
  int16_t FileFound2005() const { return fileFound2005_; }
  int16_t BothDictionaries() const { return bothDictionaries_; }
  int16_t VersionGroup1Seen() const { return versionGroup1Seen_; }
  int16_t VersionGroup2Seen() const { return versionGroup2Seen_; }
  int16_t VersionGroup3To5Seen() const { return versionGroup3To5Seen_; }
  int16_t VersionGroup6Seen() const { return versionGroup6Seen_; }

 private:
  // Visits the current record's valued predots, the list moved to each row in turn.
  template <typename VISIT>
  void ForEachValuedPredot(VISIT&& visit);

  MEM_DM_SCHEMA* record_;
  int16_t found1998_ = 0;
  int16_t dictionary2005WithoutVersion6_ = 0;
  int16_t dictionary1998WithVersion6Only_ = 0;
  int16_t fileFound1998_ = 0;
  int16_t fileFound2005_ = 0;
  int16_t bothDictionaries_ = 0;
  int16_t versionGroup1Seen_ = 0;
  int16_t versionGroup2Seen_ = 0;
  int16_t versionGroup3To5Seen_ = 0;
  int16_t versionGroup6Seen_ = 0;
  QRV_SXREF* lookup_;
};
