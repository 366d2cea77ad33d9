// XML_PARSE_MANAGER: the XML syntax checker's entry point; holds the lexer and parser tables,
// runs one parse of a file or a text and turns its outcome into a result code and messages.
#pragma once

#include <cstdint>

#include "foundation/pool.h"

class LALR_TABLE;
class MESSAGE_HANDLER;
class XML_DOCUMENT_HANDLER;
class XML_INPUT;
class XML_LEXER_TABLE;

// Results of ParseFile and ParseString.
inline constexpr int16_t kXmlParseAccepted = 0;
inline constexpr int16_t kXmlParseRefused = -1;          // not readable, handlers missing, syntax error
inline constexpr int16_t kXmlParseRunTimeError = -2;     // see XML_PARSE_EXCEPTION
inline constexpr int16_t kXmlParseOtherException = -3;   // any other exception, no message
inline constexpr int16_t kXmlParseUnexpectedEnd = -4;    // the input ended inside the document

// Gives back the tables every parse manager shares, which the next manager builds anew; no
// manager may be left. A library that can be unloaded calls it as it is unloaded, so that no
// load leaves its tables behind.
void ReleaseXmlParseTables();

class XML_PARSE_MANAGER : public NEW_VIA_POOL {
 public:
  // Takes both tables, which are built once per process, when the first manager is made, and
  // shared by every manager; the grammar's table is checked for conflicts (fatal).
  explicit XML_PARSE_MANAGER(MESSAGE_HANDLER* messages);
  virtual ~XML_PARSE_MANAGER();
  XML_PARSE_MANAGER(const XML_PARSE_MANAGER&) = delete;
  XML_PARSE_MANAGER& operator=(const XML_PARSE_MANAGER&) = delete;

  virtual int16_t ParseFile(const char* fileName);
  // The text loses its trailing carriage returns, line feeds and spaces in place first; the
  // source name given to StartDocument and shown in run-time errors is "STR".
  virtual int16_t ParseString(char* text);

  void SetDocumentHandler(XML_DOCUMENT_HANDLER* handler) { document_ = handler; }
  XML_DOCUMENT_HANDLER* DocumentHandler() const { return document_; }

 private:
  bool HandlersSet() const;
  int16_t Run(XML_INPUT* input, const char* sourceName);

  const XML_LEXER_TABLE* lexerTable_;
  const LALR_TABLE* parserTable_;
  MESSAGE_HANDLER* messages_;
  XML_DOCUMENT_HANDLER* document_ = nullptr;
};
