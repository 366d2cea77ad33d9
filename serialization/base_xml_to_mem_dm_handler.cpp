// BASE_XML_TO_MEM_DM_HANDLER: the file read in pieces through expat, the callbacks converted to
// 8-bit text and passed to the populater, and every problem reported with its line.
#include "serialization/base_xml_to_mem_dm_handler.h"

#include <expat.h>

#include <cstdint>
#include <cstring>

#include "foundation/bin_cache.h"
#include "foundation/cache.h"
#include "foundation/fatal_error.h"
#include "foundation/file_layer.h"
#include "foundation/text_utilities.h"

namespace {

// Given both when the parser is made and at each reset, because XML_ParserReset takes the encoding
// anew.
constexpr const char* kInputEncoding = "US-ASCII";
constexpr char kNoEightBitForm = '^';

}  // namespace

BASE_XML_TO_MEM_DM_HANDLER::BASE_XML_TO_MEM_DM_HANDLER(int16_t strict)
    : parser_(XML_ParserCreate(kInputEncoding)), strict_(strict) {
  // Expat answers null when it cannot get memory; nothing below could work without a parser.
  if (parser_ == nullptr) FatalError("Out of main memory");
  EnterPool();
  // populater_ is still null at this point, since the subclass makes it later; Reset tests for
  // that.
  Reset();
}

BASE_XML_TO_MEM_DM_HANDLER::~BASE_XML_TO_MEM_DM_HANDLER() {
  LeavePool();
  // XML_ParserFree accepts null, so a parser already freed by ReleaseHeap does no harm here.
  XML_ParserFree(parser_);
  delete populater_;
}

void BASE_XML_TO_MEM_DM_HANDLER::ReleaseHeap() {
  XML_ParserFree(parser_);
  parser_ = nullptr;
  // Swapped out rather than cleared, which would keep the block.
  std::string().swap(scratch_);
}

// XML_ParserReset drops the element and text handlers and the user data, so they are set again
// before each parse. Without the user data the static callbacks could not find their handler
// object.
void BASE_XML_TO_MEM_DM_HANDLER::Reset() {
  XML_ParserReset(parser_, kInputEncoding);
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, OnStartElement, OnEndElement);
  XML_SetCharacterDataHandler(parser_, OnCharacterData);
  if (populater_ != nullptr) populater_->Reset();
}

// Needs the populater in place, since every message goes through its handler. Problems that the
// callbacks report do not change the result, except where they stop the parser.
int16_t BASE_XML_TO_MEM_DM_HANDLER::ParseFile(const char* fileName) {
  Reset();
  // The file is the one the user chose: one that cannot be opened fails the load instead of
  // ending the host's process.
  BIN_CACHE* file =
      new (FilePool) BIN_CACHE(fileName, kOpenRead, kStandardWindow, FilePool, kCacheQuietOpen);
  if (file->Failed()) {
    delete file;
    Handler()->Error("Can not access \"%s\"\n", fileName);
    return -1;
  }
  int16_t result = 0;
  char piece[kXmlReadPiece];
  for (;;) {
    const int32_t read = file->Read(piece, 1, sizeof piece);
    if (read < 0) {
      Handler()->Error("error reading data from file\n");
      XML_StopParser(parser_, XML_FALSE);
      result = -1;
      break;
    }
    // The end of the file is passed on as a last call with no bytes and the final flag, which is
    // how expat learns that an element still open is an error. With full reads, a file of 5,000
    // bytes is parsed as 4,096, 904 and then 0 bytes.
    const int final = read == 0 ? 1 : 0;
    // A callback that calls XML_StopParser also ends up here: XML_Parse then fails with the
    // aborted code, so the nesting limit makes the load answer -1.
    if (XML_Parse(parser_, piece, read, final) != XML_STATUS_OK) {
      const XML_Error code = XML_GetErrorCode(parser_);
      Handler()->Error("Error parsing XML(line %ld): [%ld] %s\n", CurrentLine(),
                       static_cast<long>(code), XML_ErrorString(code));
      result = -1;
      break;
    }
    if (final != 0) break;
  }
  delete file;
  return result;
}

long BASE_XML_TO_MEM_DM_HANDLER::CurrentLine() const {
  return static_cast<long>(XML_GetCurrentLineNumber(parser_));
}

// Expat hands out UTF-8 whatever the input encoding, so a character reference such as &#233;
// arrives as the two bytes C3 A9 and becomes the one byte E9. The conversion works in place and
// sets the new length, to which the scratch text is then cut.
int16_t BASE_XML_TO_MEM_DM_HANDLER::ConvertToScratch(const char* text, int32_t length) {
  scratch_.assign(text, static_cast<size_t>(length));
  int32_t converted = length;
  const int16_t result = Utf8ToLatin1(scratch_.data(), converted, kNoEightBitForm);
  scratch_.resize(static_cast<size_t>(converted));
  return result;
}

void BASE_XML_TO_MEM_DM_HANDLER::OnStartElement(void* userData, const char* name,
                                                const char** attributes) {
  BASE_XML_TO_MEM_DM_HANDLER* self = static_cast<BASE_XML_TO_MEM_DM_HANDLER*>(userData);
  MESSAGE_HANDLER* handler = self->Handler();
  // The populater counts open elements, skipped ones included, in 16 bits: one more would wrap
  // the count and place what lies deep inside an unknown element onto the record's fields.
  if (self->populater_->Depth() == UINT16_MAX) {
    handler->Error("Error: Maximum field nesting depth exceeded (field = %s)\n", name);
    XML_StopParser(self->parser_, XML_FALSE);
    return;
  }
  // An element refused here loses its attributes, but its end tag still reaches OnEndElement and
  // so EndField. The populater must therefore count it as open.
  const int16_t started = self->populater_->StartField(name);
  if (started < 0) {
    if (started == kPopulateNoField && self->strict_ == 0) {
      handler->Info("(line %ld): Could not start field %s\n", self->CurrentLine(), name);
    } else {
      handler->Error("Error (line %ld): Error starting field %s\n", self->CurrentLine(), name);
    }
    return;
  }
  // Expat passes names and values alternately in one array, with a null in the place of the next
  // name at the end.
  for (const char** attribute = attributes; attribute[0] != nullptr; attribute += 2) {
    const char* attributeName = attribute[0];
    const int32_t length = static_cast<int32_t>(std::strlen(attribute[1]));
    const int16_t converted = self->ConvertToScratch(attribute[1], length);
    if (converted == kUtf8Malformed) {
      handler->Error("Error (line %ld): Invalid UTF8 data in attribute %s - ignored\n",
                     self->CurrentLine(), attributeName);
    } else if (converted == kUtf8Replaced) {
      handler->Warning("Warning (line %ld): Unhandled values UTF8 data in attribute %s - ignored\n",
                       self->CurrentLine(), attributeName);
    }
    // Points into the scratch text and holds only until the next conversion.
    const char* value = self->scratch_.c_str();
    if (self->populater_->SetAttribute(attributeName, value) < 0) {
      handler->Warning("Warning (line %ld): Unknown attribute/value (%s=%s) - ignored\n",
                       self->CurrentLine(), attributeName, value);
    }
  }
}

void BASE_XML_TO_MEM_DM_HANDLER::OnEndElement(void* userData, const char* name) {
  BASE_XML_TO_MEM_DM_HANDLER* self = static_cast<BASE_XML_TO_MEM_DM_HANDLER*>(userData);
  if (self->populater_->EndField() < 0) {
    self->Handler()->Error("Error (line %ld): Error ending field (field = %s)\n",
                           self->CurrentLine(), name);
  }
}

// Expat may deliver one run of text in several calls and also passes the white space between
// elements, so the populater has to gather the pieces. The text has no terminating zero; only the
// length bounds it.
void BASE_XML_TO_MEM_DM_HANDLER::OnCharacterData(void* userData, const char* text, int length) {
  BASE_XML_TO_MEM_DM_HANDLER* self = static_cast<BASE_XML_TO_MEM_DM_HANDLER*>(userData);
  const int16_t converted = self->ConvertToScratch(text, length);
  if (converted == kUtf8Malformed) {
    self->Handler()->Error("Error (line %ld): Invalid UTF8 data - ignored\n", self->CurrentLine());
  } else if (converted == kUtf8Replaced) {
    self->Handler()->Warning("Warning (line %ld): Unhandled values UTF8 data - ignored\n",
                             self->CurrentLine());
  }
  self->populater_->AddCharacterData(self->scratch_.data(),
                                     static_cast<int32_t>(self->scratch_.size()));
}
