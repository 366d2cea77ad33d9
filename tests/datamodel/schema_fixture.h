// Test schemas written in the readable source form: compiled, loaded as the schema loader
// loads them and turned into record trees by the standard factory.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "datamodel/schema_factory.h"
#include "datamodel/schema_field.h"
#include "datamodel/schema_field_info.h"
#include "foundation/pool.h"

// The compiled bytes of a source that must compile.
std::string CompileSource(const std::string& source);

// Writes the bytes to a file in the current directory and loads the entry into the pool.
SCHEMA_FIELD_INFO* LoadBytes(POOL* pool, const std::string& bytes, uint16_t entry = 0);
SCHEMA_FIELD_INFO* LoadSource(POOL* pool, const std::string& source, uint16_t entry = 0);

// The child of a container descriptor or field by name; fails the test when there is none.
SCHEMA_FIELD_INFO* ChildInfo(const SCHEMA_FIELD_INFO* container, const char* name);
SCHEMA_FIELD* ChildField(SCHEMA_FIELD* container, const char* name);

// A record tree of one schema entry, in a pool of its own (descriptors and fields together).
class TEST_RECORD {
 public:
  explicit TEST_RECORD(const std::string& source, uint16_t entry = 0);
  ~TEST_RECORD();
  TEST_RECORD(const TEST_RECORD&) = delete;
  TEST_RECORD& operator=(const TEST_RECORD&) = delete;

  SCHEMA_FIELD* Root() const { return root_; }
  // A field by a dotted path of names below the root ("Table.Field").
  SCHEMA_FIELD* Field(const std::string& path) const;
  POOL* Pool() { return &pool_; }

 private:
  POOL pool_;
  STANDARD_SCHEMA_FACTORY* factory_ = nullptr;
  SCHEMA_FIELD_INFO* info_ = nullptr;
  SCHEMA_FIELD* root_ = nullptr;
};

// One scalar field of a single-field table: "KIND NAME KEYS" as in the source form.
class TEST_SCALAR {
 public:
  explicit TEST_SCALAR(const std::string& line);
  SCHEMA_FIELD* operator->() const { return field_; }
  SCHEMA_FIELD* Get() const { return field_; }
  SCHEMA_FIELD* Table() const { return record_.Root(); }
  // The field's text through GetText into a buffer of 300 characters.
  std::string Text() const;

 private:
  TEST_RECORD record_;
  SCHEMA_FIELD* field_;
};

// A text given to SetText of a fresh scalar field: its answer and, when accepted, the text read
// back through GetText and GetTextBuffer.
struct TEXT_CASE {
  const char* line;
  const char* text;
  int16_t result;
  const char* readBack;
};

// Checks each case on a fresh field, with its state byte: valued and modified when accepted,
// blank when refused; a refused field is handed to the further check when one is given.
void ExpectTextCases(std::span<const TEXT_CASE> cases,
                     const std::function<void(const TEST_SCALAR&, const TEXT_CASE&)>& refused = {});
