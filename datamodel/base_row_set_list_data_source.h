// BASE_ROW_SET_LIST_DATA_SOURCE: a list data source that reads one column of a host's row set row
// by row; the host's class derived from it supplies the open, close and after-open operations.
#pragma once

#include <cstdint>

#include "datamodel/row_set.h"
#include "datamodel/row_set_export.h"

// The members marked NTDS_ROW_SET_EXPORT are defined inside the libraries; everything else here is
// inline, so a host's derived class needs nothing else from them. Results are signed 16-bit
// statuses.
class BASE_ROW_SET_LIST_DATA_SOURCE {
 public:
  BASE_ROW_SET_LIST_DATA_SOURCE(const BASE_ROW_SET_LIST_DATA_SOURCE&) = delete;
  BASE_ROW_SET_LIST_DATA_SOURCE& operator=(const BASE_ROW_SET_LIST_DATA_SOURCE&) = delete;

  // OpenByName, then AfterOpen when it did not fail: 0, or -1 when the open answered negative.
  NTDS_ROW_SET_EXPORT int16_t OpenList(const char* name);
  // Close's answer.
  NTDS_ROW_SET_EXPORT int16_t CloseList();
  // Reads the column of the current row into the buffer (size passed on to the row object) and
  // advances the row set, whose answer becomes the position state: 0; -3 when the position state
  // is negative (the row set is not asked); -1 when the current-row check answers negative, the
  // row set has no row object or the read fails (the row set does not advance).
  NTDS_ROW_SET_EXPORT int16_t GetData(char* buffer, uint16_t size);
  // Restarts the row set and answers its position check; the position state becomes 0 when the
  // check answered 0, else -1.
  NTDS_ROW_SET_EXPORT int16_t Rewind();
  // This data source has no properties: -1, the buffer untouched.
  NTDS_ROW_SET_EXPORT int16_t GetProperty(const char* name, char* buffer, uint16_t size);

 protected:
  // Without a row set GetData and Rewind answer -1. There is no current row until Rewind finds
  // one.
  explicit BASE_ROW_SET_LIST_DATA_SOURCE(ROW_SET* rowSet = nullptr, uint16_t column = 0)
      : rowSet_(rowSet), column_(column) {}
  // The host owns its data sources; the libraries never delete one.
  ~BASE_ROW_SET_LIST_DATA_SOURCE() = default;

  // The host's operations, in slot order. Told after a successful OpenByName.
  virtual void AfterOpen() = 0;
  // Opens the list of that name: negative on failure.
  virtual int16_t OpenByName(const char* name) = 0;
  virtual int16_t Close() = 0;

  // The row set read (not owned), the column read from each row, and the position state: 0 on a
  // row, negative when there is no current row.
  ROW_SET* rowSet_;
  uint16_t column_;
  int16_t positionState_ = -1;
};
