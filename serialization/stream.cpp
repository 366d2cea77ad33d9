/*
 * Builds the output helpers on the virtual Write. Printf formats into a local buffer and hands the
 * text to WriteString, which measures it for CheckedWrite, where a short write becomes a failure.
 */
#include "serialization/stream.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/c_locale.h"

int32_t STREAM::Fail(const char* /*text*/, int32_t code) {
  if (code < 0) SetError(1);
  return code;
}

int32_t STREAM::CheckedWrite(const void* buffer, int32_t count) {
  const int32_t written = Write(buffer, count);
  if (written < 0) return written;
  // Bytes already written stay in the stream, so a caller that retries the whole buffer would
  // repeat them.
  if (written != count) {
    char text[80];
    std::snprintf(text, sizeof text, "CheckedWrite %ld failed - only wrote %ld\n",
                  static_cast<long>(count), static_cast<long>(written));
    Fail(text, -1);
    return -1;
  }
  return 0;
}

int32_t STREAM::WriteString(const char* text) {
  if (text == nullptr) return 0;
  const size_t length = std::strlen(text);
  // Write takes a 32-bit count, so a longer text is refused before the cast.
  if (length > INT32_MAX) return Fail("WriteString: text too long", -1);
  return CheckedWrite(text, static_cast<int32_t>(length));
}

int32_t STREAM::Printf(const char* format, ...) {
  char text[kStreamPrintfBuffer];
  va_list arguments;
  va_start(arguments, format);
  const int length = VFormatInCLocale(text, sizeof text, format, arguments);
  va_end(arguments);
  if (length < 0) return -1;
  return WriteString(text) < 0 ? -1 : 0;
}
