// XML_PARSE_EXCEPTION: a failure of the checker's lexer and parser run time (input that cannot be
// read, a token or a nesting beyond its limits), reported by the parse manager with code and text.
#pragma once

#include <cstdint>

// The run time's codes and texts; "Error parsing %s (Error code %lu: %s)\n" shows them.
enum XML_PARSE_EXCEPTION_CODE : uint32_t {
  kXmlExceptionEmptyInput = 1,    // the input holds no byte at all
  kXmlExceptionCannotOpen = 2,    // the file exists but cannot be opened
  kXmlExceptionCannotRead = 3,    // reading the file failed
  kXmlExceptionTokenTooLong = 4,  // a token longer than kXmlMaxTokenLength
  kXmlExceptionTooDeep = 5,       // the parser stack outgrew kXmlMaxParserStack
};

// The longest token text the run time passes on (1 MiB).
inline constexpr uint32_t kXmlMaxTokenLength = 1048576;
// Parser stack entries; every open element takes one or two, so this allows at least 32,000
// levels of nesting while keeping the memory of a parse bounded (1 MiB of stack).
inline constexpr uint32_t kXmlMaxParserStack = 65536;

class XML_PARSE_EXCEPTION {
 public:
  explicit XML_PARSE_EXCEPTION(uint32_t code) : code_(code) {}
  uint32_t Code() const { return code_; }
  const char* Text() const {
    switch (code_) {
      case kXmlExceptionEmptyInput:
        return "Input is empty";
      case kXmlExceptionCannotOpen:
        return "Input cannot be opened";
      case kXmlExceptionCannotRead:
        return "Input cannot be read";
      case kXmlExceptionTokenTooLong:
        return "Token longer than 1048576 bytes";
      case kXmlExceptionTooDeep:
        return "Elements nested too deeply";
      default:
        return "Unknown run-time error";
    }
  }

 private:
  uint32_t code_;
};
