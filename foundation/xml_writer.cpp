// BASE_ML_WRITER and XML_WRITER: markup written to a file through a text cache (tags,
// attributes, comments, escaped text), with the XML escaping of every byte.
#include "foundation/xml_writer.h"

#include <cstdio>

// Builds markup as a stream of small writes into one text cache, keeping no record of open
// elements. BeginStartTag leaves its tag open, so attributes must follow before EndStartTag closes
// it; processing instructions work the same way. Text and attribute values pass through
// WriteEscaped, which asks a virtual escape method about each byte, so XML_WRITER changes the
// escaping without touching the writing code. Names, targets and comment texts go out as given.
BASE_ML_WRITER::BASE_ML_WRITER(const char* fileName)
    : cache_(new (PoolOf(this)) TEXT_CACHE(fileName, kOpenWriteNew, kStandardWindow, nullptr,
                                           kCacheStandardFlags)) {}

BASE_ML_WRITER::~BASE_ML_WRITER() {
  if (ownsCache_ != 0) delete cache_;
}

void BASE_ML_WRITER::NewLine() { cache_->PutChar('\n'); }

const char* BASE_ML_WRITER::EscapeTextChar(unsigned char byte) { return XmlEntityFor(byte); }

const char* BASE_ML_WRITER::EscapeAttributeChar(unsigned char byte) { return XmlEntityFor(byte); }

void BASE_ML_WRITER::WriteEscaped(const char* text, bool attribute) {
  if (text == nullptr) return;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    const char* replacement = attribute ? EscapeAttributeChar(*p) : EscapeTextChar(*p);
    // Null and the empty string differ here: null writes the byte itself, while "" writes nothing
    // and so drops it. The replacement may lie in a buffer that the next escape call overwrites,
    // so it is written at once.
    if (replacement != nullptr) {
      WriteRaw(replacement);
    } else {
      cache_->PutChar(*p);
    }
  }
}

void BASE_ML_WRITER::BeginStartTag(const char* name) {
  cache_->PutChar('<');
  WriteRaw(name);
}

void BASE_ML_WRITER::WriteAttribute(const char* name, const char* value, int16_t quoteStyle) {
  const char quote = quoteStyle == 1 ? '\'' : quoteStyle == 2 ? '"' : 0;
  cache_->PutChar(' ');
  WriteRaw(name);
  cache_->PutChar('=');
  if (quote != 0) cache_->PutChar(quote);
  WriteAttributeValue(value);
  if (quote != 0) cache_->PutChar(quote);
}

void BASE_ML_WRITER::EndStartTag(bool empty) {
  if (empty) {
    WriteRaw("/>");
    NewLineIfFlagged();
  } else {
    // No line feed here even with the newline flag set, since it would become part of the
    // element's content.
    cache_->PutChar('>');
  }
}

void BASE_ML_WRITER::WriteEndTag(const char* name) {
  WriteRaw("</");
  WriteRaw(name);
  cache_->PutChar('>');
  NewLineIfFlagged();
}

void BASE_ML_WRITER::WriteEmptyElement(const char* name) {
  cache_->PutChar('<');
  WriteRaw(name);
  WriteRaw("/>");
  NewLineIfFlagged();
}

void BASE_ML_WRITER::WriteText(const char* text) { WriteEscaped(text, false); }

void BASE_ML_WRITER::WriteAttributeValue(const char* value) { WriteEscaped(value, true); }

void BASE_ML_WRITER::WriteComment(const char* text) {
  BeginComment();
  // A null text still yields a complete comment, with only the two spaces between its marks.
  if (text != nullptr) WriteRaw(text);
  EndComment();
}

void BASE_ML_WRITER::BeginComment() { WriteRaw("<!-- "); }

void BASE_ML_WRITER::EndComment() {
  WriteRaw(" -->");
  NewLine();
}

const char* XmlEntityFor(unsigned char byte) {
  switch (byte) {
    case '"': return "&quot;";
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return nullptr;
  }
}

const char* XmlEntityForWithApos(unsigned char byte) {
  return byte == '\'' ? "&apos;" : XmlEntityFor(byte);
}

const char* EscapeControlChar(unsigned char byte, char (&buffer)[7], bool escapeWhiteSpace) {
  const bool whiteSpace = byte == '\t' || byte == '\n' || byte == '\r';
  if (byte >= 128 || (whiteSpace && escapeWhiteSpace)) {
    // The longest result, "&#255;", is six characters and with its zero exactly fills the seven
    // bytes.
    std::snprintf(buffer, sizeof buffer, "&#%u;", unsigned{byte});
    return buffer;
  }
  // XML 1.0 has no form for these control characters, not even as references, so they are dropped;
  // byte 7 gives "", while an unescaped TAB goes on to null and is written as it is.
  if (byte < 32 && !whiteSpace) return "";
  return nullptr;
}

XML_WRITER::XML_WRITER(const char* fileName, bool escapeWhiteSpaceInAttributes)
    : BASE_ML_WRITER(fileName), escapeWhiteSpace_(escapeWhiteSpaceInAttributes ? 1 : 0) {}

const char* XML_WRITER::EscapeTextChar(unsigned char byte) {
  if (const char* entity = XmlEntityForWithApos(byte)) return entity;
  return EscapeControlChar(byte, reference_, false);
}

const char* XML_WRITER::EscapeAttributeChar(unsigned char byte) {
  if (const char* entity = XmlEntityForWithApos(byte)) return entity;
  // A parser turns a literal TAB or line feed in an attribute value into a space; written as
  // "&#9;" or "&#10;" it survives reading back.
  return EscapeControlChar(byte, reference_, escapeWhiteSpace_ != 0);
}

void XML_WRITER::WriteXmlDeclaration(bool standalone) {
  // The declaration has the shape of a processing instruction, so those calls write it. XML fixes
  // the order version, encoding, standalone.
  BeginProcessingInstruction("xml");
  WriteAttribute("version", "1.0", 2);
  WriteAttribute("encoding", "UTF-8", 2);
  if (standalone) WriteAttribute("standalone", "yes", 2);
  EndProcessingInstruction();
}

void XML_WRITER::BeginProcessingInstruction(const char* target) {
  WriteRaw("<?");
  WriteRaw(target);
}

void XML_WRITER::EndProcessingInstruction() {
  WriteRaw("?>");
  NewLineIfFlagged();
}
