// DM_BINARY_FORMAT_WRITER: a field tree as the items of the BDM image (layout in
// dm_binary_format.h), with large memo and blob values streamed through a spill file.
#include "serialization/dm_binary_format_writer.h"

#include <cstring>

#include "datamodel/array_fields.h"
#include "datamodel/container_fields.h"
#include "datamodel/field_paths.h"
#include "datamodel/schema_field_info.h"
#include "foundation/bin_cache.h"
#include "foundation/cache.h"
#include "foundation/date_time.h"
#include "foundation/file_layer.h"
#include "foundation/text_buffer.h"
#include "foundation/text_cache.h"
#include "serialization/buffered_stream.h"
#include "serialization/list_position.h"

namespace {

// Dates whose serial lies in this range are written as their day number.
constexpr double kLowestIntegerDate = -2000000000.0;
constexpr double kHighestIntegerDate = 2147483647.0;
// Added before milliseconds are truncated.
constexpr double kMillisecondRounding = 0.49;
// A forced text is read into this many bytes: at most 511 characters and a zero.
constexpr uint16_t kForcedTextSize = 512;
// Spilled memo text is read back this many bytes at a time: 511 characters and a zero.
constexpr uint16_t kSpillTextPiece = 512;
// Spilled blob bytes are copied in chunks of this size.
constexpr uint32_t kSpillBinaryChunk = 512;
constexpr uint16_t kFieldNameSize = 256;

// Turns every CR LF of the text into LF in place; a lone carriage return stays. One pass, so a
// memo of many lines costs no more than one of few. Answers the new length.
uint32_t CollapseLineEnds(char* text, uint32_t length) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < length; ++i) {
    if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n') continue;
    text[kept++] = text[i];
  }
  text[kept] = 0;
  return kept;
}

bool KeepsPositions(SCHEMA_FIELD* field) {
  const SCHEMA_FIELD_INFO* info = field->GetFieldInfo();
  if (field->GetType() == kTypeArray) {
    return static_cast<const SCHEMA_ARRAY_FIELD_INFO*>(info)->keepPositions != 0;
  }
  return static_cast<const SCHEMA_LIST_ARRAY_FIELD_INFO*>(info)->keepPositions != 0;
}

}  // namespace

DM_BINARY_FORMAT_WRITER::~DM_BINARY_FORMAT_WRITER() {
  LeavePool();
  delete spillFile_;
  delete spillPool_;
}

void DM_BINARY_FORMAT_WRITER::ReleaseHeap() {
  delete spillPool_;
  spillPool_ = nullptr;
  spillFile_ = nullptr;
}

int32_t DM_BINARY_FORMAT_WRITER::WriteToFile(const char* fileName, SCHEMA_FIELD* root,
                                             int32_t dataVersion) {
  BUFFERED_FILE_STREAM* stream = new (PoolOf(this)) BUFFERED_FILE_STREAM(
      fileName, kAccessWrite | kAccessCreate | kAccessTruncate, 0, kBdmFileBufferSize);
  int32_t result = -1;
  outputFailed_ = true;
  if (stream->HasError() == 0) {
    result = WriteToStream(*stream, root, dataVersion);
    // The last buffer reaches the file only here: a failure to write it fails the image.
    outputFailed_ = stream->Flush() < 0 || stream->HasError() != 0;
    if (result >= 0 && outputFailed_) result = -1;
  }
  delete stream;
  return result;
}

int32_t DM_BINARY_FORMAT_WRITER::WriteToStream(STREAM& stream, SCHEMA_FIELD* root,
                                               int32_t dataVersion) {
  const int64_t start = stream.GetPos();
  if (start < 0) return stream.Fail("No position", -1);
  stream_ = &stream;
  WriteBytes(bdm::kMagic, sizeof bdm::kMagic);
  WriteU8(bdm::kFormatVersion);
  WriteU32(static_cast<uint32_t>(dataVersion));
  const int16_t result = WriteField(root);
  stream_ = nullptr;
  if (result < 0) return result;
  if (stream.HasError() != 0) return -1;
  const int64_t written = stream.GetPos() - start;
  // A 32-bit result cannot carry a larger image, and no reader could take it whole.
  if (written < 0 || written > INT32_MAX) return -1;
  return static_cast<int32_t>(written);
}

int16_t DM_BINARY_FORMAT_WRITER::WriteField(SCHEMA_FIELD* field) {
  const uint16_t type = field->GetType();
  if (IsScalarType(type)) return WriteScalar(field);
  if (IsContainerType(type)) return WriteMembers(field, false);
  if (type == kTypeList) return WriteList(static_cast<SCHEMA_BASE_LIST_FIELD*>(field));
  return WriteMembers(field, !KeepsPositions(field));
}

int16_t DM_BINARY_FORMAT_WRITER::WriteScalar(SCHEMA_FIELD* field) {
  if (field->IsInappropriate() != 0) {
    WriteCode(bdm::kInappropriate);
    return 0;
  }
  if (field->IsUnknown() != 0) {
    WriteCode(bdm::kUnknown);
    return 0;
  }
  if (field->IsValued() == 0) {
    WriteBlankRun(1);
    return 0;
  }
  const uint16_t type = field->GetType();
  if (type == kTypeMemo) return WriteMemo(static_cast<SCHEMA_BASE_BLOB_FIELD*>(field));
  if (type == kTypeBlob) return WriteBlob(static_cast<SCHEMA_BASE_BLOB_FIELD*>(field));
  if (IsTextType(type)) {
    const STANDARD_READ_BUFFER text = field->GetTextBuffer();
    WriteText(text.Text(), static_cast<uint32_t>(std::strlen(text.Text())));
    return 0;
  }
  if (forceStrings_ != 0) {
    char text[kForcedTextSize];
    EXTERNAL_BUFFER buffer(text, sizeof text);
    const char* value = field->GetText(buffer).Text();
    WriteText(value, static_cast<uint32_t>(std::strlen(value)));
    return 0;
  }
  switch (type) {
    case kTypeDate: {
      const double serial = field->GetDouble();
      if (serial >= kLowestIntegerDate && serial <= kHighestIntegerDate) {
        WriteInteger(field->GetLong());
      } else {
        WriteDouble(serial);
      }
      return 0;
    }
    case kTypeTime: {
      const double milliseconds =
          TimePart(field->GetDateTime()) * bdm::kMillisecondsPerDay + kMillisecondRounding;
      // A time field holds a fraction of a day; anything else is kept out of undefined casts.
      const int32_t whole = milliseconds > -2147483648.0 && milliseconds < 2147483647.0
                                ? static_cast<int32_t>(milliseconds)
                                : 0;
      WriteCode(bdm::kMilliseconds);
      WriteU32(static_cast<uint32_t>(whole));
      return 0;
    }
    case kTypeFloat:
    case kTypeFixed:
    case kTypeDateTime:
      WriteDouble(field->GetDouble());
      return 0;
    default:
      WriteInteger(field->GetLong());
      return 0;
  }
}

int16_t DM_BINARY_FORMAT_WRITER::WriteMemo(SCHEMA_BASE_BLOB_FIELD* memo) {
  const uint32_t size = memo->Storage()->GetSize();
  if (size <= bdm::kValueBufferSize) {
    char text[bdm::kValueBufferSize + 1];
    if (memo->GetData(text, bdm::kValueBufferSize) < 0) {
      FieldError(memo, "Unable to fetch data");
      return -1;
    }
    WriteText(text, CollapseLineEnds(text, size));
    return 0;
  }
  if (SpillToTemporaryFile(memo) < 0) {
    FieldError(memo, "Unable to spill data");
    return -1;
  }
  WriteCode(bdm::kText32);
  const int64_t lengthAt = stream_->GetPos();
  WriteU32(0);
  // Read back as text: the count is that of the characters written, without carriage returns.
  TEXT_CACHE file(spillFile_->Name(), kOpenRead, kStandardWindow, nullptr, kCacheStandardFlags);
  char piece[kSpillTextPiece];
  uint32_t count = 0;
  while (file.GetLine(piece, sizeof piece, 0) != nullptr) {
    const uint32_t length = static_cast<uint32_t>(std::strlen(piece));
    WriteBytes(piece, length);
    count += length;
  }
  WriteU8(0);
  return PatchCount(lengthAt, count, 4);
}

int16_t DM_BINARY_FORMAT_WRITER::WriteBlob(SCHEMA_BASE_BLOB_FIELD* blob) {
  const uint32_t size = blob->Storage()->GetSize();
  if (size <= bdm::kValueBufferSize) {
    unsigned char bytes[bdm::kValueBufferSize];
    if (blob->GetData(bytes, sizeof bytes) < 0) {
      FieldError(blob, "Unable to fetch data");
      return -1;
    }
    if (size < 256) {
      WriteCode(bdm::kBinary8);
      WriteU8(static_cast<uint8_t>(size));
    } else {
      WriteCode(bdm::kBinary16);
      WriteU16(static_cast<uint16_t>(size));
    }
    WriteBytes(bytes, size);
    return 0;
  }
  if (SpillToTemporaryFile(blob) < 0) {
    FieldError(blob, "Unable to spill data");
    return -1;
  }
  WriteCode(bdm::kBinary32);
  const int64_t lengthAt = stream_->GetPos();
  WriteU32(size);
  BIN_CACHE file(spillFile_->Name(), kOpenRead, kStandardWindow, nullptr, kCacheStandardFlags);
  unsigned char chunk[kSpillBinaryChunk];
  uint32_t copied = 0;
  for (;;) {
    const int32_t read = file.Read(chunk, 1, sizeof chunk);
    if (read <= 0) break;
    WriteBytes(chunk, static_cast<uint32_t>(read));
    copied += static_cast<uint32_t>(read);
  }
  return copied == size ? 0 : PatchCount(lengthAt, copied, 4);
}

int16_t DM_BINARY_FORMAT_WRITER::WriteMembers(SCHEMA_FIELD* field, bool packBlanks) {
  const uint32_t count = bdm::MemberCount(field);
  uint32_t blanks = 0;
  bool opened = false;
  int16_t result = 0;
  for (uint32_t i = 0; i < count; ++i) {
    SCHEMA_FIELD* member = bdm::Member(field, i);
    if (member->IsBlank() != 0) {
      if (!packBlanks) ++blanks;
      continue;
    }
    if (!opened) {
      WriteCode(bdm::kBeginBlock);
      opened = true;
    }
    if (blanks > 0) {
      WriteBlankRun(blanks);
      blanks = 0;
    }
    const int16_t written = WriteField(member);
    if (written < 0 && result == 0) result = written;
  }
  // Trailing blank members are never written: the reader blanks what the block leaves out.
  if (opened) {
    WriteCode(bdm::kEndBlock);
  } else {
    WriteBlankRun(1);
  }
  return result;
}

int16_t DM_BINARY_FORMAT_WRITER::WriteList(SCHEMA_BASE_LIST_FIELD* list) {
  LIST_POSITION position(list);
  int16_t moved = list->First();
  const int32_t count = list->Count();
  // The reader skips the row count, so a count beyond 16 bits is written cut, never wrapped.
  const uint16_t noted = static_cast<uint16_t>(count > 0xFFFF ? 0xFFFF : count);
  WriteCode(bdm::kBeginBlock);
  WriteCode(bdm::kRowCount);
  const int64_t countAt = stream_->GetPos();
  WriteU16(noted);
  int16_t result = 0;
  uint32_t rows = 0;
  for (; moved >= 0; moved = list->Next()) {
    const int16_t written = WriteField(list->CurrentElement());
    if (written < 0 && result == 0) result = written;
    ++rows;
  }
  WriteCode(bdm::kEndBlock);
  if (rows != noted && rows <= 0xFFFF && PatchCount(countAt, rows, 2) < 0 && result == 0) {
    result = -1;
  }
  position.Restore();
  return result;
}

void DM_BINARY_FORMAT_WRITER::WriteText(const char* text, uint32_t length) {
  if (length <= 0xFF) {
    WriteCode(bdm::kText8);
    WriteU8(static_cast<uint8_t>(length));
  } else if (length <= 0xFFFF) {
    WriteCode(bdm::kText16);
    WriteU16(static_cast<uint16_t>(length));
  } else {
    // A 16-bit length would be cut and misread: longer texts take the 32-bit text item.
    WriteCode(bdm::kText32);
    WriteU32(length);
  }
  WriteBytes(text, length);
  WriteU8(0);
}

void DM_BINARY_FORMAT_WRITER::WriteBlankRun(uint32_t count) {
  while (count > 0) {
    const uint32_t run = count < bdm::kMaxBlankRun ? count : bdm::kMaxBlankRun;
    WriteCode(bdm::kBlankRun);
    WriteU8(static_cast<uint8_t>(run));
    count -= run;
  }
}

void DM_BINARY_FORMAT_WRITER::WriteInteger(int32_t value) {
  if (value >= 0 && value <= 255) {
    WriteCode(bdm::kInteger8);
    WriteU8(static_cast<uint8_t>(value));
  } else if (value >= -32768 && value <= 32767) {
    WriteCode(bdm::kInteger16);
    WriteU16(static_cast<uint16_t>(value));
  } else {
    WriteCode(bdm::kInteger32);
    WriteU32(static_cast<uint32_t>(value));
  }
}

void DM_BINARY_FORMAT_WRITER::WriteDouble(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  WriteCode(bdm::kFloat64);
  WriteU32(static_cast<uint32_t>(bits));
  WriteU32(static_cast<uint32_t>(bits >> 32));
}

void DM_BINARY_FORMAT_WRITER::WriteU16(uint16_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  WriteBytes(bytes, sizeof bytes);
}

void DM_BINARY_FORMAT_WRITER::WriteU32(uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  WriteBytes(bytes, sizeof bytes);
}

void DM_BINARY_FORMAT_WRITER::WriteBytes(const void* bytes, uint32_t length) {
  // Stream counts are 32-bit signed: a larger piece goes in parts.
  const char* at = static_cast<const char*>(bytes);
  while (length > 0) {
    const uint32_t part = length < 0x40000000u ? length : 0x40000000u;
    stream_->CheckedWrite(at, static_cast<int32_t>(part));
    at += part;
    length -= part;
  }
}

int16_t DM_BINARY_FORMAT_WRITER::PatchCount(int64_t position, uint32_t value, uint32_t width) {
  const int64_t end = stream_->GetPos();
  if (position < 0 || end < 0 || stream_->SetPos(position) < 0) {
    return static_cast<int16_t>(stream_->Fail("Count not patched", -1));
  }
  if (width == 2) {
    WriteU16(static_cast<uint16_t>(value));
  } else {
    WriteU32(value);
  }
  if (stream_->SetPos(end) < 0) return static_cast<int16_t>(stream_->Fail("Count not patched", -1));
  return 0;
}

int16_t DM_BINARY_FORMAT_WRITER::SpillToTemporaryFile(SCHEMA_BASE_BLOB_FIELD* field) {
  if (spillFile_ == nullptr) {
    spillPool_ = new POOL(kBdmSpillPoolSize);
    EnterPool();
    spillFile_ = new (spillPool_) TEMPORARY_FILE();
  }
  return field->SaveToFile(spillFile_->Name());
}

void DM_BINARY_FORMAT_WRITER::FieldError(SCHEMA_FIELD* field, const char* text) {
  char name[kFieldNameSize];
  GetFieldFullName(field, name, sizeof name);
  handler_.Error("Error(field %s): %s\n", name, text);
}
