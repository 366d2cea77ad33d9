#include "foundation/xml_handlers.h"

BASIC_XML_DOCUMENT_HANDLER::BASIC_XML_DOCUMENT_HANDLER() {
  POOL* pool = PoolOf(this);
  contentHandler_ = new (pool) XML_CONTENT_HANDLER();
  commentHandler_ = new (pool) XML_COMMENT_HANDLER();
  lineNumberHandler_ = new (pool) STANDARD_XML_LINE_NUMBER_HANDLER();
}

BASIC_XML_DOCUMENT_HANDLER::~BASIC_XML_DOCUMENT_HANDLER() {
  // Last made, first given back: the pool is a stack.
  delete lineNumberHandler_;
  delete commentHandler_;
  delete contentHandler_;
}
