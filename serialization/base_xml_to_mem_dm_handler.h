// BASE_XML_TO_MEM_DM_HANDLER: the XML front of the record XML reader, which feeds a file through
// expat and turns the parser's callbacks into the events of its populater.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/pool.h"
#include "serialization/base_mem_dm_populater.h"

struct XML_ParserStruct;

// Input is read and parsed in pieces of this size.
inline constexpr uint32_t kXmlReadPiece = 4096;

// A handler that lies in a pool frees the parser and its scratch text when that pool drops it
// without its destructor (a stack release of an earlier object); the populater lies in the pool.
class BASE_XML_TO_MEM_DM_HANDLER : public NEW_VIA_POOL, private POOL_HEAP_OWNER {
 public:
  // Strict: an element without a field is an error; otherwise only an information. The input
  // encoding is forced to US-ASCII, so raw bytes of 0x80 and above are a parse error.
  explicit BASE_XML_TO_MEM_DM_HANDLER(int16_t strict);
  // Frees the parser and deletes the populater.
  ~BASE_XML_TO_MEM_DM_HANDLER() override;
  BASE_XML_TO_MEM_DM_HANDLER(const BASE_XML_TO_MEM_DM_HANDLER&) = delete;
  BASE_XML_TO_MEM_DM_HANDLER& operator=(const BASE_XML_TO_MEM_DM_HANDLER&) = delete;

  // A fresh parse: the parser reset and bound to this handler, the populater reset.
  void Reset();
  // 0, or -1 after the message of a file that cannot be opened or read or of an XML error. What
  // the fields refused is only reported; the caller judges the load by the error count.
  int16_t ParseFile(const char* fileName);

  BASE_MEM_DM_POPULATER* Populater() const { return populater_; }
  int16_t Strict() const { return strict_; }

 protected:
  // Owned; made by the subclass in this handler's pool.
  BASE_MEM_DM_POPULATER* populater_ = nullptr;

 private:
  void ReleaseHeap() override;

  static void OnStartElement(void* userData, const char* name, const char** attributes);
  static void OnEndElement(void* userData, const char* name);
  static void OnCharacterData(void* userData, const char* text, int length);

  // Copies the UTF-8 text into the scratch text as 8-bit text, characters without an 8-bit form
  // becoming "^": the conversion's result.
  int16_t ConvertToScratch(const char* text, int32_t length);
  long CurrentLine() const;
  MESSAGE_HANDLER* Handler() const { return populater_->Handler(); }

  XML_ParserStruct* parser_;
  int16_t strict_;
  // Expat's buffers are its own: texts are converted in a copy.
  std::string scratch_;
};
