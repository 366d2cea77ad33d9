// TOKEN_LIST_READER: reads a rule table file line by line and field by field with the CSV
// reader, storing each field of a line as a column text of an item of the table's manager.
#pragma once

#include <cstdint>

#include "engine/token_list_manager.h"
#include "foundation/csv_reader.h"
#include "foundation/pool.h"

// A field keeps at most 511 characters; the rest of a longer one is skipped.
inline constexpr uint16_t kTokenBufferSize = 512;

class TOKEN_LIST_READER : public NEW_VIA_POOL {
 public:
  // Made in a pool, which also holds its CSV reader; a file that cannot be opened for reading
  // ends the process. The manager is not owned.
  TOKEN_LIST_READER(const char* fileName, TOKEN_LIST_MANAGER* manager);
  ~TOKEN_LIST_READER();
  TOKEN_LIST_READER(const TOKEN_LIST_READER&) = delete;
  TOKEN_LIST_READER& operator=(const TOKEN_LIST_READER&) = delete;

  // 0 at the next line, -1 at the end of the file.
  int16_t NextLine();
  // 0 with the next field of the line in the token buffer, -1 at the end of the line.
  int16_t NextToken();
  // Every field of the line as column 0, 1, 2, ... of the item. A field that cannot be stored
  // (column 16 or more) does not stop the reading of the line, but makes the result -1.
  int16_t ReadItem(TOKEN_LIST_ITEM* item);

 private:
  CSV_READER* reader_;
  TOKEN_LIST_MANAGER* manager_;
  char token_[kTokenBufferSize];
};
