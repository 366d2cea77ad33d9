// BASE_CSV_WRITER and CSV_WRITER: write comma-separated rows, quoting a field only when it has
// to be or when asked; the message logs of the one-shot functions and the test driver.
#pragma once

#include <cstdint>

#include "foundation/file_layer.h"
#include "foundation/pool.h"
#include "foundation/text_cache.h"

// Rows end in carriage return and line feed (the text cache's rule). A field holding a comma, a
// double quote, a carriage return or a line feed is written between double quotes with each
// double quote doubled.
class BASE_CSV_WRITER : public NEW_VIA_POOL {
 public:
  // value as "%ld", or nothing when it is 0 and zeroAsEmpty is set.
  void WriteInt(int32_t value, bool zeroAsEmpty);
  // No text counts as empty; forceQuotes quotes any text.
  void WriteString(const char* text, bool forceQuotes);
  void EndRow();

 protected:
  explicit BASE_CSV_WRITER(TEXT_CACHE* cache) : cache_(cache) {}
  BASE_CSV_WRITER(const BASE_CSV_WRITER&) = delete;
  BASE_CSV_WRITER& operator=(const BASE_CSV_WRITER&) = delete;

  void BeginField();

  uint16_t fieldCount_ = 0;
  TEXT_CACHE* cache_;
};

class CSV_WRITER : public BASE_CSV_WRITER {
 public:
  // Made in a pool; the file is created or emptied, or with append opened (or created) to write
  // at its end. A file that cannot be created is fatal.
  CSV_WRITER(const char* fileName, bool append);
  ~CSV_WRITER();
};
