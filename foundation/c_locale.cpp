// The C locale for number conversion, number formatting, character classes and regular
// expressions, whatever locale the host process set, and the range-checked number readers.
#include "foundation/c_locale.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/fatal_error.h"

namespace {

// Owned by a plain static object (not a function-local static of an inline function), so an
// unloaded library frees it and leaves no unique symbol behind.
class C_LOCALE_HOLDER {
 public:
  ~C_LOCALE_HOLDER() {
    // Code that runs later in the process's exit (a library's unload routine) makes a new one.
    if (locale_ != nullptr) freelocale(locale_);
    locale_ = nullptr;
  }
  locale_t Get() {
    if (locale_ == nullptr) {
      locale_ = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
      if (locale_ == nullptr) FatalError("Can not create the C locale");
    }
    return locale_;
  }

 private:
  locale_t locale_ = nullptr;
};

C_LOCALE_HOLDER holder;

template <typename T>
bool ParseRanged(const char* text, T& value, const char** end, int64_t low, int64_t high) {
  int64_t wide;
  if (!ParseInt64(text, wide, end) || wide < low || wide > high) return false;
  value = static_cast<T>(wide);
  return true;
}

// Whether a conversion read something and, when the whole text is wanted, all of it.
bool AcceptEnd(const char* text, char* stop, const char** end) {
  if (stop == text) return false;
  if (end == nullptr) return *stop == 0;
  *end = stop;
  return true;
}

// Whether strtod read a hexadecimal number: the system's number texts are decimal, and no decimal
// form holds an x.
bool ReadHexadecimal(const char* text, const char* stop) {
  for (const char* p = text; p < stop; ++p) {
    if (*p == 'x' || *p == 'X') return true;
  }
  return false;
}

}  // namespace

locale_t CLocale() { return holder.Get(); }

bool ParseInt64(const char* text, int64_t& value, const char** end) {
  if (text == nullptr) return false;
  char* stop = nullptr;
  errno = 0;
  const long long read = strtoll_l(text, &stop, 10, CLocale());
  if (errno == ERANGE || !AcceptEnd(text, stop, end)) return false;
  value = static_cast<int64_t>(read);
  return true;
}

bool ParseInt32(const char* text, int32_t& value, const char** end) {
  return ParseRanged(text, value, end, INT32_MIN, INT32_MAX);
}

bool ParseUInt32(const char* text, uint32_t& value, const char** end) {
  return ParseRanged(text, value, end, 0, UINT32_MAX);
}

bool ParseInt16(const char* text, int16_t& value, const char** end) {
  return ParseRanged(text, value, end, INT16_MIN, INT16_MAX);
}

bool ParseUInt16(const char* text, uint16_t& value, const char** end) {
  return ParseRanged(text, value, end, 0, UINT16_MAX);
}

bool ParseDouble(const char* text, double& value, const char** end) {
  if (text == nullptr) return false;
  char* stop = nullptr;
  errno = 0;
  const double read = strtod_l(text, &stop, CLocale());
  if (ReadHexadecimal(text, stop) || !AcceptEnd(text, stop, end) || !std::isfinite(read)) {
    return false;
  }
  if (errno == ERANGE && std::fabs(read) == HUGE_VAL) return false;
  value = read;
  return true;
}

int32_t ReadLongLikeAtol(const char* text) {
  if (text == nullptr) return 0;
  const long long value = strtoll_l(text, nullptr, 10, CLocale());
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

double ReadDoubleLikeAtof(const char* text) {
  if (text == nullptr) return 0.0;
  return strtod_l(text, nullptr, CLocale());
}

int FormatInCLocale(char* buffer, size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = VFormatInCLocale(buffer, size, format, arguments);
  va_end(arguments);
  return length;
}

int VFormatInCLocale(char* buffer, size_t size, const char* format, va_list arguments) {
  CLocaleScope scope;
  return std::vsnprintf(size == 0 ? nullptr : buffer, size, format, arguments);
}
