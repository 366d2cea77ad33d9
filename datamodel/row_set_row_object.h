// ROW_SET_ROW_OBJECT: one row of a host's row set as the row-set list data source reads it,
// implemented by the host. Hosts are compiled against this header, so the slot order holds.
#pragma once

#include <cstdint>

class ROW_SET_ROW_OBJECT {
 public:
  ROW_SET_ROW_OBJECT(const ROW_SET_ROW_OBJECT&) = delete;
  ROW_SET_ROW_OBJECT& operator=(const ROW_SET_ROW_OBJECT&) = delete;

  // Writes the column's value into the buffer of that size; negative on failure.
  virtual int16_t ReadColumn(uint16_t column, char* buffer, uint16_t size) = 0;

 protected:
  ROW_SET_ROW_OBJECT() = default;
  // The host owns its row objects; the libraries never delete one.
  ~ROW_SET_ROW_OBJECT() = default;
};
