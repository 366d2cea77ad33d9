// The checker's lexer. Each state matches the longest token at the current byte; a byte at which
// no token of the state starts is a lexical error, passed on as the single byte "%error". The
// input is read in chunks into one buffer that holds at least the current token, so checking a
// file takes the same memory whatever its size; the buffer grows only for a longer token.
#include "foundation/xml_lexer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/xml_input.h"
#include "foundation/xml_parse_exception.h"

namespace {

// Room for the longest token and the lookahead that ends it.
constexpr size_t kMaxBufferSize = size_t{kXmlMaxTokenLength} + 64;
// Enough for the longest fixed token ("<![CDATA[", 9 bytes) and the byte after it.
constexpr size_t kMinBufferSize = 16;

}  // namespace

// Gives each byte value a set of class bits, so that a run of any mix of classes is scanned with
// one table look-up per byte. A letter such as 'A' has every bit but kBlank. Bytes above 127 get
// only the three text classes, so they may stand in character data, comments and CDATA but not in
// names.
XML_LEXER_TABLE::XML_LEXER_TABLE() {
  for (int b = 0; b < 256; ++b) {
    const bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    const bool digit = b >= '0' && b <= '9';
    uint8_t classes = 0;
    if (b != '\n' && b != '&' && b != '<') classes |= kCharData;
    if (b == ' ' || b == '\t') classes |= kBlank;
    if (letter || b == ':' || b == '_') classes |= kNameStart;
    if (letter || digit || b == '-' || b == '.' || b == ':' || b == '_') classes |= kNameChar;
    if (letter) classes |= kLetter;
    if (b != '\n' && b != '-') classes |= kCommentPlain;
    if (b != '\n' && b != ']') classes |= kCDataPlain;
    classes_[b] = classes;
  }
}

// The lexer keeps using the input until its end is reached, and the destructor frees the buffer
// alone, so the input stays the caller's and must outlive the reading.
XML_LEXER::XML_LEXER(const XML_LEXER_TABLE* table, XML_INPUT* input, uint32_t bufferSize)
    : classes_(table->Data()), input_(input),
      capacity_(bufferSize < kMinBufferSize ? kMinBufferSize : bufferSize) {
  data_ = static_cast<char*>(std::malloc(capacity_));
  if (data_ == nullptr) throw std::bad_alloc();
}

XML_LEXER::~XML_LEXER() { std::free(data_); }

const char* XML_LEXER::TokenName(int32_t token) {
  if (token < 0 || token >= kXmlTokenCount) return kXmlUnknownTokenName;
  return kXmlTokenNames[token];
}

// Doubles the buffer up to the fixed maximum, so 16 bytes become 32, then 64. Needing more at the
// maximum means that the current token is too long. Growing may move the buffer, which ends the
// life of earlier lexeme texts.
void XML_LEXER::Grow() {
  if (capacity_ >= kMaxBufferSize) throw XML_PARSE_EXCEPTION(kXmlExceptionTokenTooLong);
  const size_t next = capacity_ * 2 < kMaxBufferSize ? capacity_ * 2 : kMaxBufferSize;
  char* grown = static_cast<char*>(std::realloc(data_, next));
  // data_ still holds the old block here, so the destructor frees it after the exception.
  if (grown == nullptr) throw std::bad_alloc();
  data_ = grown;
  capacity_ = next;
}

// Moves the unconsumed bytes to the front and appends a chunk. Adding start_ to base_ keeps base_
// + start_ the position of the same byte, on which the offsets in a line rest. Positions count the
// text after the dropping of carriage returns.
void XML_LEXER::ReadMore() {
  if (start_ > 0) {
    const size_t keep = end_ - start_;
    std::memmove(data_, data_ + start_, keep);
    base_ += start_;
    end_ = keep;
    start_ = 0;
  }
  // One byte may go to the held carriage return and one must remain for the read: a read with no
  // room would return 0 and be taken for the end of the input.
  if (capacity_ - end_ < 2) Grow();
  // The scan starts at the held carriage return, not at the new bytes, so that it is judged
  // together with the byte that now follows it.
  const size_t converted = end_;
  if (heldCarriageReturn_) {
    data_[end_++] = '\r';
    heldCarriageReturn_ = false;
  }
  const size_t room = capacity_ - end_;
  const uint32_t got = input_->Read(data_ + end_, room > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(room));
  if (got == 0) {
    // A carriage return held back at the end of the input stays a character.
    eof_ = true;
    if (bytesRead_ == 0) throw XML_PARSE_EXCEPTION(kXmlExceptionEmptyInput);
    return;
  }
  bytesRead_ += got;
  // The input is text: a carriage return before a line feed is dropped. One that ends the
  // chunk is held back until the next byte is known.
  char* const first = data_ + converted;
  char* const last = data_ + end_ + got;
  char* cr = static_cast<char*>(std::memchr(first, '\r', static_cast<size_t>(last - first)));
  if (cr == nullptr) {
    end_ += got;
    return;
  }
  // Compacts in place, with out never ahead of in. For "a\r\nb\r\rc" the first return is dropped
  // before its line feed, while the next two are kept, which gives "a\nb\r\rc".
  char* out = cr;
  const char* in = cr;
  while (in < last) {
    // Here *in is a carriage return.
    if (in + 1 == last) {
      // A chunk of a lone carriage return thus adds nothing to end_, although the input has not
      // ended; eof_ tells the two apart.
      heldCarriageReturn_ = true;
      break;
    }
    if (in[1] != '\n') *out++ = '\r';
    ++in;
    const char* next = static_cast<const char*>(std::memchr(in, '\r', static_cast<size_t>(last - in)));
    const char* stop = next != nullptr ? next : last;
    std::memmove(out, in, static_cast<size_t>(stop - in));
    out += stop - in;
    in = stop;
  }
  end_ = static_cast<size_t>(out - data_);
}

// The address is formed after Fill, which may move the buffer. Too few bytes before the end of the
// input count as no match.
bool XML_LEXER::Matches(size_t offset, const char* literal, size_t length) {
  if (!Fill(offset + length)) return false;
  return std::memcmp(data_ + start_ + offset, literal, length) == 0;
}

// Returns the offset from start_ at which the run ends, not the count of bytes scanned: started at
// 1, the result is a token length that includes the first byte. Progress is kept as an offset and
// the pointers are rebuilt every round, because Fill may move or reallocate the buffer.
size_t XML_LEXER::RunOf(size_t from, uint8_t classes) {
  size_t offset = from;
  for (;;) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data_) + start_ + offset;
    const unsigned char* const e = reinterpret_cast<const unsigned char*>(data_) + end_;
    while (p < e && (classes_[*p] & classes) != 0) ++p;
    offset = static_cast<size_t>(p - reinterpret_cast<const unsigned char*>(data_)) - start_;
    if (p < e || !Fill(offset + 1)) return offset;
  }
}

// Works like RunOf but ends at either stop byte. The end of the input ends it too, so callers must
// look at the byte there to know which it was.
size_t XML_LEXER::RunUntil(size_t from, char stop1, char stop2) {
  size_t offset = from;
  for (;;) {
    const char* p = data_ + start_ + offset;
    const char* const e = data_ + end_;
    while (p < e && *p != stop1 && *p != stop2) ++p;
    offset = static_cast<size_t>(p - data_) - start_;
    if (p < e || !Fill(offset + 1)) return offset;
  }
}

// Moves start_ along instead of counting an offset, so skipped blanks are given up at once and a
// long run of them needs no larger buffer.
void XML_LEXER::SkipBlanks() {
  for (;;) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data_) + start_;
    const unsigned char* const e = reinterpret_cast<const unsigned char*>(data_) + end_;
    while (p < e && (classes_[*p] & XML_LEXER_TABLE::kBlank) != 0) ++p;
    start_ = static_cast<size_t>(p - reinterpret_cast<const unsigned char*>(data_));
    if (p < e || !Fill(1)) return;
  }
}

// There is one saved state, not a stack: a second Push before Pop would lose the first. The calls
// here all come from NextInContent, so Pop leads back to kContent.
void XML_LEXER::Push(LEXICAL_STATE state) {
  saved_ = state_;
  state_ = state;
}

void XML_LEXER::Pop() { state_ = saved_; }

// Hands out a pointer into the buffer, without a terminating zero, that holds until the buffer is
// next refilled. The offset is 1-based within the line: a token at position 14 in a line that
// starts at 10 gets 5. It must be worked out before start_ moves past the token.
void XML_LEXER::Emit(XML_LEXEME& lexeme, int16_t token, size_t length) {
  if (length > kXmlMaxTokenLength) throw XML_PARSE_EXCEPTION(kXmlExceptionTokenTooLong);
  const uint64_t offset = base_ + start_ - lineStart_ + 1;
  lexeme.token = token;
  lexeme.text = data_ + start_;
  lexeme.length = static_cast<uint32_t>(length);
  lexeme.line = line_;
  lexeme.offset = offset > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(offset);
  start_ += length;
}

void XML_LEXER::EmitError(XML_LEXEME& lexeme) {
  // Looked at before Emit moves start_ on. The line is counted after Emit, so the error carries
  // the line it stands on and not the next one.
  const bool lineFeed = data_[start_] == '\n';
  Emit(lexeme, kXmlTokenError, 1);
  if (lineFeed) LineFeedConsumed();
}

void XML_LEXER::CountLineFeeds(const char* text, size_t length) {
  // Emit has already moved start_ behind the token, hence the subtraction. For a 5-byte value at
  // position 100 whose third byte is a line feed, start_ is 105, tokenStart is 100 and lineStart_
  // becomes 103.
  const uint64_t tokenStart = base_ + start_ - length;
  const char* p = text;
  const char* const e = text + length;
  while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(e - p)))) != nullptr) {
    ++p;
    CountLine();
    lineStart_ = tokenStart + static_cast<uint64_t>(p - text);
  }
}

void XML_LEXER::Next(XML_LEXEME& lexeme) {
  for (;;) {
    // Tested before the state is looked at, so an unclosed comment, tag or CDATA section also ends
    // in the Eof token, which the grammar then has to refuse.
    if (start_ == end_ && !Fill(1)) {
      const uint64_t offset = base_ + start_ - lineStart_ + 1;
      lexeme.token = kXmlTokenEof;
      lexeme.text = "";
      lexeme.length = 0;
      lexeme.line = line_;
      lexeme.offset = offset > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(offset);
      return;
    }
    switch (state_) {
      case kContent:
        NextInContent(lexeme);
        return;
      case kDeclaration:
        // False means that a separator was skipped and no lexeme filled in, so the loop goes round
        // again, starting with the test for the end.
        if (NextInDeclaration(lexeme)) return;
        break;
      case kDocType:
        if (NextInDocType(lexeme)) return;
        break;
      case kComment:
        NextInComment(lexeme);
        return;
      case kCData:
        NextInCData(lexeme);
        return;
      case kTag:
        if (NextInTag(lexeme)) return;
        break;
      case kEndTag:
        if (NextInEndTag(lexeme)) return;
        break;
    }
  }
}

// The three states that nearly every token is read in are inlined into Next, their only caller:
// a call per token cost more than most of their tokens take to match.
[[gnu::always_inline]] inline void XML_LEXER::NextInContent(XML_LEXEME& lexeme) {
  const unsigned char c = static_cast<unsigned char>(data_[start_]);
  if (c == '<') {
    const int next = Peek(1);
    if (next == '/') {
      Push(kEndTag);
      Emit(lexeme, kXmlTokenOpenEndTag, 2);
      return;
    }
    if (next == '?' && Matches(2, "xml", 3)) {
      Push(kDeclaration);
      Emit(lexeme, kXmlTokenXmlPI, 5);
      return;
    }
    if (next == '!') {
      if (Matches(2, "--", 2)) {
        Push(kComment);
        Emit(lexeme, kXmlTokenStartComment, 4);
        return;
      }
      if (Matches(2, "DOCTYPE", 7)) {
        Push(kDocType);
        Emit(lexeme, kXmlTokenDocTypeStart, 9);
        return;
      }
      if (Matches(2, "[CDATA[", 7)) {
        Push(kCData);
        Emit(lexeme, kXmlTokenCDataStart, 9);
        return;
      }
    }
    // Any other "<" opens a tag, whatever follows. A processing instruction not starting with
    // "xml" therefore gives Less, and its question mark is an error in kTag.
    Push(kTag);
    Emit(lexeme, kXmlTokenLess, 1);
    return;
  }
  if (c == '&') {
    // n counts the ampersand, so n > 1 asks for at least one letter. "&amp;" gives n = 4 and a
    // token of 5 bytes; a numeric reference gives n = 1 and is an error.
    const size_t n = RunOf(1, XML_LEXER_TABLE::kLetter);
    if (n > 1 && Peek(n) == ';') {
      Emit(lexeme, kXmlTokenReference, n + 1);
    } else {
      EmitError(lexeme);
    }
    return;
  }
  if (c == '\n') {
    Emit(lexeme, kXmlTokenS, 1);
    LineFeedConsumed();
    return;
  }
  size_t n;
  if ((classes_[c] & XML_LEXER_TABLE::kBlank) != 0) {
    // Blanks are white space only when no other text follows them on the line.
    n = RunOf(1, XML_LEXER_TABLE::kBlank);
    const int after = Peek(n);
    if (after < 0 || (classes_[after] & XML_LEXER_TABLE::kCharData) == 0) {
      Emit(lexeme, kXmlTokenS, n);
      return;
    }
    // Goes on from the blanks already counted, so they become part of the text: "  x y" is one
    // CharData of 5 bytes, while two blanks before "<" are an S.
    n = RunOf(n, XML_LEXER_TABLE::kCharData);
  } else {
    n = RunOf(1, XML_LEXER_TABLE::kCharData);
  }
  Emit(lexeme, kXmlTokenCharData, n);
}

bool XML_LEXER::NextInDeclaration(XML_LEXEME& lexeme) {
  const unsigned char c = static_cast<unsigned char>(data_[start_]);
  if (SkippedSeparator(c, false)) return false;
  switch (c) {
    case 'v':
      if (Matches(0, "version", 7)) {
        Emit(lexeme, kXmlTokenVersion, 7);
        return true;
      }
      break;
    case 'e':
      if (Matches(0, "encoding", 8)) {
        Emit(lexeme, kXmlTokenEncoding, 8);
        return true;
      }
      break;
    case 's':
      if (Matches(0, "standalone", 10)) {
        Emit(lexeme, kXmlTokenStandAlone, 10);
        return true;
      }
      break;
    case '=':
      Emit(lexeme, kXmlTokenEquals, 1);
      return true;
    case '"':
    case '\'': {
      const size_t n = RunOf(1, XML_LEXER_TABLE::kNameChar);
      // The value must hold at least one name character and close with the quote that opened it:
      // "1.0" in quotes gives n = 4 and a token of 5 bytes.
      if (n > 1 && Peek(n) == c) {
        Emit(lexeme, kXmlTokenPIValue, n + 1);
        return true;
      }
      break;
    }
    case '?':
      if (Peek(1) == '>') {
        Pop();
        Emit(lexeme, kXmlTokenPIClose, 2);
        return true;
      }
      break;
    default:
      break;
  }
  // A line feed included: the declaration stays on one line.
  EmitError(lexeme);
  return true;
}

bool XML_LEXER::NextInDocType(XML_LEXEME& lexeme) {
  const unsigned char c = static_cast<unsigned char>(data_[start_]);
  if (SkippedSeparator(c, true)) return false;
  if ((classes_[c] & XML_LEXER_TABLE::kNameStart) != 0) {
    const size_t n = RunOf(1, XML_LEXER_TABLE::kNameChar);
    int16_t token = kXmlTokenName;
    // The length test keeps longer names such as SYSTEMS plain names. Reading through data_ again
    // is needed since RunOf may have moved the buffer.
    if (n == 6 && std::memcmp(data_ + start_, "SYSTEM", 6) == 0) token = kXmlTokenSystem;
    if (n == 6 && std::memcmp(data_ + start_, "PUBLIC", 6) == 0) token = kXmlTokenPublic;
    Emit(lexeme, token, n);
    return true;
  }
  if (c == '"' || c == '\'') {
    // A line feed stops the literal, unlike an attribute value, so no lines need counting here.
    const size_t n = RunUntil(1, static_cast<char>(c), '\n');
    if (n > 1 && Peek(n) == c) {
      Emit(lexeme, kXmlTokenSysLiteral, n + 1);
    } else {
      EmitError(lexeme);
    }
    return true;
  }
  if (c == '>') {
    Pop();
    Emit(lexeme, kXmlTokenGreater, 1);
    return true;
  }
  EmitError(lexeme);
  return true;
}

void XML_LEXER::NextInComment(XML_LEXEME& lexeme) {
  const unsigned char c = static_cast<unsigned char>(data_[start_]);
  if (c == '\n') {
    Emit(lexeme, kXmlTokenCommentText, 1);
    LineFeedConsumed();
    return;
  }
  if (c == '-' && Peek(1) == '-') {
    // Two hyphens end the comment or are an error: no comment text holds them.
    if (Peek(2) == '>') {
      Pop();
      Emit(lexeme, kXmlTokenEndComment, 3);
    } else {
      EmitError(lexeme);
    }
    return;
  }
  // The text stops before a hyphen that another hyphen follows.
  size_t n = 0;
  // For "a-b--" n goes to 1, passes the single hyphen to 2, reaches 3 and stops, giving "a-b". The
  // double hyphen was ruled out above, so n is at least 1 and the lexer advances.
  for (;;) {
    n = RunOf(n, XML_LEXER_TABLE::kCommentPlain);
    if (Peek(n) == '-' && Peek(n + 1) != '-') {
      ++n;
      continue;
    }
    break;
  }
  Emit(lexeme, kXmlTokenCommentText, n);
}

void XML_LEXER::NextInCData(XML_LEXEME& lexeme) {
  const unsigned char c = static_cast<unsigned char>(data_[start_]);
  if (c == '\n') {
    Emit(lexeme, kXmlTokenCData, 1);
    LineFeedConsumed();
    return;
  }
  if (c == ']') {
    if (Matches(0, "]]>", 3)) {
      Pop();
      Emit(lexeme, kXmlTokenCDataEnd, 3);
    } else {
      // One bracket at a time, so that "]]]>" gives the text "]" and then the end of the section.
      Emit(lexeme, kXmlTokenCData, 1);
    }
    return;
  }
  Emit(lexeme, kXmlTokenCData, RunOf(1, XML_LEXER_TABLE::kCDataPlain));
}

[[gnu::always_inline]] inline bool XML_LEXER::NextInTag(XML_LEXEME& lexeme) {
  const unsigned char c = static_cast<unsigned char>(data_[start_]);
  if (SkippedSeparator(c, true)) return false;
  if ((classes_[c] & XML_LEXER_TABLE::kNameStart) != 0) {
    Emit(lexeme, kXmlTokenName, RunOf(1, XML_LEXER_TABLE::kNameChar));
    return true;
  }
  switch (c) {
    case '=':
      Emit(lexeme, kXmlTokenEquals, 1);
      return true;
    case '"':
    case '\'': {
      // Line feeds and & may stand in a value; < may not.
      const size_t n = RunUntil(1, static_cast<char>(c), '<');
      // No test for n > 1 here: an empty value is allowed and gives a token of just the two
      // quotes.
      if (Peek(n) == c) {
        Emit(lexeme, kXmlTokenValue, n + 1);
        CountLineFeeds(lexeme.text, lexeme.length);
      } else {
        EmitError(lexeme);
      }
      return true;
    }
    case '/':
      if (Peek(1) == '>') {
        Pop();
        Emit(lexeme, kXmlTokenCloseEmptyTag, 2);
        return true;
      }
      break;
    case '>':
      Pop();
      Emit(lexeme, kXmlTokenGreater, 1);
      return true;
    default:
      break;
  }
  EmitError(lexeme);
  return true;
}

[[gnu::always_inline]] inline bool XML_LEXER::NextInEndTag(XML_LEXEME& lexeme) {
  const unsigned char c = static_cast<unsigned char>(data_[start_]);
  if (SkippedSeparator(c, false)) return false;
  // A second name is still passed on as a Name; it is the endTag rule, with its single Name, that
  // refuses it.
  if ((classes_[c] & XML_LEXER_TABLE::kNameStart) != 0) {
    Emit(lexeme, kXmlTokenName, RunOf(1, XML_LEXER_TABLE::kNameChar));
    return true;
  }
  if (c == '>') {
    Pop();
    Emit(lexeme, kXmlTokenGreater, 1);
    return true;
  }
  // A line feed included: an end tag stays on one line.
  EmitError(lexeme);
  return true;
}
