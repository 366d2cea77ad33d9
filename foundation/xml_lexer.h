// XML_LEXER: the checker's hand-written lexer for its seven lexical states, reading the input in
// chunks as text (a carriage return before a line feed is dropped); and its character classes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/xml_token.h"

class XML_INPUT;

// Character classes of the lexer, one bit each, by byte value.
class XML_LEXER_TABLE {
 public:
  static constexpr uint8_t kCharData = 1;      // anything but line feed, & and <
  static constexpr uint8_t kBlank = 2;         // space and tab
  static constexpr uint8_t kNameStart = 4;     // ASCII letters, : and _
  static constexpr uint8_t kNameChar = 8;      // letters, digits, -, ., : and _ (also PIValue)
  static constexpr uint8_t kLetter = 16;       // ASCII letters (entity names)
  static constexpr uint8_t kCommentPlain = 32; // anything but line feed and -
  static constexpr uint8_t kCDataPlain = 64;   // anything but line feed and ]

  XML_LEXER_TABLE();
  uint8_t Classes(unsigned char byte) const { return classes_[byte]; }
  const uint8_t* Data() const { return classes_; }

 private:
  uint8_t classes_[256];
};

// One token: its number, its text as matched (valid until the next token is asked for; not
// zero-terminated), and the 1-based line and byte offset of its first character.
struct XML_LEXEME {
  int16_t token = kXmlTokenEof;
  const char* text = "";
  uint32_t length = 0;
  uint32_t line = 1;
  uint32_t offset = 1;
};

class XML_LEXER {
 public:
  enum LEXICAL_STATE : uint8_t {
    kContent,
    kDeclaration,
    kDocType,
    kComment,
    kCData,
    kTag,
    kEndTag,
  };

  static constexpr uint32_t kDefaultBufferSize = 65536;

  // The buffer starts at the given size and grows only for a token that does not fit.
  XML_LEXER(const XML_LEXER_TABLE* table, XML_INPUT* input, uint32_t bufferSize = kDefaultBufferSize);
  ~XML_LEXER();
  XML_LEXER(const XML_LEXER&) = delete;
  XML_LEXER& operator=(const XML_LEXER&) = delete;

  // The next token; at the end of the input, "eof" again and again. Input failures and a token
  // longer than kXmlMaxTokenLength throw an XML_PARSE_EXCEPTION.
  void Next(XML_LEXEME& lexeme);

  // The name of a token number: the token list, "eof", "%error", else "SSLexTokenNotFound".
  static const char* TokenName(int32_t token);

 private:
  // Bytes available from the token start: at least n, unless the input ends first.
  bool Fill(size_t n) {
    while (end_ - start_ < n) {
      if (eof_) return false;
      ReadMore();
    }
    return true;
  }
  // The byte at an offset from the token start, or -1 past the end of the input.
  int Peek(size_t offset) {
    if (end_ - start_ <= offset && !Fill(offset + 1)) return -1;
    return static_cast<unsigned char>(data_[start_ + offset]);
  }
  bool Matches(size_t offset, const char* literal, size_t length);
  // Offset of the first byte from `from` on that is not of the classes (or the end of input).
  size_t RunOf(size_t from, uint8_t classes);
  // Offset of the first byte from `from` on that is one of the two (or the end of input).
  size_t RunUntil(size_t from, char stop1, char stop2);
  void ReadMore();
  void Grow();

  void Push(LEXICAL_STATE state);
  void Pop();
  void Emit(XML_LEXEME& lexeme, int16_t token, size_t length);
  // The single byte at which no token starts.
  void EmitError(XML_LEXEME& lexeme);
  void Skip(size_t length) { start_ += length; }
  // Skipped blanks need not fit in the buffer: they are dropped as they are read.
  void SkipBlanks();
  // Skips the blanks (and, where a state lets a token stand on several lines, the line feed)
  // at the byte c that starts the next token; whether anything was skipped.
  // Inline: every token of a tag asks, and most are no separator.
  bool SkippedSeparator(unsigned char c, bool lineFeeds) {
    if ((classes_[c] & XML_LEXER_TABLE::kBlank) != 0) {
      SkipBlanks();
      return true;
    }
    if (lineFeeds && c == '\n') {
      Skip(1);
      LineFeedConsumed();
      return true;
    }
    return false;
  }
  // A line feed was just consumed: the next byte starts a new line.
  void LineFeedConsumed() {
    CountLine();
    lineStart_ = base_ + start_;
  }
  // Like the offset, the line stops at the largest 32-bit number instead of wrapping.
  void CountLine() {
    if (line_ < UINT32_MAX) ++line_;
  }
  // Counts the line feeds inside a token consumed last, of the given text and length.
  void CountLineFeeds(const char* text, size_t length);

  void NextInContent(XML_LEXEME& lexeme);
  bool NextInDeclaration(XML_LEXEME& lexeme);
  bool NextInDocType(XML_LEXEME& lexeme);
  void NextInComment(XML_LEXEME& lexeme);
  void NextInCData(XML_LEXEME& lexeme);
  bool NextInTag(XML_LEXEME& lexeme);
  bool NextInEndTag(XML_LEXEME& lexeme);

  const uint8_t* classes_;
  XML_INPUT* input_;

  char* data_ = nullptr;
  size_t capacity_;
  size_t start_ = 0;       // the next token's first byte
  size_t end_ = 0;         // end of the bytes read
  bool eof_ = false;
  bool heldCarriageReturn_ = false;  // the last byte read was CR: kept back until the next read
  uint64_t bytesRead_ = 0;
  uint64_t base_ = 0;      // input position of data_[0], after line-end conversion
  uint64_t lineStart_ = 0; // input position of the current line's first byte
  uint32_t line_ = 1;

  LEXICAL_STATE state_ = kContent;
  // Only the content state pushes and every other state pops, so one saved state is the whole
  // state stack.
  LEXICAL_STATE saved_ = kContent;
};
