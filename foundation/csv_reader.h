// CSV_READER: reads a comma-separated text file field by field with one character of look-ahead,
// for the rule tables and the list limits.
#pragma once

#include <cstdint>

#include "foundation/file_layer.h"
#include "foundation/pool.h"
#include "foundation/text_cache.h"

// The format read: lines end at a line feed (carriage returns and byte 26 never reach the
// reader); fields are separated by commas; a field that starts with a double quote is quoted,
// ends at a double quote followed by a comma or the line end, and turns two double quotes into
// one; quoted fields never span lines; a comma at the end of a line adds an empty field. A byte
// 255 reads as the end of the file; a byte 0 is an ordinary character of its field.
class CSV_READER : public NEW_VIA_POOL {
 public:
  // Made in a pool; the file must exist (a missing one is fatal). value is kept and not used.
  CSV_READER(const char* fileName, uint16_t value);
  ~CSV_READER();
  CSV_READER(const CSV_READER&) = delete;
  CSV_READER& operator=(const CSV_READER&) = delete;

  // Back to the start of the file, before the first line.
  void Rewind();
  // 0 at the start of the next line, -1 at the end of the file; called before the first line.
  int16_t NextRecord();
  // 0 with the next field of the line in buffer (at most size - 1 characters and a zero; nothing
  // written for size 0), -1 when the line has no more fields.
  int16_t ReadField(char* buffer, uint16_t size);

  uint16_t Value() const { return value_; }

 private:
  static constexpr uint8_t kEndOfFile = 255;

  void Advance() {
    current_ = next_;
    next_ = static_cast<uint8_t>(cache_->GetChar());
  }
  static bool EndsLine(uint8_t c) { return c == '\n' || c == kEndOfFile; }
  static bool EndsQuotedField(uint8_t c) { return c == ',' || EndsLine(c); }

  uint16_t value_;
  TEXT_CACHE* cache_;
  uint8_t current_ = '\n';
  uint8_t next_ = '\n';
  // An empty last field (behind a comma that ended the line) is still to be delivered. Kept apart
  // from the characters, every one of which may occur in a field.
  bool pendingEmptyField_ = false;
  char* out_ = nullptr;
  uint16_t room_ = 0;
};
