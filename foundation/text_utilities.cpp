// Stateless text helpers: the delimited-field splitter, bounded in-place replacement, UTF-8 to
// 8-bit conversion, ASCII character tests, name tables, boolean words and path separators.
#include "foundation/text_utilities.h"

#include <cstring>

// Splits, edits, converts and tests texts, keeping no state between calls. FIELD_PARSER is the one
// part that holds memory: it copies the text into its pool, counts delimiters to size the field
// table, then cuts the copy in place, so its fields point into that copy and last only as long as
// it does. ReplaceText and the UTF-8 conversion work inside the caller's buffer. The character
// tests build on the ASCII classes, and the name tables and boolean words on the comparisons that
// ignore case.
FIELD_PARSER::FIELD_PARSER(const char* text, char delimiter) {
  if (text == nullptr || text[0] == 0) return;
  POOL* pool = PoolOf(this);
  // An over-long text is refused by the 64K check rather than cut to a 16-bit length.
  text_ = PoolStrDup(pool, text);
  // Measured once before the cutting, since strlen would stop at the first delimiter turned into a
  // zero.
  const size_t length = std::strlen(text_);

  int32_t count = 1;
  for (size_t i = 0; i < length; ++i) {
    if (text_[i] == delimiter) ++count;
  }
  // Taken unpadded like every pool text, so the table is aligned by hand; its size is not a
  // 16-bit request because the entries are twice as wide as the design's.
  const size_t alignment = alignof(char*);
  unsigned char* raw = static_cast<unsigned char*>(
      pool->AllocRaw(static_cast<int32_t>(static_cast<size_t>(count) * sizeof(char*) + alignment - 1)));
  const uintptr_t address = reinterpret_cast<uintptr_t>(raw);
  // Rounds up to the next multiple of the alignment: with 8, an address ending in 3 moves on 5
  // bytes to one ending in 8. The alignment - 1 extra bytes requested above leave room for this
  // shift.
  fields_ = reinterpret_cast<char**>((address + alignment - 1) & ~(uintptr_t{alignment} - 1));

  int32_t field = 0;
  fields_[field++] = text_;
  // Each delimiter becomes the zero that ends the field before it. For "a||b" the fields start at
  // offsets 0, 2 and 3, the middle one being empty.
  for (size_t i = 0; i < length; ++i) {
    if (text_[i] == delimiter) {
      text_[i] = 0;
      fields_[field++] = text_ + i + 1;
    }
  }
  count_ = count;
}

int32_t ReplaceText(char* text, const char* find, const char* replacement, uint32_t maximumSize,
                    bool firstOnly) {
  if (text == nullptr || find == nullptr || find[0] == 0) return 0;
  if (replacement == nullptr) replacement = "";
  const size_t findLength = std::strlen(find);
  const size_t replacementLength = std::strlen(replacement);
  size_t length = std::strlen(text);
  int32_t replaced = 0;
  char* at = std::strstr(text, find);
  while (at != nullptr) {
    const size_t newLength = length - findLength + replacementLength;
    // The terminating zero needs a byte too, so a length equal to maximumSize is refused. Doubling
    // each dash of "a-b-c" in 7 bytes gives length 6, then would give 7: the answer is 1 and the
    // text "a--b-c".
    if (newLength >= maximumSize) break;
    char* rest = at + findLength;
    // The rest moves with its terminating zero.
    std::memmove(at + replacementLength, rest, std::strlen(rest) + 1);
    // Written only after the rest has moved, because a longer replacement would overwrite the
    // start of it.
    std::memcpy(at, replacement, replacementLength);
    length = newLength;
    ++replaced;
    if (firstOnly) break;
    // Searching on behind the replacement lets "a" be replaced by "aa" without finding its own
    // output again.
    at = std::strstr(at + replacementLength, find);
  }
  return replaced;
}

namespace {

// Where a character of the general punctuation block has a plain 8-bit stand-in.
int32_t PunctuationStandIn(uint32_t value) {
  if (value >= 0x2018 && value <= 0x201B) return '\'';
  if (value >= 0x201C && value <= 0x201F) return '"';
  if (value == 0x2013 || value == 0x2014) return '-';
  return -1;
}

// For a lead byte this is the length of its sequence: 0xC3 gives 2 and 0xE2 gives 3. A
// continuation byte gives 1.
int LeadingOnes(unsigned char byte) {
  int n = 0;
  while (n < 8 && (byte & (0x80u >> n)) != 0) ++n;
  return n;
}

bool AllChars(const char* text, bool (*accept)(char)) {
  if (text == nullptr || text[0] == 0) return false;
  for (; *text != 0; ++text) {
    if (!accept(*text)) return false;
  }
  return true;
}

}  // namespace

// Converting in place works because a sequence yields at most one byte, so the write position
// never passes the read position.
int16_t Utf8ToLatin1(char* buffer, int32_t& length, char replacement) {
  if (buffer == nullptr || length <= 0) {
    length = 0;
    return kUtf8Converted;
  }
  const unsigned char* in = reinterpret_cast<const unsigned char*>(buffer);
  const int32_t end = length;
  int32_t read = 0;
  int32_t written = 0;
  bool malformed = false;
  bool replaced = false;
  while (read < end) {
    const unsigned char lead = in[read];
    if (lead < 0x80) {
      buffer[written++] = static_cast<char>(lead);
      ++read;
      continue;
    }
    const int n = LeadingOnes(lead);
    // A stray continuation byte (one leading 1) or 0xFE and 0xFF (seven and eight) cannot start a
    // sequence; just that byte is dropped and reading resumes behind it.
    if (n < 2 || n > 6) {
      malformed = true;
      ++read;
      continue;
    }
    // Keeps the payload bits of the lead byte. For C3 A9 the mask is 0x1F and the value 3; the
    // next byte adds six bits, 3 x 64 + 41 = 233, which is stored as one byte.
    uint32_t value = lead & ((1u << (7 - n)) - 1);
    int32_t next = read + 1;
    bool complete = true;
    for (int k = 1; k < n; ++k, ++next) {
      if (next >= end) {
        complete = false;
        break;
      }
      if ((in[next] & 0xC0) != 0x80) {
        // The offending byte goes with the partial sequence before it.
        ++next;
        complete = false;
        break;
      }
      value = (value << 6) | (in[next] & 0x3Fu);
    }
    read = next;
    if (!complete) {
      malformed = true;
      continue;
    }
    if (value < 256) {
      buffer[written++] = static_cast<char>(value);
    } else if (const int32_t standIn = PunctuationStandIn(value); standIn >= 0) {
      buffer[written++] = static_cast<char>(standIn);
    } else {
      // Set even when replacement is 0 and the character is dropped, so the caller still learns of
      // the loss.
      replaced = true;
      if (replacement != 0) buffer[written++] = replacement;
    }
  }
  length = written;
  if (malformed) return kUtf8Malformed;
  return replaced ? kUtf8Replaced : kUtf8Converted;
}

int16_t Utf8ToLatin1String(char* text, char replacement) {
  if (text == nullptr) return kUtf8Converted;
  const size_t measured = std::strlen(text);
  // Texts beyond 2 GB are converted in their first 2 GB; nothing in the system comes near it.
  int32_t length = measured > INT32_MAX ? INT32_MAX : static_cast<int32_t>(measured);
  const int16_t result = Utf8ToLatin1(text, length, replacement);
  // The converted length is never more than the measured one, so the zero lands inside the old
  // text or on its old terminator.
  text[length] = 0;
  return result;
}

bool EqualsIgnoringCase(const char* a, const char* b) {
  // Two null texts are equal, but a null and an empty text are not.
  if (a == nullptr || b == nullptr) return a == b;
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (AsciiToLower(*a) != AsciiToLower(*b)) return false;
  }
  // At least one text has ended here, so they are equal only if both have: "ab" and "abc" differ.
  return *a == *b;
}

bool StartsWithIgnoringCase(const char* text, const char* prefix) {
  if (text == nullptr || prefix == nullptr) return false;
  for (; *prefix != 0; ++text, ++prefix) {
    if (*text == 0 || AsciiToLower(*text) != AsciiToLower(*prefix)) return false;
  }
  return true;
}

bool IsSignChar(char c) { return c == '+' || c == '-'; }

bool IsDigits(const char* text, bool allowSign) {
  if (text == nullptr) return false;
  if (allowSign && IsSignChar(*text)) ++text;
  // AllChars refuses an empty text, so a sign alone is no number.
  return AllChars(text, IsAsciiDigit);
}

bool IsNumber(const char* text, bool allowSign) {
  if (text == nullptr) return false;
  if (allowSign && IsSignChar(*text)) ++text;
  if (*text == 0) return false;
  bool point = false;
  for (; *text != 0; ++text) {
    if (*text == '.') {
      if (point) return false;
      point = true;
    } else if (!IsAsciiDigit(*text)) {
      return false;
    }
  }
  return true;
}

bool IsAlpha(const char* text) { return AllChars(text, IsAsciiLetter); }

bool IsAlphaNumeric(const char* text) {
  return AllChars(text, [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); });
}

bool IsAlphaNumericDash(const char* text) {
  return AllChars(text, [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-'; });
}

bool IsPrintable(const char* text) {
  if (text == nullptr) return true;
  for (; *text != 0; ++text) {
    const unsigned char c = static_cast<unsigned char>(*text);
    if (c != '\t' && (c < 32 || c > 126)) return false;
  }
  return true;
}

bool IsIdentifier(const char* text) {
  if (text == nullptr || !(IsAsciiLetter(*text) || *text == '_')) return false;
  for (++text; *text != 0; ++text) {
    if (!(IsAsciiLetter(*text) || IsAsciiDigit(*text) || *text == '_')) return false;
  }
  return true;
}

int32_t FindName(const char* name, const char* const* table) {
  if (name == nullptr || table == nullptr) return -1;
  for (int32_t i = 0; table[i] != nullptr; ++i) {
    if (EqualsIgnoringCase(name, table[i])) return i;
  }
  return -1;
}

// The first match wins, so the order of the table matters: with "A" ahead of "AB", the text "ABC"
// answers the index of "A". A longer name must stand before its own prefix.
int32_t FindNamePrefix(const char* text, const char* const* table) {
  if (text == nullptr || table == nullptr) return -1;
  for (int32_t i = 0; table[i] != nullptr; ++i) {
    if (StartsWithIgnoringCase(text, table[i])) return i;
  }
  return -1;
}

// The whole text must equal a word, so "Yes " with a trailing space answers 0. A null text matches
// neither table and answers 0 as well.
int16_t ParseBoolean(const char* text, int16_t* result) {
  static const char* const kTrueWords[] = {"T", "True", "Y", "Yes", "1", nullptr};
  static const char* const kFalseWords[] = {"F", "False", "N", "No", "0", nullptr};
  if (FindName(text, kTrueWords) >= 0) {
    if (result != nullptr) *result = 1;
    return 1;
  }
  if (FindName(text, kFalseWords) >= 0) {
    if (result != nullptr) *result = 0;
    return 1;
  }
  return 0;
}

bool IsPathSeparator(char c, bool colonCounts) {
  return c == '\\' || c == '/' || (colonCounts && c == ':');
}

bool EndsWithPathSeparator(const char* path, bool colonCounts) {
  if (path == nullptr || path[0] == 0) return false;
  return IsPathSeparator(path[std::strlen(path) - 1], colonCounts);
}

char* AppendPathSeparator(char* path, uint32_t size, bool colonCounts) {
  if (path == nullptr) return nullptr;
  // An empty path stays empty, since a lone backslash would turn it into the root directory.
  if (path[0] == 0 || EndsWithPathSeparator(path, colonCounts)) return path;
  const size_t length = std::strlen(path);
  // Room for the backslash and the zero: "abc" needs a size of at least 5.
  if (length + 2 > size) return nullptr;
  path[length] = '\\';
  path[length + 1] = 0;
  return path;
}
