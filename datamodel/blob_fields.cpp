// Memo and blob fields: the common field interface over a byte storage, the value copies
// through a buffer or a temporary file, and the size and line checks.
#include "datamodel/blob_fields.h"

#include <cstring>

#include "datamodel/mem_blob_data.h"
#include "foundation/fatal_error.h"
#include "foundation/file_layer.h"
#include "foundation/temporary_file.h"
#include "foundation/text_cache.h"

SCHEMA_BASE_BLOB_FIELD::~SCHEMA_BASE_BLOB_FIELD() { delete storage_; }

void SCHEMA_BASE_BLOB_FIELD::CreateStorage(BLOB_DATA_INTERFACE_FACTORY* factory) {
  // A schema factory made without a storage factory cannot hold memo or blob values.
  if (factory == nullptr) FatalError("No storage factory for field %s", GetFieldInfo()->Name());
  storage_ = factory->Create(this);
}

uint32_t SCHEMA_BASE_BLOB_FIELD::MaxSize() const {
  return static_cast<const SCHEMA_BLOB_FIELD_INFO*>(GetFieldInfo())->maxSize;
}

BASE_BUFFER& SCHEMA_BASE_BLOB_FIELD::GetText(BASE_BUFFER& buffer) {
  buffer.Set(GetKindName());
  return buffer;
}

STANDARD_READ_BUFFER SCHEMA_BASE_BLOB_FIELD::GetTextBuffer() {
  return STANDARD_READ_BUFFER(GetKindName(), true);
}

int16_t SCHEMA_BASE_BLOB_FIELD::SetText(const char* text) {
  const char* value = TextOrEmpty(text);
  return SetData(value, static_cast<uint32_t>(std::strlen(value)));
}

int16_t SCHEMA_BASE_BLOB_FIELD::SetTextFromBuffer(const BASE_READ_BUFFER& buffer) {
  return SetText(buffer.Text());
}

int16_t SCHEMA_BASE_BLOB_FIELD::SetTextNoNotify(const char* text) {
  const char* value = TextOrEmpty(text);
  return storage_->SetData(value, static_cast<uint32_t>(std::strlen(value)));
}

int16_t SCHEMA_BASE_BLOB_FIELD::SetTextQuiet(const char* text) {
  const char* value = TextOrEmpty(text);
  const uint32_t length = static_cast<uint32_t>(std::strlen(value));
  if (CheckSize(value, length) < 0) return -1;
  return storage_->SetData(value, length);
}

int16_t SCHEMA_BASE_BLOB_FIELD::SetBlank() {
  storage_->Clear();
  SetModified(1);
  return 0;
}

void SCHEMA_BASE_BLOB_FIELD::Reset() {
  storage_->Clear();
  state_ = 0;
}

int16_t SCHEMA_BASE_BLOB_FIELD::SetSpecialState(uint8_t state) {
  const int16_t result = storage_->SetValueState(state);
  if (result == 0) SetModified(1);
  return result;
}

int16_t SCHEMA_BASE_BLOB_FIELD::SaveToFile(const char* fileName) {
  return storage_->SaveToFile(fileName);
}

int16_t SCHEMA_BASE_BLOB_FIELD::LoadFromFile(const char* fileName) {
  if (CheckFile(fileName) < 0) return -1;
  const int16_t result = storage_->LoadFromFile(fileName);
  if (result < 0) return result;
  SetModified(1);
  return result;
}

int16_t SCHEMA_BASE_BLOB_FIELD::GetData(void* buffer, uint32_t bufferSize) {
  return storage_->GetData(buffer, bufferSize);
}

int16_t SCHEMA_BASE_BLOB_FIELD::SetData(const void* data, uint32_t length) {
  if (CheckSize(data, length) < 0) return -1;
  const int16_t result = storage_->SetData(data, length);
  if (result == 0) SetModified(1);
  return result;
}

int16_t SCHEMA_BASE_BLOB_FIELD::CheckFile(const char* fileName) {
  uint32_t size = 0;
  if (FileSizeOf(fileName, &size) < 0) return -1;
  const uint32_t maxSize = MaxSize();
  if (maxSize > 0 && size > maxSize) return -1;
  TEXT_CACHE cache(fileName, kOpenRead, kBlobFileWindow, nullptr, kBlobFileCacheFlags);
  return cache.Failed() ? -1 : 0;
}

int16_t SCHEMA_BASE_BLOB_FIELD::CheckSize(const void*, uint32_t length) {
  const uint32_t maxSize = MaxSize();
  return maxSize > 0 && length > maxSize ? -1 : 0;
}

int16_t SCHEMA_BASE_BLOB_FIELD::CopyValue(SCHEMA_FIELD* source, bool notify) {
  if (source->IsUnknown()) {
    return notify ? SetUnknown() : storage_->SetValueState(kStateUnknown);
  }
  if (source->IsInappropriate()) {
    return notify ? SetInappropriate() : storage_->SetValueState(kStateInappropriate);
  }
  if (source->IsBlank()) {
    if (notify) return SetBlank();
    SetBlankQuiet();
    return 0;
  }
  const uint16_t type = source->GetType();
  if (type == kTypeMemo || type == kTypeBlob) {
    SCHEMA_BASE_BLOB_FIELD* blob = static_cast<SCHEMA_BASE_BLOB_FIELD*>(source);
    return blob->storage_->GetSize() <= kBlobCopyBufferSize ? CopyThroughBuffer(blob, notify)
                                                            : CopyThroughFile(blob, notify);
  }
  // Any other field: its text becomes the bytes of the value.
  const STANDARD_READ_BUFFER text = source->GetTextBuffer();
  return notify ? SetTextFromBuffer(text) : SetTextNoNotify(text.Text());
}

int16_t SCHEMA_BASE_BLOB_FIELD::CopyThroughBuffer(SCHEMA_BASE_BLOB_FIELD* source, bool notify) {
  unsigned char buffer[kBlobCopyBufferSize];
  int16_t result = source->GetData(buffer, kBlobCopyBufferSize);
  if (result < 0) return result;
  const uint32_t size = source->storage_->GetSize();
  return notify ? SetData(buffer, size) : storage_->SetData(buffer, size);
}

int16_t SCHEMA_BASE_BLOB_FIELD::CopyThroughFile(SCHEMA_BASE_BLOB_FIELD* source, bool notify) {
  // A local object: the field may live in a pool with no room to spare (a row of a grown list).
  // Its destructor deletes the file on every path.
  TEMPORARY_FILE file;
  int16_t result = source->SaveToFile(file.Name());
  if (result == 0) {
    result = notify ? LoadFromFile(file.Name()) : storage_->LoadFromFile(file.Name());
  }
  return result;
}

SCHEMA_BLOB_FIELD::SCHEMA_BLOB_FIELD(const SCHEMA_BLOB_FIELD_INFO* info,
                                     BLOB_DATA_INTERFACE_FACTORY* factory, SCHEMA_FIELD* parent)
    : SCHEMA_BASE_BLOB_FIELD(parent), info_(info) {
  CreateStorage(factory);
}

SCHEMA_MEMO_FIELD::SCHEMA_MEMO_FIELD(const SCHEMA_MEMO_FIELD_INFO* info,
                                     BLOB_DATA_INTERFACE_FACTORY* factory, SCHEMA_FIELD* parent)
    : SCHEMA_BASE_BLOB_FIELD(parent), info_(info) {
  CreateStorage(factory);
}

int16_t SCHEMA_MEMO_FIELD::CheckFile(const char* fileName) {
  if (SCHEMA_BASE_BLOB_FIELD::CheckFile(fileName) < 0) return -1;
  return HasLineLimits() ? CheckFileLines(fileName) : 0;
}

int16_t SCHEMA_MEMO_FIELD::CheckSize(const void* data, uint32_t length) {
  if (SCHEMA_BASE_BLOB_FIELD::CheckSize(data, length) < 0) return -1;
  return HasLineLimits() ? CheckTextLines(data, length) : 0;
}

int16_t SCHEMA_MEMO_FIELD::CheckFileLines(const char* fileName) const {
  const uint32_t lineLimit = info_->maxLineLength;
  TEXT_CACHE cache(fileName, kOpenRead, kBlobFileWindow, nullptr, kBlobFileCacheFlags);
  if (cache.Failed()) return -1;
  uint32_t count = 0;
  uint32_t lines = 0;
  bool lineOpen = false;
  for (int16_t c = cache.GetChar(); c >= 0; c = cache.GetChar()) {
    if (c == '\n') {
      if (lineLimit > 0 && count > lineLimit) return -1;
      count = 0;
      ++lines;
      lineOpen = false;
    } else {
      ++count;
      lineOpen = true;
    }
  }
  // A file that could not be read to its end has not been checked.
  if (cache.Failed()) return -1;
  // Carriage returns never reach this loop, so a last line ended by a lone one is counted here
  // but not by CheckTextLines (see there).
  if (lineOpen) {
    if (lineLimit > 0 && count > lineLimit) return -1;
    ++lines;
  }
  if (info_->maxLines > 0 && lines > info_->maxLines) return -1;
  return 0;
}

int16_t SCHEMA_MEMO_FIELD::CheckTextLines(const void* data, uint32_t length) const {
  if (data == nullptr && length > 0) return -1;
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  const uint32_t lineLimit = info_->maxLineLength;
  uint32_t count = 0;
  uint32_t lines = 0;
  for (uint32_t i = 0; i < length; ++i) {
    if (bytes[i] == '\n') {
      if (lineLimit > 0 && count > lineLimit) return -1;
      count = 0;
      ++lines;
    } else if (bytes[i] != '\r') {
      ++count;
    }
  }
  // The characters after the last line feed are held to the length limit even when a carriage
  // return ends the text; only a last byte that is neither CR nor LF counts them as a line.
  // CheckFileLines does count such a line. Copies above kBlobCopyBufferSize reach a memo through
  // a temporary file and its check, so Assign may refuse a large value with a last line ended
  // by a lone CR that SetData of the same bytes accepts.
  if (lineLimit > 0 && count > lineLimit) return -1;
  if (length > 0 && bytes[length - 1] != '\r' && bytes[length - 1] != '\n') ++lines;
  if (info_->maxLines > 0 && lines > info_->maxLines) return -1;
  return 0;
}
