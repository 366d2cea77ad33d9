// Stateless text helpers: the delimited-field splitter, bounded in-place replacement, UTF-8 to
// 8-bit conversion, ASCII character tests, name tables, boolean words and path separators.
#pragma once

#include <cstdint>

#include "foundation/pool.h"

// Splits a copy of a text at every delimiter; empty fields stay (a||b gives three fields).
// Made in a pool (new (pool) FIELD_PARSER(...)): the copy and the field table are taken from the
// parser's own pool, after the parser, and are given back with it.
class FIELD_PARSER : public NEW_VIA_POOL {
 public:
  FIELD_PARSER(const char* text, char delimiter);
  virtual ~FIELD_PARSER() = default;
  FIELD_PARSER(const FIELD_PARSER&) = delete;
  FIELD_PARSER& operator=(const FIELD_PARSER&) = delete;

  // Number of delimiters + 1, or 0 for an empty (or absent) text.
  int32_t Count() const { return count_; }
  // Field 0 to Count() - 1; null for an index outside that range.
  const char* Field(int32_t index) const {
    return index >= 0 && index < count_ ? fields_[index] : nullptr;
  }
  const char* operator[](int32_t index) const { return Field(index); }

 private:
  char* text_ = nullptr;
  char** fields_ = nullptr;
  int32_t count_ = 0;
};

// Replaces occurrences of find by replacement in text (a buffer of maximumSize bytes) while the
// result, with its terminating zero, still fits; a replacement is never searched again. Stops
// after the first replacement when firstOnly is set. Answers the number of replacements; an
// empty find replaces nothing.
int32_t ReplaceText(char* text, const char* find, const char* replacement, uint32_t maximumSize,
                    bool firstOnly);

// Results of the UTF-8 conversion.
inline constexpr int16_t kUtf8Converted = 0;
inline constexpr int16_t kUtf8Malformed = -1;
inline constexpr int16_t kUtf8Replaced = -3;

// Converts length bytes of UTF-8 in place to 8-bit text (values up to 255 kept, typographic
// quotes and dashes mapped to ASCII, anything else the replacement, or dropped for replacement 0).
// length becomes the converted length. Answers kUtf8Malformed when malformed input was dropped,
// else kUtf8Replaced when a replacement was needed, else kUtf8Converted.
int16_t Utf8ToLatin1(char* buffer, int32_t& length, char replacement);
// Utf8ToLatin1 on a zero-terminated text, which is terminated again.
int16_t Utf8ToLatin1String(char* text, char replacement);

// ASCII character classes, independent of the host's locale.
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline char AsciiToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
inline char AsciiToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
// Comparisons ignoring the case of ASCII letters only.
bool EqualsIgnoringCase(const char* a, const char* b);
bool StartsWithIgnoringCase(const char* text, const char* prefix);

// Text tests; an absent text counts as empty.
bool IsSignChar(char c);
// One or more digits, after an optional leading + or - when allowSign is set.
bool IsDigits(const char* text, bool allowSign);
// Digits with at most one decimal point anywhere (a lone point counts), after an optional sign
// when allowSign is set.
bool IsNumber(const char* text, bool allowSign);
bool IsAlpha(const char* text);
bool IsAlphaNumeric(const char* text);
bool IsAlphaNumericDash(const char* text);
// Every character from 32 to 126 or TAB; an empty text passes.
bool IsPrintable(const char* text);
// A letter or _ first, then letters, digits and _.
bool IsIdentifier(const char* text);

// Name tables are arrays of texts ended by a null entry. Both answer -1 when nothing matches.
// The first entry equal to name, ignoring case.
int32_t FindName(const char* name, const char* const* table);
// The first entry that text begins with, ignoring case.
int32_t FindNamePrefix(const char* text, const char* const* table);

// 1 for "T", "True", "Y", "Yes", "1" (result 1) and "F", "False", "N", "No", "0" (result 0),
// ignoring case; 0 for any other text, result untouched. result may be null.
int16_t ParseBoolean(const char* text, int16_t* result);

// A backslash or a slash, and a colon when colonCounts is set.
bool IsPathSeparator(char c, bool colonCounts);
// False for an empty path.
bool EndsWithPathSeparator(const char* path, bool colonCounts);
// Appends a backslash to path (a buffer of size bytes) unless it is empty or already ends with a
// separator. Answers path, or null, with path unchanged, when the backslash does not fit.
char* AppendPathSeparator(char* path, uint32_t size, bool colonCounts);
