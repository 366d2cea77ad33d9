// XML_PARSER: the LR parser of the syntax checker, driven by the LALR(1) table of the XML
// grammar; its reductions call the document's handlers and it reports the first syntax error.
#pragma once

#include <cstdint>
#include <string>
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
  // The document handler and its three handlers must be set. When the three do nothing, the
  // parse makes none of their calls and keeps no token texts but the declaration's values.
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

  // The parse that makes every handler call, with the texts and lines they are given.
  int16_t RunCalling();
  // The parse with do-nothing handlers: a stack of states only, and the document handler's own
  // calls with the declaration's last value.
  int16_t RunQuiet();
  // The states of the stack as it stood when the offending token was read, before the
  // reductions that the LALR table made on it.
  std::vector<uint16_t> StatesBeforeToken() const;
  // Whether the terminal would be taken on a stack of states: its reductions are replayed on a
  // copy of the stack until it is shifted (or accepted), or refused.
  bool Accepts(const std::vector<uint16_t>& states, int16_t terminal) const;
  void ReportSyntaxError(const XML_LEXEME& token);
  // The handler calls of a rule; the right side's entries start at rhs. Answers the index of
  // the right-side entry whose text the left side carries up, or -1.
  int Reduce(uint16_t rule, const ENTRY* rhs);
  // The declaration's calls, the only ones of a quiet parse.
  void ReduceQuiet(uint16_t rule);

  void Shift(uint16_t state, const XML_LEXEME& token);
  void Grow();
  void GrowQuiet(size_t depth);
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
  // The handlers do nothing: their calls and the texts kept for them are left out.
  bool quiet_;
  bool unexpectedEnd_ = false;

  // Entries below depth_ are in use; the vector only grows.
  std::vector<ENTRY> stack_;
  size_t depth_ = 0;
  // The texts of the stack's entries, in stack order; popping an entry pops its text.
  std::vector<char> texts_;
  size_t textTop_ = 0;

  // The stack as the current token found it: entries below lowWater_ are untouched since it was
  // read, and savedStates_ holds the states of those from lowWater_ to tokenDepth_ that its
  // reductions popped or overwrote.
  size_t tokenDepth_ = 0;
  size_t lowWater_ = 0;
  std::vector<uint16_t> savedStates_;

  // The quiet parse's stack, and the text of the last PIValue it shifted.
  std::vector<uint16_t> states_;
  std::string lastValue_;
};
