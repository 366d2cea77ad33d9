/*
 * Supplies the lexer's raw bytes from a file or from memory, turning file failures into parse
 * exceptions.
 */
#include "foundation/xml_input.h"

#include <cstring>

#include "foundation/file_layer.h"
#include "foundation/xml_parse_exception.h"

XML_FILE_INPUT::~XML_FILE_INPUT() {
  if (handle_ >= 0) FileClose(handle_);
}

uint32_t XML_FILE_INPUT::Read(char* buffer, uint32_t count) {
  if (!opened_) {
    // Set before the open is tried: after a failed open, later reads throw again from the negative
    // handle without another attempt.
    opened_ = true;
    handle_ = FileOpen(fileName_, kAccessRead);
  }
  if (handle_ < 0) throw XML_PARSE_EXCEPTION(kXmlExceptionCannotOpen);
  const int32_t got = FileRead(handle_, buffer, count);
  if (got < 0) throw XML_PARSE_EXCEPTION(kXmlExceptionCannotRead);
  return static_cast<uint32_t>(got);
}

uint32_t XML_STRING_INPUT::Read(char* buffer, uint32_t count) {
  const size_t n = left_ < count ? left_ : count;
  std::memcpy(buffer, next_, n);
  next_ += n;
  left_ -= n;
  return static_cast<uint32_t>(n);
}
