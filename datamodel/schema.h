// SCHEMA: the interface of one record as a host sees it, fields addressed by field index. Hosts
// are compiled against this header, so the virtual operations keep this order.
#pragma once

#include <cstdint>

#include "foundation/pool.h"

// Field index of the record root, for the operations that accept it.
inline constexpr uint16_t kRootFieldIndex = 0xFFFF;

// Results are 16-bit statuses (0 success, negative failure) unless said otherwise; texts are
// written as at most size - 1 characters and a terminating zero.
class SCHEMA : public VIRTUAL_NEW_VIA_POOL {
 public:
  SCHEMA() = default;
  ~SCHEMA() override = default;
  SCHEMA(const SCHEMA&) = delete;
  SCHEMA& operator=(const SCHEMA&) = delete;

  // An empty text blanks the field.
  virtual int16_t SetFieldText(uint16_t fieldIndex, const char* text) = 0;
  virtual int16_t GetFieldText(uint16_t fieldIndex, char* buffer, uint16_t size) = 0;
  // 16-bit booleans.
  virtual int16_t IsFieldUnknown(uint16_t fieldIndex) = 0;
  virtual int16_t IsFieldInappropriate(uint16_t fieldIndex) = 0;
  virtual int16_t SetFieldUnknown(uint16_t fieldIndex) = 0;
  virtual int16_t SetFieldInappropriate(uint16_t fieldIndex) = 0;
  // The external type of the field, -1 for arrays and containers.
  virtual int16_t GetFieldMdmType(uint16_t fieldIndex) = 0;
  virtual uint16_t GetFieldTextWidth(uint16_t fieldIndex) = 0;
  // Named properties; the field index kRootFieldIndex names the record root.
  virtual int16_t GetStringPropertyAt(uint16_t fieldIndex, const char* name, char* buffer,
                                      uint16_t size) = 0;
  virtual int32_t GetLongPropertyAt(uint16_t fieldIndex, const char* name) = 0;
  virtual double GetDoublePropertyAt(uint16_t fieldIndex, const char* name) = 0;
  virtual int16_t GetBoolPropertyAt(uint16_t fieldIndex, const char* name) = 0;
  // kRootFieldIndex when the path names no field of the index.
  virtual uint16_t GetFieldIndexByName(const char* path) = 0;
  // A named command on a field (kRootFieldIndex: the root); -1 for a command not known.
  virtual int16_t ExecuteMethod(uint16_t /*fieldIndex*/, const char* /*method*/) { return -1; }
};
