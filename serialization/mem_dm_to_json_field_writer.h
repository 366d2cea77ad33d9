// MEM_DM_TO_JSON_FIELD_WRITER: the record JSON writer's policy of how one scalar is written: its
// special state, the "val" wrapper of its value style, and memo and blob values of any size.
#pragma once

#include <cstdint>

#include "datamodel/blob_fields.h"
#include "datamodel/schema_field.h"
#include "foundation/pool.h"
#include "foundation/temporary_file.h"
#include "serialization/json_writer.h"

// Memo and blob values up to this many bytes are written from one buffer; larger ones pass
// through the spill file in pieces.
inline constexpr uint32_t kJsonValueBufferSize = 20000;
// The pool that holds the spill file's name object and nothing else.
inline constexpr int32_t kJsonSpillPoolSize = 46;
// A large memo is read back this many characters at a time, a blob this many bytes at a time.
inline constexpr uint32_t kJsonMemoPieceSize = 255;
inline constexpr uint32_t kJsonBlobPieceSize = 40;

// Value styles: when a value is wrapped as {"val": value}.
inline constexpr int16_t kJsonValueAlwaysWrapped = 0;
inline constexpr int16_t kJsonValueWrappedWhenBiu = 1;
inline constexpr int16_t kJsonValueNeverWrapped = 2;

// A value, by the field's type:
//
//   blank               null
//   text kinds (0-3)    a string of the text
//   boolean (4)         true or false
//   byte, short, long   an integer
//   float, fixed        the field's text as a bare number (null for a text that is no number)
//   date and time kinds a string of the text
//   memo (13)           one string of the text, each CR LF written as LF
//   blob (14)           one string of the bytes as upper-case hexadecimal, high digit first
//
// An inappropriate or unknown scalar is {"biu": 1} or {"biu": 2} whatever the style. When the
// writer's pool drops it without its destructor (a stack release of an earlier object) the
// spill's pool goes with it.
class MEM_DM_TO_JSON_FIELD_WRITER : public NEW_VIA_POOL, private POOL_HEAP_OWNER {
 public:
  MEM_DM_TO_JSON_FIELD_WRITER() = default;
  // Deletes the spill file and its pool, when they were made.
  ~MEM_DM_TO_JSON_FIELD_WRITER() override;
  MEM_DM_TO_JSON_FIELD_WRITER(const MEM_DM_TO_JSON_FIELD_WRITER&) = delete;
  MEM_DM_TO_JSON_FIELD_WRITER& operator=(const MEM_DM_TO_JSON_FIELD_WRITER&) = delete;

  // The scalar whole: its special state, or its value inside the wrapper its style asks for.
  virtual void WriteScalar(JSON_WRITER* json, SCHEMA_FIELD* field);
  // The value of a valued scalar, without wrapper.
  virtual void WriteValue(JSON_WRITER* json, SCHEMA_FIELD* field);

  // Any style but 1 and 2 counts as 0.
  int16_t ValueStyle() const { return valueStyle_; }
  void SetValueStyle(int16_t style) { valueStyle_ = style; }

 protected:
  bool UseValWrapper(SCHEMA_FIELD* field) const;
  void WriteMemo(JSON_WRITER* json, SCHEMA_BASE_BLOB_FIELD* field);
  void WriteBlob(JSON_WRITER* json, SCHEMA_BASE_BLOB_FIELD* field);
  // The field's whole value onto the spill file, made at the first need in the current
  // directory: the field's result.
  int16_t SpillToFile(SCHEMA_BASE_BLOB_FIELD* field);

 private:
  // The spill's pool whole, the file's name object with it; the file stays on disk.
  void ReleaseHeap() override;

  POOL* spillPool_ = nullptr;
  TEMPORARY_FILE* spillFile_ = nullptr;
  int16_t valueStyle_ = kJsonValueAlwaysWrapped;
};

// Whether the text is a number as JSON writes one.
bool IsJsonNumber(const char* text);
