// XML_PARSER: the LR parser of the syntax checker, driven by the LALR(1) table of the XML
// grammar; its reductions call the document's handlers and it reports the first syntax error.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/lalr_table.h"
#include "foundation/xml_lexer.h"

class MESSAGE_HANDLER;
class XML_DOCUMENT_HANDLER;
class XML_CONTENT_HANDLER;
class XML_COMMENT_HANDLER;
class XML_LINE_NUMBER_HANDLER;

class XML_PARSER {
 public:
  // The document handler and its three handlers must be set.
  XML_PARSER(XML_LEXER* lexer, const LALR_TABLE* table, MESSAGE_HANDLER* messages,
             XML_DOCUMENT_HANDLER* document);
  XML_PARSER(const XML_PARSER&) = delete;
  XML_PARSER& operator=(const XML_PARSER&) = delete;

  // Reads the whole input: 0 when it is accepted, -1 when the parse stopped on the first error.
  // A stack beyond kXmlMaxParserStack throws an XML_PARSE_EXCEPTION, as does the lexer.
  int16_t Parse();
  // The error was the end of the input.
  bool UnexpectedEnd() const { return unexpectedEnd_; }

 private:
  // A grammar symbol on the stack: its state, the text it carries (a token's text, or a name
  // carried up by a reduction; kept in the text stack, zero-terminated) and that text's line.
  struct ENTRY {
    uint16_t state;
    uint32_t textOffset;
    uint32_t textLength;  // 0: no text kept (the entry takes no room in the text stack)
    uint32_t line;
  };

  void ReportSyntaxError(uint16_t state, const XML_LEXEME& token);
  // The handler calls of a rule; the right side's entries start at rhs. Answers the index of
  // the right-side entry whose text the left side carries up, or -1.
  int Reduce(uint16_t rule, const ENTRY* rhs);

  void Shift(uint16_t state, const XML_LEXEME& token);
  const char* Text(const ENTRY& entry) const {
    return entry.textLength == 0 ? "" : texts_.data() + entry.textOffset;
  }
  // Before a handler call: the line of its token to the line-number handler.
  void ReportLine(uint32_t line);

  XML_LEXER* lexer_;
  const LALR_TABLE* table_;
  MESSAGE_HANDLER* messages_;
  XML_DOCUMENT_HANDLER* document_;
  XML_CONTENT_HANDLER* content_;
  XML_COMMENT_HANDLER* comments_;
  XML_LINE_NUMBER_HANDLER* lines_;
  bool unexpectedEnd_ = false;

  // Entries below depth_ are in use; the vector only grows.
  std::vector<ENTRY> stack_;
  size_t depth_ = 0;
  // The texts of the stack's entries, in stack order; popping an entry pops its text.
  std::vector<char> texts_;
  size_t textTop_ = 0;
};
