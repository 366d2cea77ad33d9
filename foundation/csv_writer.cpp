// BASE_CSV_WRITER and CSV_WRITER: write comma-separated rows, quoting a field only when it has
// to be or when asked; the message logs of the one-shot functions and the test driver.
#include "foundation/csv_writer.h"

#include <charconv>
#include <cstring>

namespace {

// A log is written from start to end and never read back: a window of 32 KB writes it in one
// system call per 32 KB rather than per 512 bytes. The file's bytes are the same.
constexpr uint16_t kLogWindow = 32768;

}  // namespace

void BASE_CSV_WRITER::BeginField() {
  if (fieldCount_ > 0) cache_->PutChar(',');
  // Held at its top so that a row of more than 65,535 fields keeps its separators.
  if (fieldCount_ < UINT16_MAX) ++fieldCount_;
}

void BASE_CSV_WRITER::WriteInt(int32_t value, bool zeroAsEmpty) {
  BeginField();
  if (value == 0 && zeroAsEmpty) return;
  // The digits "%ld" writes, without the formatter.
  char text[16];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  cache_->PutBytes(text, static_cast<uint32_t>(end.ptr - text));
}

void BASE_CSV_WRITER::WriteString(const char* text, bool forceQuotes) {
  BeginField();
  if (text == nullptr) text = "";
  const bool special = std::strpbrk(text, ",\"\r\n") != nullptr;
  const bool quoted = special || forceQuotes;
  if (quoted) cache_->PutChar('"');
  if (!special) {
    // Neither a double quote to double nor a line feed to widen: the text as it stands.
    cache_->PutBytes(text, static_cast<uint32_t>(std::strlen(text)));
  } else {
    for (const char* p = text; *p != 0; ++p) {
      if (*p == '"') cache_->PutChar('"');
      cache_->PutChar(static_cast<unsigned char>(*p));
    }
  }
  if (quoted) cache_->PutChar('"');
}

void BASE_CSV_WRITER::EndRow() {
  cache_->PutChar('\n');
  fieldCount_ = 0;
}

CSV_WRITER::CSV_WRITER(const char* fileName, bool append)
    : BASE_CSV_WRITER(new (PoolOf(this)) TEXT_CACHE(fileName, append ? kOpenAppend : kOpenWriteNew,
                                                    kLogWindow, nullptr,
                                                    kCacheStandardFlags)) {}

CSV_WRITER::~CSV_WRITER() { delete cache_; }
