// Field paths ("HospitalProcedures[].HospitalProcedureIcd10"): the parsed chain of tokens, the
// parser and the resolver, and the builders of a field's path, full name and flat identifiers.
#pragma once

#include <cstdint>

#include "datamodel/schema_field.h"
#include "foundation/pool.h"

inline constexpr uint16_t kParseKindName = 0;
inline constexpr uint16_t kParseKindLink = 1;
inline constexpr uint16_t kParseKindIndex = 2;

// The index of "[]", the current row or element.
inline constexpr uint16_t kCurrentRowIndex = 65535;
// A larger number in an index token finds nothing.
inline constexpr uint32_t kMaxElementIndexInPath = 65534;

// One token of a parsed path; each node owns the rest of the chain, and destroying the first
// destroys the chain, the last node first (the stack order of the parse's pool).
class SCHEMA_FIELD_PARSE_INFO : public NEW_VIA_POOL {
 public:
  SCHEMA_FIELD_PARSE_INFO() = default;
  virtual ~SCHEMA_FIELD_PARSE_INFO() { delete next; }
  SCHEMA_FIELD_PARSE_INFO(const SCHEMA_FIELD_PARSE_INFO&) = delete;
  SCHEMA_FIELD_PARSE_INFO& operator=(const SCHEMA_FIELD_PARSE_INFO&) = delete;

  virtual uint16_t Kind() const = 0;

  SCHEMA_FIELD_PARSE_INFO* next = nullptr;
};

class SCHEMA_FIELD_STR_PARSE_INFO : public SCHEMA_FIELD_PARSE_INFO {
 public:
  // The characters are copied into the node's pool.
  SCHEMA_FIELD_STR_PARSE_INFO(const char* text, uint32_t length);

  char* name;
};

class SCHEMA_FIELD_NAME_PARSE_INFO : public SCHEMA_FIELD_STR_PARSE_INFO {
 public:
  using SCHEMA_FIELD_STR_PARSE_INFO::SCHEMA_FIELD_STR_PARSE_INFO;
  uint16_t Kind() const override { return kParseKindName; }
};

class SCHEMA_FIELD_LINK_PARSE_INFO : public SCHEMA_FIELD_STR_PARSE_INFO {
 public:
  using SCHEMA_FIELD_STR_PARSE_INFO::SCHEMA_FIELD_STR_PARSE_INFO;
  uint16_t Kind() const override { return kParseKindLink; }
};

class SCHEMA_FIELD_INDEX_PARSE_INFO : public SCHEMA_FIELD_PARSE_INFO {
 public:
  SCHEMA_FIELD_INDEX_PARSE_INFO(uint16_t value, uint16_t beyondRange)
      : index(value), outOfRange(beyondRange) {}
  uint16_t Kind() const override { return kParseKindIndex; }

  // kCurrentRowIndex for "[]".
  uint16_t index;
  // 1 for a number above 65,534, which no element has (and which must not read as "[]").
  uint16_t outOfRange;
};

// Grammar: a name token ("." optional, then a letter or "_" and letters, digits and "_"), a link
// token ("->" and a name) or an index token ("[", decimal digits or none, "]"); the first token
// must be a name token and every character must belong to a token; a name longer than any
// descriptor's (kMaxFieldNameLength) does not parse. Null when the text does not parse (nothing
// of a failed parse stays in the pool).
SCHEMA_FIELD_PARSE_INFO* ParseFieldPath(const char* text, POOL* pool);
// The field the path reaches from the root, or null when the text does not parse as above or a
// token finds nothing. The path is resolved as it is read: the pool is not used, so that a long
// path cannot exhaust it.
SCHEMA_FIELD* ResolveFieldPath(const char* text, SCHEMA_FIELD* root, POOL* pool);
// The same, also telling whether the answer depends on where a fixed array's cursor stands (the
// path runs through "[]" of an array); every other answer, null included, stays the same for as
// long as the tree under the root does.
SCHEMA_FIELD* ResolveFieldPath(const char* text, SCHEMA_FIELD* root, POOL* pool,
                               bool& followsCursor);

// The builders write at most size - 1 characters and a terminating zero (nothing for size 0)
// and answer the output.
// The path below the root, the root's own name not included; the full name when the root is
// not an ancestor of the field; "" for the root itself.
char* GetFieldName(SCHEMA_FIELD* field, char* output, uint16_t size, SCHEMA_FIELD* root);
char* GetFieldFullName(SCHEMA_FIELD* field, char* output, uint16_t size);
char* GetFieldId(SCHEMA_FIELD* field, char* output, uint16_t size);
// GetFieldId from the nearest table at or above the field.
char* GetFieldLevel1Id(SCHEMA_FIELD* field, char* output, uint16_t size);
// The field itself or its nearest ancestor that is a table; null when there is none.
SCHEMA_FIELD* GetLevel1Field(SCHEMA_FIELD* field);
