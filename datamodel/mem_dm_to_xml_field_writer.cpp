// MEM_DM_TO_XML_FIELD_WRITER: biu attributes, value texts, memo text and blob hexadecimal, from
// memory or streamed through a temporary file.
#include "datamodel/mem_dm_to_xml_field_writer.h"

#include "build_variant.h"
#include "datamodel/schema_field_info.h"
#include "foundation/bin_cache.h"
#include "foundation/cache.h"
#include "foundation/text_buffer.h"
#include "foundation/text_cache.h"
#include "foundation/text_utilities.h"

namespace {

// A non-text value is read into this many bytes: at most 511 characters and a zero.
constexpr uint16_t kValueTextSize = 512;
// A memo streamed from the temporary file is read at most 255 characters at a time.
constexpr uint16_t kMemoLineSize = 256;

}  // namespace

// The file object lives in temporaryPool_, so it is destroyed first, while its memory still
// exists; the pool goes last. Both pointers are null when no value ever needed the file, and
// deleting null does nothing.
MEM_DM_TO_XML_FIELD_WRITER::~MEM_DM_TO_XML_FIELD_WRITER() {
  LeavePool();
  delete temporaryFile_;
  delete temporaryPool_;
}

// temporaryFile_ is only set to null here, since its memory goes with the pool. With both pointers
// null, a later destructor finds nothing to delete twice.
void MEM_DM_TO_XML_FIELD_WRITER::ReleaseHeap() {
  delete temporaryPool_;
  temporaryPool_ = nullptr;
  temporaryFile_ = nullptr;
}

void MEM_DM_TO_XML_FIELD_WRITER::WriteField(XML_WRITER* xml, SCHEMA_FIELD* field) {
  // The attribute has to come before EndStartTag, which closes the start tag. A field without a
  // value stops after that, and MEM_DM_TO_XML_WRITER::WriteField still adds the end tag.
  WriteBiu(xml, field);
  xml->EndStartTag(false);
  if (field->IsValued() == 0) return;
  switch (field->GetType()) {
    case kTypeMemo:
      WriteMemo(xml, static_cast<SCHEMA_BASE_BLOB_FIELD*>(field));
      break;
    case kTypeBlob:
      WriteBlob(xml, static_cast<SCHEMA_BASE_BLOB_FIELD*>(field));
      break;
    default:
      WriteValue(xml, field);
      break;
  }
}

void MEM_DM_TO_XML_FIELD_WRITER::WriteValue(XML_WRITER* xml, SCHEMA_FIELD* field) {
  if (IsTextType(field->GetType())) {
    // The buffer may own the text, so it is kept in a named local that outlives the WriteText call
    // using its pointer.
    const STANDARD_READ_BUFFER text = field->GetTextBuffer();
    xml->WriteText(text.Text());
    return;
  }
  char text[kValueTextSize];
  EXTERNAL_BUFFER buffer(text, sizeof text);
  xml->WriteText(field->GetText(buffer).Text());
}

int16_t MEM_DM_TO_XML_FIELD_WRITER::WriteBiu(XML_WRITER* xml, SCHEMA_FIELD* field) {
  // Inappropriate is tested first and returns at once, so an element gets at most one biu
  // attribute.
  if (field->IsInappropriate() != 0) {
    xml->WriteAttribute("biu", "1", 1);
    return 1;
  }
  if (field->IsUnknown() != 0) {
    xml->WriteAttribute("biu", "2", 1);
    return 1;
  }
  return 0;
}

void MEM_DM_TO_XML_FIELD_WRITER::WriteMemo(XML_WRITER* xml, SCHEMA_BASE_BLOB_FIELD* field) {
  const uint32_t size = field->Storage()->GetSize();
  if (size <= kXmlValueBufferSize) {
    char text[kXmlValueBufferSize + 1];
    // When the read from memory fails, control falls through to the temporary file, as it does for
    // a value above the limit.
    if (field->GetData(text, kXmlValueBufferSize) >= 0) {
      // ReplaceText and WriteText need the closing zero. The array has one byte more than the
      // limit, so a memo of exactly 20000 bytes puts it at index 20000, the last element.
      text[size] = 0;
      // For "a", CR, LF, "b", CR, "c" the first branch also drops the lone CR before "c"; the
      // second changes only the CR LF pair and keeps that CR.
      if constexpr (build_variant::kXmlMemoDropsEveryCarriageReturn) {
        ReplaceText(text, "\r", "", sizeof text, false);
      } else {
        ReplaceText(text, "\r\n", "\n", sizeof text, false);
      }
      xml->WriteText(text);
      return;
    }
  }
  if (SaveToTempFile(field) < 0) return;
  // The text reader drops the carriage returns; the line feeds it keeps become CR LF again in the
  // output, as every line end of the XML file.
  TEXT_CACHE file(temporaryFile_->Name(), kOpenRead, kStandardWindow, nullptr, kCacheStandardFlags);
  char line[kMemoLineSize];
  while (file.GetLine(line, sizeof line, 0) != nullptr) xml->WriteText(line);
}

void MEM_DM_TO_XML_FIELD_WRITER::WriteBlob(XML_WRITER* xml, SCHEMA_BASE_BLOB_FIELD* field) {
  const uint32_t size = field->Storage()->GetSize();
  if (size <= kXmlValueBufferSize) {
    unsigned char bytes[kXmlValueBufferSize];
    if (field->GetData(bytes, sizeof bytes) >= 0) {
      // Only the stored size is written, not the whole array, whose remaining bytes are not
      // initialized.
      WriteHexLines(xml, bytes, size);
      return;
    }
  }
  if (SaveToTempFile(field) < 0) return;
  BIN_CACHE file(temporaryFile_->Name(), kOpenRead, kStandardWindow, nullptr, kCacheStandardFlags);
  unsigned char piece[kXmlHexLineBytes];
  for (;;) {
    const int32_t read = file.Read(piece, 1, kXmlHexLineBytes);
    if (read <= 0) break;
    WriteHexLines(xml, piece, static_cast<uint32_t>(read));
    // A short piece is the last one and gets no line end here. A blob of 20050 bytes gives 501
    // full lines, then one of 10 bytes, or 20 digits.
    if (static_cast<uint32_t>(read) < kXmlHexLineBytes) break;
    xml->NewLine();
  }
}

void MEM_DM_TO_XML_FIELD_WRITER::WriteHexLines(XML_WRITER* xml, const unsigned char* bytes,
                                               uint32_t length) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char line[kXmlHexLineBytes * 2 + 1];
  uint32_t used = 0;
  for (uint32_t i = 0; i < length; ++i) {
    // A full line is written only when another byte follows it, so 100 bytes give lines of 40, 40
    // and 20 bytes with two line ends between them. The last line is written after the loop.
    if (i > 0 && i % kXmlHexLineBytes == 0) {
      line[used] = 0;
      xml->WriteText(line);
      xml->NewLine();
      used = 0;
    }
    line[used++] = kDigits[bytes[i] >> 4];
    line[used++] = kDigits[bytes[i] & 0x0F];
  }
  line[used] = 0;
  xml->WriteText(line);
}

int16_t MEM_DM_TO_XML_FIELD_WRITER::SaveToTempFile(SCHEMA_BASE_BLOB_FIELD* field) {
  // The file is made once and its name serves each later large value of this writer, so a value
  // must be read back before the next one is saved.
  if (temporaryFile_ == nullptr) {
    temporaryPool_ = new POOL(kXmlTemporaryFilePoolSize);
    EnterPool();
    temporaryFile_ = new (temporaryPool_) TEMPORARY_FILE();
  }
  return field->SaveToFile(temporaryFile_->Name());
}
