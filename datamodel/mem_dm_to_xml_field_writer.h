// MEM_DM_TO_XML_FIELD_WRITER: the policy of the record-to-XML writer that writes a scalar field's
// attributes and value text, memo and blob values included, through a temporary file when large.
#pragma once

#include <cstdint>

#include "datamodel/blob_fields.h"
#include "datamodel/schema_field.h"
#include "foundation/pool.h"
#include "foundation/temporary_file.h"
#include "foundation/xml_writer.h"

// Memo and blob values up to this many bytes are written from one buffer; larger ones are
// streamed from a temporary file, so that a large value is never held whole a second time.
inline constexpr uint32_t kXmlValueBufferSize = 20000;
// The pool that holds the field writer's temporary file and nothing else.
inline constexpr int32_t kXmlTemporaryFilePoolSize = 46;
// Bytes written as one line of hexadecimal digits.
inline constexpr uint32_t kXmlHexLineBytes = 40;

// Each writing operation is called after the start tag has been begun ("<name").
class MEM_DM_TO_XML_FIELD_WRITER : public NEW_VIA_POOL, private POOL_HEAP_OWNER {
 public:
  MEM_DM_TO_XML_FIELD_WRITER() = default;
  // Deletes the temporary file, when one was made.
  ~MEM_DM_TO_XML_FIELD_WRITER() override;
  MEM_DM_TO_XML_FIELD_WRITER(const MEM_DM_TO_XML_FIELD_WRITER&) = delete;
  MEM_DM_TO_XML_FIELD_WRITER& operator=(const MEM_DM_TO_XML_FIELD_WRITER&) = delete;

  // The biu attribute, ">", then the value of a valued field: memos by WriteMemo, blobs by
  // WriteBlob, every other type by WriteValue.
  virtual void WriteField(XML_WRITER* xml, SCHEMA_FIELD* field);
  // The text of a valued field other than a memo or blob: the whole text of the string kinds
  // (types 0 to 3), at most 511 characters of any other.
  virtual void WriteValue(XML_WRITER* xml, SCHEMA_FIELD* field);

 protected:
  // biu='1' for an Inappropriate field, biu='2' for an Unknown one; 1 when written, else 0.
  int16_t WriteBiu(XML_WRITER* xml, SCHEMA_FIELD* field);
  // The memo's text with LF line ends (the older builds drop every CR of a value in memory).
  void WriteMemo(XML_WRITER* xml, SCHEMA_BASE_BLOB_FIELD* field);
  // The blob's bytes as upper-case hexadecimal, 80 digits a line.
  void WriteBlob(XML_WRITER* xml, SCHEMA_BASE_BLOB_FIELD* field);
  // Two digits a byte; a line end between every 40 bytes and the next, none after the last.
  static void WriteHexLines(XML_WRITER* xml, const unsigned char* bytes, uint32_t length);
  // The value saved onto the writer's temporary file, made at the first need in the current
  // directory; the field's result.
  int16_t SaveToTempFile(SCHEMA_BASE_BLOB_FIELD* field);

 private:
  // The temporary file's pool, when the writer's pool gives the writer back without its
  // destructor; the file itself stays on disk, as it would on any stop without destructors.
  void ReleaseHeap() override;

  POOL* temporaryPool_ = nullptr;
  TEMPORARY_FILE* temporaryFile_ = nullptr;
};
