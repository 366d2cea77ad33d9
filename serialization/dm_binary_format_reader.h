// DM_BINARY_FORMAT_READER: sets the fields of a tree from a whole BDM image held in memory.
#pragma once

#include <cstdint>

#include "datamodel/array_fields.h"
#include "datamodel/schema_field.h"
#include "datamodel/schema_repeating_field.h"
#include "foundation/message_handler.h"
#include "serialization/dm_binary_format.h"

class DM_BINARY_FORMAT_READER : public DM_BINARY_FORMAT {
 public:
  // The handler receives the errors; it is not owned.
  explicit DM_BINARY_FORMAT_READER(MESSAGE_HANDLER& handler) : handler_(handler) {}

  // Reads the image into the tree below the root, whose schema must be the writer's: 0, or the
  // bdm result codes. Every length and count is checked in 64 bits against the bytes left, so no
  // read leaves the image, which stays the caller's. A read that stops changes the fields read
  // so far and leaves the rest as they were.
  int16_t Read(const void* image, uint32_t size, SCHEMA_FIELD* root, int32_t minimumVersion,
               int32_t maximumVersion);

  uint8_t FormatVersion() const { return formatVersion_; }

 private:
  int16_t ReadField(SCHEMA_FIELD* field);
  int16_t ReadItem(uint8_t code, SCHEMA_FIELD* field);
  int16_t ReadText(uint8_t code, SCHEMA_FIELD* field);
  int16_t ReadBinary(uint8_t code, SCHEMA_FIELD* field);
  int16_t ReadBlock(SCHEMA_FIELD* field);
  // The block of a group, an array or a list-array: its members by position.
  int16_t ReadMemberBlock(SCHEMA_FIELD* field);
  int16_t ReadMembers(SCHEMA_FIELD* field, SCHEMA_LIST_ARRAY_FIELD* listArray);
  int16_t ReadListBlock(SCHEMA_BASE_LIST_FIELD* list);
  // Passes over one item whose code was taken, nested blocks included, setting nothing.
  int16_t SkipItem(uint8_t code, SCHEMA_FIELD* field, uint32_t nesting);

  // Whether count more bytes are left; else the error "Bad format - ..." with the field.
  bool Need(SCHEMA_FIELD* field, uint64_t count);
  uint8_t TakeU8();
  uint16_t TakeU16();
  uint32_t TakeU32();
  void Skip(uint32_t count);
  // The "Error(field %s): %s\n" message with the field's full name.
  void FieldError(SCHEMA_FIELD* field, const char* format, ...)
      __attribute__((format(printf, 3, 4)));

  MESSAGE_HANDLER& handler_;
  uint8_t formatVersion_ = 0;
  const uint8_t* start_ = nullptr;
  const uint8_t* position_ = nullptr;
  uint32_t size_ = 0;
  uint32_t left_ = 0;
};
