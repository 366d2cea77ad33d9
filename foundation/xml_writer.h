// BASE_ML_WRITER and XML_WRITER: markup written to a file through a text cache (tags,
// attributes, comments, escaped text), with the XML escaping of every byte.
#pragma once

#include <cstdint>

#include "foundation/file_layer.h"
#include "foundation/pool.h"
#include "foundation/text_cache.h"

// The writer keeps no nesting: callers open and close tags in order. Line feeds reach the file as
// carriage return and line feed.
class BASE_ML_WRITER : public NEW_VIA_POOL {
 public:
  // Made in a pool; the file is created or emptied (failure is fatal).
  explicit BASE_ML_WRITER(const char* fileName);
  virtual ~BASE_ML_WRITER();
  BASE_ML_WRITER(const BASE_ML_WRITER&) = delete;
  BASE_ML_WRITER& operator=(const BASE_ML_WRITER&) = delete;

  virtual void NewLine();
  // The text written in place of a byte, or null to write the byte itself.
  virtual const char* EscapeTextChar(unsigned char byte);
  virtual const char* EscapeAttributeChar(unsigned char byte);

  void BeginStartTag(const char* name);
  // Quote style 1 single quotes, 2 double quotes, any other none.
  void WriteAttribute(const char* name, const char* value, int16_t quoteStyle);
  // "/>" (and a line feed when the newline flag is set) for an empty element, else ">".
  void EndStartTag(bool empty);
  void WriteEndTag(const char* name);
  void WriteEmptyElement(const char* name);
  void WriteText(const char* text);
  void WriteAttributeValue(const char* value);
  void WriteComment(const char* text);
  void BeginComment();
  void EndComment();

  // Whether end tags, empty elements and processing instructions end their line.
  int16_t NewlineFlag() const { return newline_; }
  void SetNewlineFlag(int16_t on) { newline_ = on; }
  TEXT_CACHE* Cache() { return cache_; }

 protected:
  void WriteRaw(const char* text) { cache_->PutString(text); }
  void WriteEscaped(const char* text, bool attribute);
  void NewLineIfFlagged() {
    if (newline_ != 0) NewLine();
  }

  TEXT_CACHE* cache_;
  int16_t ownsCache_ = 1;
  int16_t newline_ = 0;
};

// The four entities of markup text: double quote, ampersand, less-than, greater-than.
const char* XmlEntityFor(unsigned char byte);
// XmlEntityFor and the apostrophe.
const char* XmlEntityForWithApos(unsigned char byte);
// "&#N;" into buffer (7 bytes) for a byte of 128 or above, and for TAB, line feed and carriage
// return when escapeWhiteSpace is set; "" (dropped) for other bytes below 32; null otherwise.
const char* EscapeControlChar(unsigned char byte, char (&buffer)[7], bool escapeWhiteSpace);

class XML_WRITER : public BASE_ML_WRITER {
 public:
  XML_WRITER(const char* fileName, bool escapeWhiteSpaceInAttributes);

  const char* EscapeTextChar(unsigned char byte) override;
  const char* EscapeAttributeChar(unsigned char byte) override;

  // <?xml version="1.0" encoding="UTF-8"?>, with standalone="yes" when asked.
  void WriteXmlDeclaration(bool standalone);
  void BeginProcessingInstruction(const char* target);
  void EndProcessingInstruction();

 private:
  int16_t escapeWhiteSpace_;
  char reference_[7] = {};
};
