// CSV_READER: reads a comma-separated text file field by field with one character of look-ahead,
// for the rule tables and the list limits.
#include "foundation/csv_reader.h"

CSV_READER::CSV_READER(const char* fileName, uint16_t value)
    : value_(value),
      cache_(new (PoolOf(this)) TEXT_CACHE(fileName, kOpenRead, kStandardWindow, nullptr,
                                           kCacheStandardFlags)) {
  Rewind();
}

CSV_READER::~CSV_READER() { delete cache_; }

void CSV_READER::Rewind() {
  cache_->Rewind();
  pendingEmptyField_ = false;
  next_ = '\n';
  Advance();
}

int16_t CSV_READER::NextRecord() {
  pendingEmptyField_ = false;
  while (!EndsLine(current_)) Advance();
  if (current_ == '\n') Advance();
  return current_ == kEndOfFile ? -1 : 0;
}

int16_t CSV_READER::ReadField(char* buffer, uint16_t size) {
  if (EndsLine(current_) && !pendingEmptyField_) return -1;
  out_ = buffer;
  room_ = size == 0 ? 0 : static_cast<uint16_t>(size - 1);
  const auto copy = [this](uint8_t c) {
    if (room_ > 0) {
      *out_++ = static_cast<char>(c);
      --room_;
    }
  };
  if (pendingEmptyField_) {
    pendingEmptyField_ = false;
  } else if (current_ == '"') {
    Advance();
    while (!EndsLine(current_)) {
      if (current_ == '"') {
        if (EndsQuotedField(next_)) {
          Advance();
          break;
        }
        // Two double quotes give one; a lone one is kept as it stands.
        if (next_ == '"') Advance();
      }
      copy(current_);
      Advance();
    }
  } else {
    while (current_ != ',' && !EndsLine(current_)) {
      copy(current_);
      Advance();
    }
  }
  if (current_ == ',') {
    // A comma that ends the line leaves an empty field behind it.
    pendingEmptyField_ = EndsLine(next_);
    Advance();
  }
  if (size > 0) *out_ = 0;
  return 0;
}
