// DM_BINARY_FORMAT_WRITER: writes a field tree as a BDM image to a stream or a file.
#pragma once

#include <cstdint>

#include "datamodel/blob_fields.h"
#include "datamodel/schema_field.h"
#include "datamodel/schema_repeating_field.h"
#include "foundation/message_handler.h"
#include "foundation/pool.h"
#include "foundation/temporary_file.h"
#include "serialization/dm_binary_format.h"
#include "serialization/stream.h"

// The private pool that holds the spill file's name object and nothing else.
inline constexpr int32_t kBdmSpillPoolSize = 46;
// The file stream of WriteToFile buffers this many bytes.
inline constexpr uint16_t kBdmFileBufferSize = 1024;

// Made in a pool (WriteToFile takes its file stream from the writer's pool). When that pool drops
// the writer without its destructor (a stack release of an earlier object) the spill's pool goes
// with it.
class DM_BINARY_FORMAT_WRITER : public DM_BINARY_FORMAT, private POOL_HEAP_OWNER {
 public:
  // The handler is not owned.
  explicit DM_BINARY_FORMAT_WRITER(MESSAGE_HANDLER& handler) : handler_(handler) {}
  // Deletes the spill file and its pool.
  ~DM_BINARY_FORMAT_WRITER() override;
  DM_BINARY_FORMAT_WRITER(const DM_BINARY_FORMAT_WRITER&) = delete;
  DM_BINARY_FORMAT_WRITER& operator=(const DM_BINARY_FORMAT_WRITER&) = delete;

  // The header and the root's item at the stream's position: the bytes written, the first
  // failure of a field, or -1 when the stream reports an error. Counts known only afterwards are
  // patched in place, so the stream must be able to move its position back.
  int32_t WriteToStream(STREAM& stream, SCHEMA_FIELD* root, int32_t dataVersion);
  // WriteToStream on a new or emptied file; -1 when it cannot be opened or written to the end.
  int32_t WriteToFile(const char* fileName, SCHEMA_FIELD* root, int32_t dataVersion);
  // Whether the file of the last WriteToFile could not be opened, written or flushed, which a
  // failure of a field alone does not make so.
  bool OutputFailed() const { return outputFailed_; }

  // With it set, every scalar but a memo or blob is written as its text.
  uint16_t ForceStrings() const { return forceStrings_; }
  void SetForceStrings(uint16_t flag) { forceStrings_ = flag != 0 ? 1 : 0; }

 private:
  // The spill's pool whole, the file's name object with it; the file stays on disk.
  void ReleaseHeap() override;
  int16_t WriteField(SCHEMA_FIELD* field);
  int16_t WriteScalar(SCHEMA_FIELD* field);
  int16_t WriteMemo(SCHEMA_BASE_BLOB_FIELD* memo);
  int16_t WriteBlob(SCHEMA_BASE_BLOB_FIELD* blob);
  // The members of a group, array or list-array; blank ones as blank runs unless packed.
  int16_t WriteMembers(SCHEMA_FIELD* field, bool packBlanks);
  int16_t WriteList(SCHEMA_BASE_LIST_FIELD* list);
  void WriteText(const char* text, uint32_t length);
  void WriteBlankRun(uint32_t count);
  void WriteInteger(int32_t value);
  void WriteDouble(double value);
  void WriteCode(uint8_t code) { WriteU8(code); }
  void WriteU8(uint8_t value) { stream_->CheckedWrite(&value, 1); }
  void WriteU16(uint16_t value);
  void WriteU32(uint32_t value);
  void WriteBytes(const void* bytes, uint32_t length);
  // Rewrites a 16-bit or 32-bit count at a noted position and returns to the end: 0 or -1.
  int16_t PatchCount(int64_t position, uint32_t value, uint32_t width);
  // The field's whole value onto the spill file, made on the first need: the field's result.
  int16_t SpillToTemporaryFile(SCHEMA_BASE_BLOB_FIELD* field);
  void FieldError(SCHEMA_FIELD* field, const char* text);

  MESSAGE_HANDLER& handler_;
  STREAM* stream_ = nullptr;
  POOL* spillPool_ = nullptr;
  TEMPORARY_FILE* spillFile_ = nullptr;
  uint16_t forceStrings_ = 0;
  bool outputFailed_ = false;
};
