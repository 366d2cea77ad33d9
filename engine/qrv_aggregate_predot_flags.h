// QRV_AGGREGATE_PREDOT_FLAGS: what the aggregate checks read of an AIS predot checker, its
// per-file dictionary and version flags, accumulated record by record and evaluated at the end.
#pragma once

#include <cstdint>

#include "foundation/pool.h"

// The aggregate checks own the object behind this interface and delete it before anything else
// of theirs, so it is taken from the aggregate checks' pool right after them. The flags answer
// 1 or 0.
class QRV_AGGREGATE_PREDOT_FLAGS : public NEW_VIA_POOL {
 public:
  QRV_AGGREGATE_PREDOT_FLAGS() = default;
  virtual ~QRV_AGGREGATE_PREDOT_FLAGS() = default;
  QRV_AGGREGATE_PREDOT_FLAGS(const QRV_AGGREGATE_PREDOT_FLAGS&) = delete;
  QRV_AGGREGATE_PREDOT_FLAGS& operator=(const QRV_AGGREGATE_PREDOT_FLAGS&) = delete;

  // All per-file flags 0.
  virtual void ClearFileFlags() = 0;
  // Adds the dictionaries of the current record's predots and its AIS version group.
  virtual void AccumulateRecord() = 0;
  // Derives the three file conditions from what was accumulated.
  virtual void EvaluateFile() = 0;

  // At least two AIS version groups were seen (message 9904).
  virtual int16_t HasMixedAisVersions() = 0;
  // Predots of both dictionaries (9905).
  virtual int16_t BothDictionaries() = 0;
  // Predots of the 2005 dictionary and no record of AIS version 6 (9906).
  virtual int16_t Dictionary2005WithoutVersion6() = 0;
  // Predots of the 1998 dictionary while version 6 is the only group of versions 3 to 6 (9907).
  virtual int16_t Dictionary1998WithVersion6Only() = 0;
};
