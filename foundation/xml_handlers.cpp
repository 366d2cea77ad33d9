/*
 * Builds and tears down the document handler's default set of three handlers, taken from the pool
 * that holds the document handler itself.
 */
#include "foundation/xml_handlers.h"

BASIC_XML_DOCUMENT_HANDLER::BASIC_XML_DOCUMENT_HANDLER()
    : ownContentHandler_(new (PoolOf(this)) XML_CONTENT_HANDLER()),
      ownCommentHandler_(new (PoolOf(this)) XML_COMMENT_HANDLER()),
      ownLineNumberHandler_(new (PoolOf(this)) STANDARD_XML_LINE_NUMBER_HANDLER()) {
  contentHandler_ = ownContentHandler_;
  commentHandler_ = ownCommentHandler_;
  lineNumberHandler_ = ownLineNumberHandler_;
  // HandlersDoNothing compares against these, so replacing a handler through its setter makes the
  // parse calls count again.
  idleContentHandler_ = ownContentHandler_;
  idleCommentHandler_ = ownCommentHandler_;
  idleLineNumberHandler_ = ownLineNumberHandler_;
}

BASIC_XML_DOCUMENT_HANDLER::~BASIC_XML_DOCUMENT_HANDLER() {
  // Last made, first given back: the pool is a stack.
  delete ownLineNumberHandler_;
  delete ownCommentHandler_;
  delete ownContentHandler_;
}
