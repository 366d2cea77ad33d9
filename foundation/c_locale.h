// The C locale for number conversion, number formatting, character classes and regular
// expressions, whatever locale the host process set, and the range-checked number readers.
#pragma once

#include <locale.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// The process-wide C locale object, made on first use and freed at exit.
locale_t CLocale();

// Makes the C locale the calling thread's locale until the end of the scope.
class CLocaleScope {
 public:
  CLocaleScope() : previous_(uselocale(CLocale())) {}
  ~CLocaleScope() { uselocale(previous_); }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

// Decimal readers in the C locale. Leading blanks and a sign are read as strtoll and strtod read
// them. With end null the whole text must be the number; otherwise end receives the first
// character behind it. They answer false, leaving value untouched, when no number is there or it
// lies outside the type's range (an unsigned reader refuses a negative number).
bool ParseInt64(const char* text, int64_t& value, const char** end = nullptr);
bool ParseInt32(const char* text, int32_t& value, const char** end = nullptr);
bool ParseUInt32(const char* text, uint32_t& value, const char** end = nullptr);
bool ParseInt16(const char* text, int16_t& value, const char** end = nullptr);
bool ParseUInt16(const char* text, uint16_t& value, const char** end = nullptr);
// Finite decimal values only: an overflow, "inf", "nan" and hexadecimal forms ("0x10") are
// refused; an underflow reads as the tiny or zero value strtod gives.
bool ParseDouble(const char* text, double& value, const char** end = nullptr);

// The leading number of a text, as atol and atof read it in the C locale: leading white space
// and a sign, then the digits up to the first other character; 0 when there is no number. A
// value beyond 32 bits saturates at the nearer limit.
int32_t ReadLongLikeAtol(const char* text);
// As strtod in the C locale; 0.0 when there is no number.
double ReadDoubleLikeAtof(const char* text);

// vsnprintf in the C locale: at most size - 1 characters and a terminating zero (nothing for
// size 0). Answers the length the whole text would have, as vsnprintf does.
int FormatInCLocale(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int VFormatInCLocale(char* buffer, size_t size, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));
