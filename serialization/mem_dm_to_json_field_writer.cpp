// MEM_DM_TO_JSON_FIELD_WRITER: special states, the "val" wrapper, the value of each scalar type,
// and memo text and blob digits from memory or streamed from the spill file.
#include "serialization/mem_dm_to_json_field_writer.h"

#include "datamodel/schema_field_info.h"
#include "foundation/bin_cache.h"
#include "foundation/cache.h"
#include "foundation/file_layer.h"
#include "foundation/text_buffer.h"
#include "foundation/text_utilities.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The bytes as hexadecimal digits appended to the open string, 40 bytes (80 digits) at a time.
void AppendHex(JSON_WRITER* json, const unsigned char* bytes, uint32_t length) {
  char digits[kJsonBlobPieceSize * 2 + 1];
  for (uint32_t start = 0; start < length; start += kJsonBlobPieceSize) {
    const uint32_t end = start + kJsonBlobPieceSize < length ? start + kJsonBlobPieceSize : length;
    uint32_t used = 0;
    for (uint32_t i = start; i < end; ++i) {
      digits[used++] = kHexDigits[bytes[i] >> 4];
      digits[used++] = kHexDigits[bytes[i] & 0x0F];
    }
    digits[used] = 0;
    json->AppendString(digits);
  }
}

}  // namespace

bool IsJsonNumber(const char* text) {
  if (text == nullptr) return false;
  const char* at = text;
  if (*at == '-') ++at;
  if (*at == '0') {
    ++at;
  } else if (*at >= '1' && *at <= '9') {
    while (IsDigit(*at)) ++at;
  } else {
    return false;
  }
  if (*at == '.') {
    ++at;
    if (!IsDigit(*at)) return false;
    while (IsDigit(*at)) ++at;
  }
  if (*at == 'e' || *at == 'E') {
    ++at;
    if (*at == '+' || *at == '-') ++at;
    if (!IsDigit(*at)) return false;
    while (IsDigit(*at)) ++at;
  }
  return *at == 0;
}

MEM_DM_TO_JSON_FIELD_WRITER::~MEM_DM_TO_JSON_FIELD_WRITER() {
  LeavePool();
  delete spillFile_;
  delete spillPool_;
}

void MEM_DM_TO_JSON_FIELD_WRITER::ReleaseHeap() {
  delete spillPool_;
  spillPool_ = nullptr;
  spillFile_ = nullptr;
}

bool MEM_DM_TO_JSON_FIELD_WRITER::UseValWrapper(SCHEMA_FIELD* field) const {
  switch (valueStyle_) {
    case kJsonValueWrappedWhenBiu:
      return field->GetFieldInfo()->IsBiuAllowed() != 0;
    case kJsonValueNeverWrapped:
      return false;
    default:
      return true;
  }
}

void MEM_DM_TO_JSON_FIELD_WRITER::WriteScalar(JSON_WRITER* json, SCHEMA_FIELD* field) {
  if (field->IsInappropriate() != 0 || field->IsUnknown() != 0) {
    json->BeginObject();
    json->WriteName("biu");
    json->WriteInt64(field->IsInappropriate() != 0 ? kSpecialInappropriate : kSpecialUnknown);
    json->EndObject();
    return;
  }
  const bool wrapped = UseValWrapper(field);
  if (wrapped) {
    json->BeginObject();
    json->WriteName("val");
  }
  if (field->IsValued() == 0) {
    json->WriteNull();
  } else {
    WriteValue(json, field);
  }
  if (wrapped) json->EndObject();
}

void MEM_DM_TO_JSON_FIELD_WRITER::WriteValue(JSON_WRITER* json, SCHEMA_FIELD* field) {
  const uint16_t type = field->GetType();
  switch (type) {
    case kTypeBool:
      json->WriteBool(field->GetBool() != 0 ? 1 : 0);
      return;
    case kTypeByte:
    case kTypeShort:
    case kTypeLong:
      json->WriteInt64(field->GetLong());
      return;
    case kTypeFloat:
    case kTypeFixed: {
      // A text that is no JSON number (an infinite value's) would make the document unreadable.
      const STANDARD_READ_BUFFER text = field->GetTextBuffer();
      if (IsJsonNumber(text.Text())) {
        json->WriteRawValue(text.Text());
      } else {
        json->WriteNull();
      }
      return;
    }
    case kTypeMemo:
      WriteMemo(json, static_cast<SCHEMA_BASE_BLOB_FIELD*>(field));
      return;
    case kTypeBlob:
      WriteBlob(json, static_cast<SCHEMA_BASE_BLOB_FIELD*>(field));
      return;
    default:
      break;
  }
  if (!IsScalarType(type)) {
    json->WriteNull();
    return;
  }
  // The text kinds and the date and time kinds.
  const STANDARD_READ_BUFFER text = field->GetTextBuffer();
  json->WriteString(text.Text());
}

void MEM_DM_TO_JSON_FIELD_WRITER::WriteMemo(JSON_WRITER* json, SCHEMA_BASE_BLOB_FIELD* field) {
  const uint32_t size = field->Storage()->GetSize();
  if (size <= kJsonValueBufferSize) {
    char text[kJsonValueBufferSize + 1];
    if (field->GetData(text, kJsonValueBufferSize) >= 0) {
      text[size] = 0;
      ReplaceText(text, "\r\n", "\n", sizeof text, false);
      json->WriteString(text);
      return;
    }
  }
  // A value that cannot be had is written as null: a member without its value would leave the
  // whole document unreadable.
  if (SpillToFile(field) < 0) {
    json->WriteNull();
    return;
  }
  // Read back as bytes with the line ends of the value in memory (each CR LF as LF, a lone CR
  // and the byte 26 kept), so that a value above the buffer is written as one below it would be.
  BIN_CACHE file(spillFile_->Name(), kOpenRead, kStandardWindow, nullptr, kCacheStandardFlags);
  json->BeginString();
  unsigned char raw[kJsonMemoPieceSize];
  char piece[kJsonMemoPieceSize * 2 + 1];
  bool pendingReturn = false;
  bool ended = false;
  while (!ended) {
    const int32_t read = file.Read(raw, 1, sizeof raw);
    if (read <= 0) break;
    uint32_t used = 0;
    for (int32_t i = 0; i < read; ++i) {
      const char c = static_cast<char>(raw[i]);
      if (pendingReturn) {
        pendingReturn = false;
        if (c == '\n') {
          piece[used++] = '\n';
          continue;
        }
        piece[used++] = '\r';
      }
      // The text in memory ends at its first zero byte too.
      if (c == 0) {
        ended = true;
        break;
      }
      if (c == '\r') {
        pendingReturn = true;
        continue;
      }
      piece[used++] = c;
    }
    piece[used] = 0;
    json->AppendString(piece);
  }
  if (pendingReturn) json->AppendString("\r");
  json->EndString();
}

void MEM_DM_TO_JSON_FIELD_WRITER::WriteBlob(JSON_WRITER* json, SCHEMA_BASE_BLOB_FIELD* field) {
  const uint32_t size = field->Storage()->GetSize();
  if (size <= kJsonValueBufferSize) {
    unsigned char bytes[kJsonValueBufferSize];
    if (field->GetData(bytes, sizeof bytes) >= 0) {
      json->BeginString();
      AppendHex(json, bytes, size);
      json->EndString();
      return;
    }
  }
  if (SpillToFile(field) < 0) {
    json->WriteNull();
    return;
  }
  BIN_CACHE file(spillFile_->Name(), kOpenRead, kStandardWindow, nullptr, kCacheStandardFlags);
  json->BeginString();
  unsigned char piece[kJsonBlobPieceSize];
  for (;;) {
    const int32_t read = file.Read(piece, 1, kJsonBlobPieceSize);
    if (read <= 0) break;
    AppendHex(json, piece, static_cast<uint32_t>(read));
    if (static_cast<uint32_t>(read) < kJsonBlobPieceSize) break;
  }
  json->EndString();
}

int16_t MEM_DM_TO_JSON_FIELD_WRITER::SpillToFile(SCHEMA_BASE_BLOB_FIELD* field) {
  if (spillFile_ == nullptr) {
    spillPool_ = new POOL(kJsonSpillPoolSize);
    EnterPool();
    spillFile_ = new (spillPool_) TEMPORARY_FILE();
  }
  return field->SaveToFile(spillFile_->Name());
}
