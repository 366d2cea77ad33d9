// LINK_ROW_SET_LIST_DATA_SOURCE: a host's list of linked rows with a current row, whose only
// export answers the current row's "Refresh" property.
#pragma once

#include <cstdint>

#include "datamodel/row_set_export.h"

// The head of each of the host's row records; a host's record may carry more behind it. One
// layout for every library, so that a host reads the same flag whichever library it loads.
struct LINK_ROW_SET_ROW_RECORD {
  // Nonzero: the row is to be refreshed.
  int16_t refresh = 0;
};

// GetProperty is defined inside the libraries; everything else here is inline.
class LINK_ROW_SET_LIST_DATA_SOURCE {
 public:
  LINK_ROW_SET_LIST_DATA_SOURCE(const LINK_ROW_SET_LIST_DATA_SOURCE&) = delete;
  LINK_ROW_SET_LIST_DATA_SOURCE& operator=(const LINK_ROW_SET_LIST_DATA_SOURCE&) = delete;

  // With a current row and the name "Refresh" (any case), writes "1" when the row's refresh flag
  // is set and "0" when it is not: at most size - 1 characters and a terminating zero, nothing
  // for a size of 0. Any other name, or no current row, writes nothing. Always -1.
  NTDS_ROW_SET_EXPORT int16_t GetProperty(const char* name, char* buffer, uint16_t size);

 protected:
  LINK_ROW_SET_LIST_DATA_SOURCE() = default;
  // The host owns its data sources; the libraries never delete one.
  ~LINK_ROW_SET_LIST_DATA_SOURCE() = default;

  // The host's row records (not owned; rowCount_ of them) and the index of the current row:
  // negative, or not below rowCount_, when there is none. A null record is no row.
  LINK_ROW_SET_ROW_RECORD* const* rows_ = nullptr;
  uint16_t rowCount_ = 0;
  int16_t currentRow_ = -1;
};
