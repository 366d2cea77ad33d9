// The handler objects of the XML syntax checker: the document handler with its content, comment
// and line-number handlers, whose calls follow the grammar's reductions; the base ones do nothing.
#pragma once

#include <cstdint>

#include "foundation/pool.h"

class XML_CONTENT_HANDLER : public NEW_VIA_POOL {
 public:
  XML_CONTENT_HANDLER() = default;
  XML_CONTENT_HANDLER(const XML_CONTENT_HANDLER&) = delete;
  XML_CONTENT_HANDLER& operator=(const XML_CONTENT_HANDLER&) = delete;
  virtual ~XML_CONTENT_HANDLER() = default;

  // Texts are the tokens as matched: a value keeps its quotes, a reference its & and ;.
  virtual void StartElement(const char* /*name*/) {}
  virtual void Attribute(const char* /*name*/, const char* /*value*/) {}
  virtual void EndElement(const char* /*name*/) {}
  virtual void CharacterData(const char* /*text*/) {}
  virtual void Reference(const char* /*text*/) {}
  virtual void CDataText(const char* /*text*/) {}
  virtual void Whitespace(const char* /*text*/) {}
};

class XML_COMMENT_HANDLER : public NEW_VIA_POOL {
 public:
  XML_COMMENT_HANDLER() = default;
  XML_COMMENT_HANDLER(const XML_COMMENT_HANDLER&) = delete;
  XML_COMMENT_HANDLER& operator=(const XML_COMMENT_HANDLER&) = delete;
  virtual ~XML_COMMENT_HANDLER() = default;

  virtual void StartComment() {}
  virtual void EndComment() {}
  virtual void CommentText(const char* /*text*/) {}
};

class XML_LINE_NUMBER_HANDLER : public NEW_VIA_POOL {
 public:
  XML_LINE_NUMBER_HANDLER() = default;
  XML_LINE_NUMBER_HANDLER(const XML_LINE_NUMBER_HANDLER&) = delete;
  XML_LINE_NUMBER_HANDLER& operator=(const XML_LINE_NUMBER_HANDLER&) = delete;
  virtual ~XML_LINE_NUMBER_HANDLER() = default;

  // The 1-based line of the token that the next handler call concerns.
  virtual void SetLineNumber(uint32_t line) = 0;
};

// Keeps the last line given.
class STANDARD_XML_LINE_NUMBER_HANDLER : public XML_LINE_NUMBER_HANDLER {
 public:
  void SetLineNumber(uint32_t line) override { line_ = line; }
  uint32_t LineNumber() const { return line_; }

 private:
  uint32_t line_ = 0;
};

// Holds the three handlers (not owned) and receives the document's own calls.
class XML_DOCUMENT_HANDLER : public NEW_VIA_POOL {
 public:
  XML_DOCUMENT_HANDLER() = default;
  XML_DOCUMENT_HANDLER(const XML_DOCUMENT_HANDLER&) = delete;
  XML_DOCUMENT_HANDLER& operator=(const XML_DOCUMENT_HANDLER&) = delete;
  virtual ~XML_DOCUMENT_HANDLER() = default;

  virtual void StartDocument(const char* /*sourceName*/) {}
  virtual void EndDocument(int16_t /*result*/) {}
  // The quoted PIValue texts of the XML declaration.
  virtual void XmlVersion(const char* /*text*/) {}
  virtual void XmlEncoding(const char* /*text*/) {}
  virtual void XmlStandalone(const char* /*text*/) {}

  XML_CONTENT_HANDLER* ContentHandler() const { return contentHandler_; }
  XML_COMMENT_HANDLER* CommentHandler() const { return commentHandler_; }
  XML_LINE_NUMBER_HANDLER* LineNumberHandler() const { return lineNumberHandler_; }
  void SetContentHandler(XML_CONTENT_HANDLER* handler) { contentHandler_ = handler; }
  void SetCommentHandler(XML_COMMENT_HANDLER* handler) { commentHandler_ = handler; }
  void SetLineNumberHandler(XML_LINE_NUMBER_HANDLER* handler) { lineNumberHandler_ = handler; }

  // Whether the content, comment and line-number handlers in place are do-nothing ones that
  // this document handler made: a parse may then leave out their calls, and the copies of the
  // texts they would be given, with the same messages and result.
  bool HandlersDoNothing() const {
    return contentHandler_ != nullptr && contentHandler_ == idleContentHandler_ &&
           commentHandler_ == idleCommentHandler_ && lineNumberHandler_ == idleLineNumberHandler_;
  }

 protected:
  XML_CONTENT_HANDLER* contentHandler_ = nullptr;
  XML_COMMENT_HANDLER* commentHandler_ = nullptr;
  XML_LINE_NUMBER_HANDLER* lineNumberHandler_ = nullptr;
  // The do-nothing handlers a document handler made for itself, if any.
  const XML_CONTENT_HANDLER* idleContentHandler_ = nullptr;
  const XML_COMMENT_HANDLER* idleCommentHandler_ = nullptr;
  const XML_LINE_NUMBER_HANDLER* idleLineNumberHandler_ = nullptr;
};

// The document handler of a purely syntactic check: it makes base content and comment handlers
// and a standard line-number handler in its own pool, so it must itself be made in a pool. While
// they are in place a parse makes none of their calls, so the line-number handler keeps 0.
class BASIC_XML_DOCUMENT_HANDLER : public XML_DOCUMENT_HANDLER {
 public:
  BASIC_XML_DOCUMENT_HANDLER();
  ~BASIC_XML_DOCUMENT_HANDLER() override;

 private:
  // The handlers made here, which alone are deleted here: the setters may have put others,
  // owned by their caller, in their place.
  XML_CONTENT_HANDLER* ownContentHandler_;
  XML_COMMENT_HANDLER* ownCommentHandler_;
  STANDARD_XML_LINE_NUMBER_HANDLER* ownLineNumberHandler_;
};
