// Field descriptors: the schema's definition of one field (name, type code, limits and flags),
// with the type codes that classify every field of the system.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/pool.h"

// Field type codes, answered by GetType: below 15 a scalar, 15 to 17 a repeating field, above 17
// a container.
inline constexpr uint16_t kTypeString = 0;
inline constexpr uint16_t kTypeMasked = 1;
inline constexpr uint16_t kTypeFileName = 2;
inline constexpr uint16_t kTypeDirName = 3;
inline constexpr uint16_t kTypeBool = 4;
inline constexpr uint16_t kTypeByte = 5;
inline constexpr uint16_t kTypeShort = 6;
inline constexpr uint16_t kTypeLong = 7;
inline constexpr uint16_t kTypeFloat = 8;
inline constexpr uint16_t kTypeFixed = 9;
inline constexpr uint16_t kTypeDate = 10;
inline constexpr uint16_t kTypeTime = 11;
inline constexpr uint16_t kTypeDateTime = 12;
inline constexpr uint16_t kTypeMemo = 13;
inline constexpr uint16_t kTypeBlob = 14;
inline constexpr uint16_t kTypeArray = 15;
inline constexpr uint16_t kTypeList = 16;
inline constexpr uint16_t kTypeListArray = 17;
inline constexpr uint16_t kTypeLink = 18;
inline constexpr uint16_t kTypeAggregate = 19;
inline constexpr uint16_t kTypeTable = 20;
inline constexpr uint16_t kTypeUnion = 21;
inline constexpr uint16_t kLastFieldType = kTypeUnion;

inline constexpr bool IsScalarType(uint16_t type) { return type < kTypeArray; }
inline constexpr bool IsRepeatingType(uint16_t type) {
  return type >= kTypeArray && type <= kTypeListArray;
}
inline constexpr bool IsContainerType(uint16_t type) {
  return type >= kTypeLink && type <= kTypeUnion;
}
// The text kinds that share one value implementation (types 0 to 3).
inline constexpr bool IsTextType(uint16_t type) { return type <= kTypeDirName; }

// Character-class subtypes of plain text (type 0).
inline constexpr uint16_t kSubtypePlain = 0;
inline constexpr uint16_t kSubtypeText = 1;
inline constexpr uint16_t kSubtypeAlpha = 2;
inline constexpr uint16_t kSubtypeAlphaNumeric = 3;
inline constexpr uint16_t kSubtypeAlphaDash = 4;
inline constexpr uint16_t kSubtypeIdentifier = 5;
inline constexpr uint16_t kSubtypeNumeric = 6;
inline constexpr uint16_t kLastStringSubtype = kSubtypeNumeric;

// Range flags of ranged descriptors.
inline constexpr uint8_t kRangeHasMinimum = 1;
inline constexpr uint8_t kRangeHasMaximum = 2;

// A name keeps at most this many characters.
inline constexpr uint16_t kMaxFieldNameLength = 255;

// Descriptors are made in the pool of the schema that owns them (new (pool) ...) and given back
// as a whole with the root descriptor; their arrays and name copies come from that same pool.
class SCHEMA_FIELD_INFO : public NEW_VIA_POOL {
 public:
  SCHEMA_FIELD_INFO() = default;
  virtual ~SCHEMA_FIELD_INFO() = default;
  SCHEMA_FIELD_INFO(const SCHEMA_FIELD_INFO&) = delete;
  SCHEMA_FIELD_INFO& operator=(const SCHEMA_FIELD_INFO&) = delete;

  virtual uint16_t GetType() const = 0;
  virtual uint16_t GetSubType() const { return 0; }
  virtual uint16_t IsBiuAllowed() const { return 0; }

  // Copies the text into the descriptor's pool; null leaves a null name. Answers the copy.
  const char* SetName(const char* text);
  // The name, or the empty text when none was set.
  const char* Name() const { return name != nullptr ? name : ""; }

  char* name = nullptr;
};

class SCHEMA_BIU_FIELD_INFO : public SCHEMA_FIELD_INFO {
 public:
  explicit SCHEMA_BIU_FIELD_INFO(uint16_t biu) : biuAllowed(biu) {}
  uint16_t IsBiuAllowed() const override { return biuAllowed; }

  // 1 when the field may take the inappropriate and unknown states.
  uint16_t biuAllowed;
};

class SCHEMA_RANGE_FIELD_INFO : public SCHEMA_BIU_FIELD_INFO {
 public:
  SCHEMA_RANGE_FIELD_INFO() : SCHEMA_BIU_FIELD_INFO(0) {}

  bool HasMinimum() const { return (rangeFlags & kRangeHasMinimum) != 0; }
  bool HasMaximum() const { return (rangeFlags & kRangeHasMaximum) != 0; }

  uint8_t rangeFlags = 0;
};

// The bounds are meaningful only where the range flags say so.
template <typename T, uint16_t kCode>
class SCHEMA_NUMERIC_FIELD_INFO : public SCHEMA_RANGE_FIELD_INFO {
 public:
  using ValueType = T;
  static constexpr uint16_t kTypeCode = kCode;

  SCHEMA_NUMERIC_FIELD_INFO() = default;
  uint16_t GetType() const override { return kCode; }

  T minimum{};
  T maximum{};
};

template <typename T, uint16_t kCode>
class SCHEMA_PRECISION_FIELD_INFO : public SCHEMA_NUMERIC_FIELD_INFO<T, kCode> {
 public:
  explicit SCHEMA_PRECISION_FIELD_INFO(uint16_t places) : decimalPlaces(places) {}

  uint16_t decimalPlaces;
};

using SCHEMA_BYTE_FIELD_INFO = SCHEMA_NUMERIC_FIELD_INFO<uint8_t, kTypeByte>;
using SCHEMA_SHORT_FIELD_INFO = SCHEMA_NUMERIC_FIELD_INFO<int16_t, kTypeShort>;
using SCHEMA_LONG_FIELD_INFO = SCHEMA_NUMERIC_FIELD_INFO<int32_t, kTypeLong>;
using SCHEMA_FLOAT_FIELD_INFO = SCHEMA_PRECISION_FIELD_INFO<double, kTypeFloat>;
using SCHEMA_FIXED_FIELD_INFO = SCHEMA_PRECISION_FIELD_INFO<double, kTypeFixed>;

// The compiled schema never sets the range of dates; the form is kept for descriptors that do.
class SCHEMA_DATE_FIELD_INFO : public SCHEMA_RANGE_FIELD_INFO {
 public:
  uint16_t GetType() const override { return kTypeDate; }

  double minimum = 0.0;
  double maximum = 0.0;
};

class SCHEMA_DATE_TIME_FIELD_INFO : public SCHEMA_DATE_FIELD_INFO {
 public:
  uint16_t GetType() const override { return kTypeDateTime; }
};

class SCHEMA_TIME_FIELD_INFO : public SCHEMA_BIU_FIELD_INFO {
 public:
  SCHEMA_TIME_FIELD_INFO() : SCHEMA_BIU_FIELD_INFO(0) {}
  uint16_t GetType() const override { return kTypeTime; }
};

class SCHEMA_BOOL_FIELD_INFO : public SCHEMA_BIU_FIELD_INFO {
 public:
  explicit SCHEMA_BOOL_FIELD_INFO(uint16_t biu) : SCHEMA_BIU_FIELD_INFO(biu) {}
  uint16_t GetType() const override { return kTypeBool; }
};

class SCHEMA_BLOB_FIELD_INFO : public SCHEMA_BIU_FIELD_INFO {
 public:
  explicit SCHEMA_BLOB_FIELD_INFO(uint32_t size) : SCHEMA_BIU_FIELD_INFO(0), maxSize(size) {}
  uint16_t GetType() const override { return kTypeBlob; }

  // 0 = no limit.
  uint32_t maxSize;
};

class SCHEMA_MEMO_FIELD_INFO : public SCHEMA_BLOB_FIELD_INFO {
 public:
  SCHEMA_MEMO_FIELD_INFO(uint32_t size, uint16_t lineLength, uint16_t lines)
      : SCHEMA_BLOB_FIELD_INFO(size), maxLineLength(lineLength), maxLines(lines) {}
  uint16_t GetType() const override { return kTypeMemo; }

  // 0 = no limit, for each.
  uint16_t maxLineLength;
  uint16_t maxLines;
};

class SCHEMA_BASE_STRING_FIELD_INFO : public SCHEMA_BIU_FIELD_INFO {
 public:
  explicit SCHEMA_BASE_STRING_FIELD_INFO(uint16_t length)
      : SCHEMA_BIU_FIELD_INFO(0), maxLength(length) {}

  // In characters, not counting a terminating zero.
  uint16_t maxLength;
};

class SCHEMA_STRING_FIELD_INFO : public SCHEMA_BASE_STRING_FIELD_INFO {
 public:
  SCHEMA_STRING_FIELD_INFO(uint16_t length, uint16_t sub)
      : SCHEMA_BASE_STRING_FIELD_INFO(length), subType(sub) {}
  uint16_t GetType() const override { return kTypeString; }
  uint16_t GetSubType() const override { return subType; }

  uint16_t subType;
};

class SCHEMA_MASKED_FIELD_INFO : public SCHEMA_BASE_STRING_FIELD_INFO {
 public:
  // The mask is copied into the descriptor's pool; its length is the maximum length.
  SCHEMA_MASKED_FIELD_INFO(const char* maskText, uint16_t flag);
  uint16_t GetType() const override { return kTypeMasked; }

  char* mask = nullptr;
  // Kept from the schema file; no operation interprets it.
  uint16_t maskFlag;
};

class SCHEMA_FILENAME_FIELD_INFO : public SCHEMA_BASE_STRING_FIELD_INFO {
 public:
  SCHEMA_FILENAME_FIELD_INFO(uint16_t length, uint16_t mustExist, uint16_t overwriteWarning)
      : SCHEMA_BASE_STRING_FIELD_INFO(length),
        MustExist(mustExist),
        OverwriteWarning(overwriteWarning) {}
  uint16_t GetType() const override { return kTypeFileName; }

  uint16_t MustExist;
  uint16_t OverwriteWarning;
};

class SCHEMA_DIRNAME_FIELD_INFO : public SCHEMA_BASE_STRING_FIELD_INFO {
 public:
  SCHEMA_DIRNAME_FIELD_INFO(uint16_t length, uint16_t mustExist, uint16_t overwriteWarning)
      : SCHEMA_BASE_STRING_FIELD_INFO(length),
        MustExist(mustExist),
        OverwriteWarning(overwriteWarning) {}
  uint16_t GetType() const override { return kTypeDirName; }

  uint16_t MustExist;
  uint16_t OverwriteWarning;
};

// A group of child descriptors; the slots start empty and are filled by whoever builds the tree.
class SCHEMA_FIELD_INFO_CONTAINER : public SCHEMA_FIELD_INFO {
 public:
  explicit SCHEMA_FIELD_INFO_CONTAINER(uint16_t count);

  // Whether the pool still has room for a container object of objectSize bytes followed by its
  // array of count children, headers and padding included; a pool that runs out is fatal.
  static bool FitsInPool(const POOL* pool, size_t objectSize, uint16_t count);

  // The first child whose name equals the text exactly, or -1; empty slots are passed over and
  // a child without a name compares as the empty text. The slots must all be filled before the
  // first lookup: it judges once whether the names are unique.
  int16_t FindChild(const char* text) const;
  SCHEMA_FIELD_INFO* Child(uint16_t index) const {
    return index < childCount ? children[index] : nullptr;
  }

  uint16_t childCount;
  SCHEMA_FIELD_INFO** children = nullptr;

 private:
  bool ChildNamesUnique() const;

  // Records name their fields in the order of the schema, so a search that starts behind the
  // last child found mostly ends at once. It may start there only when no two children share a
  // name (then any match is the first): -1 not judged yet, 0 no, 1 yes.
  mutable int8_t namesUnique_ = -1;
  mutable uint16_t searchStart_ = 0;
};

class SCHEMA_LINK_FIELD_INFO : public SCHEMA_FIELD_INFO_CONTAINER {
 public:
  using SCHEMA_FIELD_INFO_CONTAINER::SCHEMA_FIELD_INFO_CONTAINER;
  uint16_t GetType() const override { return kTypeLink; }
};

class SCHEMA_AGGREGATE_FIELD_INFO : public SCHEMA_FIELD_INFO_CONTAINER {
 public:
  using SCHEMA_FIELD_INFO_CONTAINER::SCHEMA_FIELD_INFO_CONTAINER;
  uint16_t GetType() const override { return kTypeAggregate; }
};

class SCHEMA_TABLE_INFO : public SCHEMA_FIELD_INFO_CONTAINER {
 public:
  using SCHEMA_FIELD_INFO_CONTAINER::SCHEMA_FIELD_INFO_CONTAINER;
  uint16_t GetType() const override { return kTypeTable; }
};

// Its children are the descriptor trees of whole table entries.
class SCHEMA_UNION_INFO : public SCHEMA_FIELD_INFO_CONTAINER {
 public:
  using SCHEMA_FIELD_INFO_CONTAINER::SCHEMA_FIELD_INFO_CONTAINER;
  uint16_t GetType() const override { return kTypeUnion; }
};

// A repeating field: one element descriptor that every element or row follows.
class SCHEMA_FIELD_MODIFIER_FIELD_INFO : public SCHEMA_FIELD_INFO {
 public:
  explicit SCHEMA_FIELD_MODIFIER_FIELD_INFO(SCHEMA_FIELD_INFO* elementInfo)
      : element(elementInfo) {}

  SCHEMA_FIELD_INFO* element;
};

class SCHEMA_ARRAY_FIELD_INFO : public SCHEMA_FIELD_MODIFIER_FIELD_INFO {
 public:
  SCHEMA_ARRAY_FIELD_INFO(SCHEMA_FIELD_INFO* elementInfo, uint16_t count)
      : SCHEMA_FIELD_MODIFIER_FIELD_INFO(elementInfo), elementCount(count) {}
  uint16_t GetType() const override { return kTypeArray; }

  uint16_t elementCount;
  uint16_t keepPositions = 0;
};

class SCHEMA_LIST_ARRAY_FIELD_INFO : public SCHEMA_FIELD_MODIFIER_FIELD_INFO {
 public:
  SCHEMA_LIST_ARRAY_FIELD_INFO(SCHEMA_FIELD_INFO* elementInfo, uint16_t count)
      : SCHEMA_FIELD_MODIFIER_FIELD_INFO(elementInfo), elementCount(count) {}
  uint16_t GetType() const override { return kTypeListArray; }

  uint16_t elementCount;
  uint16_t keepPositions = 0;
};

class SCHEMA_LIST_FIELD_INFO : public SCHEMA_FIELD_MODIFIER_FIELD_INFO {
 public:
  explicit SCHEMA_LIST_FIELD_INFO(SCHEMA_FIELD_INFO* elementInfo)
      : SCHEMA_FIELD_MODIFIER_FIELD_INFO(elementInfo) {}
  uint16_t GetType() const override { return kTypeList; }

  // 0 = no limit.
  uint16_t maxRows = 0;
};
