// JSON_MEM_DM_PROCESSOR: the record JSON reader's walk over the document, which follows its
// nesting with a stack of fields, one per path level, and hands each value to a populater.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datamodel/schema_field.h"
#include "serialization/base_json_mem_dm_populater.h"
#include "serialization/tracking_json_processor.h"

class DYNAMIC_STRING_STREAM;

// The nesting the record reader accepts.
inline constexpr uint16_t kJsonRecordMaximumDepth = 128;
// Field names in messages: at most 399 characters.
inline constexpr uint16_t kJsonFieldNameSize = 400;
// The reason reported with every value skipped for it: at most 255 characters.
inline constexpr uint32_t kJsonSkipReasonSize = 256;

// The record form read (what the record JSON writer writes):
//
//   document      {"<root name>": record}, or with base-name-optional the record's own object
//   group         {"<child name>": value, ...}, children not named left as they are
//   array, list,  [element, ...] from the first element or row
//   list-array
//   scalar        the value, {"val": value} or {"biu": 1 or 2}
//   value         null blanks, true and false, an integer (32-bit range), a number with a
//                 fraction (through a 32-bit float), a string: the field's text, or a blob's
//                 bytes as pairs of hexadecimal digits with white space between pairs
//
// What does not fit the schema is reported as an error and skipped with all its content, and
// the rest of the document is still read; nothing is blanked first and nothing is undone.
class JSON_MEM_DM_PROCESSOR : public BASE_TRACKING_JSON_PROCESSOR {
 public:
  // Made in a pool; the field stacks are taken from the same pool. The handler, the root and the
  // populater are not owned.
  JSON_MEM_DM_PROCESSOR(MESSAGE_HANDLER* handler, SCHEMA_FIELD* root,
                        BASE_JSON_MEM_DM_POPULATER* populater, uint16_t maximumDepth);
  ~JSON_MEM_DM_PROCESSOR() override;

  void BeginParse(JSON_PARSE_STATE* state) override;
  int16_t EndParse(int16_t result) override;
  int16_t OnNull() override;
  int16_t OnBoolean(int16_t flag) override;
  int16_t OnInteger(int64_t value) override;
  int16_t OnDouble(double value) override;
  int16_t OnString(const char* text, size_t length) override;
  int16_t OnMapKey(const char* text, size_t length) override;
  int16_t OnEndMap() override;
  int16_t OnStartArray() override;
  int16_t OnEndArray() override;
  int16_t NextArrayItem() override;

  // Information messages for every value set.
  int16_t Trace() const { return trace_; }
  void SetTrace(int16_t flag) { trace_ = flag != 0 ? 1 : 0; }
  // The document may be the record's own object: a top-level key that is not the root's name
  // names a child of the root.
  int16_t BaseNameOptional() const { return baseNameOptional_; }
  void SetBaseNameOptional(int16_t flag) { baseNameOptional_ = flag != 0 ? 1 : 0; }

 private:
  // The nearest field below the level; else the root with base-name-optional, else none.
  SCHEMA_FIELD* CurrentFieldAt(uint32_t level) const;
  // The field of the value event under way; none is reported with the event's own text.
  SCHEMA_FIELD* CurrentField(const char* event);
  // The nearest field below the level, or none.
  SCHEMA_FIELD* NearestFieldBelow(uint32_t level) const;

  bool IsSkipped() const { return depth_ >= ignoreLevel_; }
  void IgnoreFromHere() { ignoreLevel_ = depth_; }
  void IgnoreDeeper() { ignoreLevel_ = depth_ + 1; }
  void EndSkipping();
  void SetSkipReason(const char* reason);
  void ReportIgnored();
  // The end of the container at level: a skip that began at it or inside it is over.
  void LeaveLevel(uint32_t containerLevel);

  // A key that names a field below the parent (a group's child, or a scalar's "val" or "biu").
  void PlaceKey(SCHEMA_FIELD* parent, const char* key, uint32_t level);
  // Whether the value under way is the value of a "biu" key.
  bool IsBiuValue();
  void SetBiuValue(SCHEMA_FIELD* field, int32_t kind);
  void ClearField(SCHEMA_FIELD* field);
  void SetBlobFromHex(SCHEMA_FIELD* field, const char* text, size_t length);
  // The text copied into the scratch text, zero-terminated: null when it does not fit.
  char* CopyToScratch(const char* text, size_t length);
  // A list-array's elements are set directly: its count and current row follow them.
  void ListArrayLoaded(SCHEMA_FIELD* field);

  // The full name in the name buffer, "<No field>" for none.
  const char* FieldName(SCHEMA_FIELD* field);

  SCHEMA_FIELD* root_;
  // Per path level, the field the value at the next level belongs to (maximum depth + 2).
  SCHEMA_FIELD** fields_;
  // Per path level, the repeating field whose array was accepted there.
  SCHEMA_FIELD** arrays_;
  uint32_t ignoreLevel_;
  char skipReason_[kJsonSkipReasonSize] = {};
  DYNAMIC_STRING_STREAM* scratch_ = nullptr;
  int16_t trace_ = 0;
  char name_[kJsonFieldNameSize] = {};
  BASE_JSON_MEM_DM_POPULATER* populater_;
  int16_t baseNameOptional_ = 0;
};
