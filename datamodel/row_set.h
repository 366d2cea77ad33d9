// ROW_SET: a host's set of rows with a position, walked by the row-set list data source and
// implemented by the host. Hosts are compiled against this header, so the slot order holds.
#pragma once

#include <cstdint>

#include "datamodel/row_set_row_object.h"

class ROW_SET {
 public:
  ROW_SET(const ROW_SET&) = delete;
  ROW_SET& operator=(const ROW_SET&) = delete;

  // The object of the current row; it stays the row set's.
  virtual ROW_SET_ROW_OBJECT* GetRowObject() = 0;
  // After Restart: 0 when the set stands on a row, anything else when it has none.
  virtual int16_t CheckPosition() = 0;
  // Back before the first row, ready for CheckPosition.
  virtual void Restart() = 0;
  // Moves to the next row: 0 when there is one, negative past the last.
  virtual int16_t Advance() = 0;
  // Whether the current row can be read: negative when it cannot.
  virtual int16_t CheckCurrentRow() = 0;

 protected:
  ROW_SET() = default;
  // The host owns its row sets; the libraries never delete one.
  ~ROW_SET() = default;
};
