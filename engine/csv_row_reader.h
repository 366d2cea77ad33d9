// CSV_ROW_READER: reads the rows of a CSV file without header into a fixed number of columns of
// fixed width, each column's text trimmed of its surrounding blanks (MaxListSize.csv).
#pragma once

#include <cstdint>

#include "foundation/csv_reader.h"
#include "foundation/pool.h"

class CSV_ROW_READER : public NEW_VIA_POOL {
 public:
  // ReadRow's results.
  static constexpr int16_t kRowRead = 0;
  static constexpr int16_t kEndOfFile = -1;
  // A line with fewer fields than columns, a blank line included: the caller may skip it and
  // read on.
  static constexpr int16_t kShortRow = -2;

  // Made in a pool, which also holds the CSV reader and the column buffers (width + 1 bytes
  // each); a file that cannot be opened for reading ends the process.
  CSV_ROW_READER(const char* fileName, uint16_t columnCount, const uint16_t* widths);
  ~CSV_ROW_READER();
  CSV_ROW_READER(const CSV_ROW_READER&) = delete;
  CSV_ROW_READER& operator=(const CSV_ROW_READER&) = delete;

  // The next line: each column k keeps at most width k characters of its field, trimmed of one
  // trailing line feed and of leading and trailing blanks; fields behind the last column are not
  // read. The first line is a row (there is no header). For a short row the columns before the
  // missing one hold this line's texts, the others those of the row before.
  int16_t ReadRow();

  uint16_t ColumnCount() const { return columnCount_; }
  // The text of column k of the last row read; empty before the first.
  const char* ColumnText(uint16_t column) const {
    return column < columnCount_ ? columnTexts_[column] : "";
  }

 private:
  uint16_t columnCount_;
  CSV_READER* reader_;
  uint16_t* bufferSizes_;
  char** buffers_;
  const char** columnTexts_;
};
