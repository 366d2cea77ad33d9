// BLOB_DATA_INTERFACE: the byte storage that a memo or blob field keeps its value and value
// state in, and BLOB_DATA_INTERFACE_FACTORY, the maker of that storage for a new field.
#pragma once

#include <cstdint>

#include "foundation/pool.h"

class SCHEMA_FIELD;

// Storage objects live in the pool of the field that owns them; the field destroys its storage
// (delete) before its own parts.
class BLOB_DATA_INTERFACE : public NEW_VIA_POOL {
 public:
  BLOB_DATA_INTERFACE() = default;
  virtual ~BLOB_DATA_INTERFACE() = default;
  BLOB_DATA_INTERFACE(const BLOB_DATA_INTERFACE&) = delete;
  BLOB_DATA_INTERFACE& operator=(const BLOB_DATA_INTERFACE&) = delete;

  // 16-bit statuses: 0 success, -1 failure.
  virtual int16_t SaveToFile(const char* fileName) = 0;
  virtual int16_t LoadFromFile(const char* fileName) = 0;
  // -1, with nothing copied, when the buffer is smaller than the value.
  virtual int16_t GetData(void* buffer, uint32_t bufferSize) = 0;
  // A length of 0 clears the value.
  virtual int16_t SetData(const void* data, uint32_t length) = 0;
  virtual uint32_t GetSize() = 0;
  // No bytes and blank; the reserved room is kept for the next value.
  virtual void Clear() = 0;
  // A state other than valued drops the bytes; valued (0) leaves them as they are.
  virtual int16_t SetValueState(uint8_t state) = 0;
  virtual uint8_t GetValueState() = 0;
};

// The compiled-schema record owns one factory and hands it to the schema factory, which hands
// it to every memo and blob field it makes.
class BLOB_DATA_INTERFACE_FACTORY : public NEW_VIA_POOL {
 public:
  BLOB_DATA_INTERFACE_FACTORY() = default;
  virtual ~BLOB_DATA_INTERFACE_FACTORY() = default;
  BLOB_DATA_INTERFACE_FACTORY(const BLOB_DATA_INTERFACE_FACTORY&) = delete;
  BLOB_DATA_INTERFACE_FACTORY& operator=(const BLOB_DATA_INTERFACE_FACTORY&) = delete;

  // The storage of a new field, whose descriptor is already reachable through GetFieldInfo.
  virtual BLOB_DATA_INTERFACE* Create(SCHEMA_FIELD* field) = 0;
};
