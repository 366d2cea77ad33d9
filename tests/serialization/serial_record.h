// Records for the record-format tests: a schema source compiled and loaded as the schema loader
// loads it, with memory storages for list rows and memo and blob values; a record that fills one
// field of every kind and state; and a readable dump of a field tree that round trips compare.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/list_fields.h"
#include "datamodel/mem_blob_data.h"
#include "datamodel/schema_factory.h"
#include "datamodel/schema_field.h"
#include "foundation/pool.h"

class SERIAL_RECORD {
 public:
  explicit SERIAL_RECORD(const std::string& source, int32_t poolSize = 1000000);
  ~SERIAL_RECORD();
  SERIAL_RECORD(const SERIAL_RECORD&) = delete;
  SERIAL_RECORD& operator=(const SERIAL_RECORD&) = delete;

  SCHEMA_FIELD* Root() const { return root_; }
  // A field by path from the root ("Diagnoses[].Code"); fails the test when there is none.
  SCHEMA_FIELD* Field(const char* path);
  template <typename T>
  T* As(const char* path) {
    return static_cast<T*>(Field(path));
  }
  // SetText of a field by path; fails the test when it is refused.
  void Set(const char* path, const char* text);
  POOL* Pool() { return &pool_; }

 private:
  POOL pool_;
  MEM_BLOB_DATA_INTERFACE_FACTORY* blobFactory_ = nullptr;
  MEM_LIST_DATA_INTERFACE_FACTORY* listFactory_ = nullptr;
  STANDARD_SCHEMA_FACTORY* factory_ = nullptr;
  SCHEMA_FIELD* root_ = nullptr;
};

// A schema with a field of every kind: the text kinds, every number, date and time kind, a memo
// and a blob of up to 200,000 bytes, packed and positioned arrays, a link, an aggregate, lists of
// groups and of scalars, packed and positioned list-arrays, and a nested table.
extern const char* const kEveryKindSource;

// Fills the record of kEveryKindSource: every kind valued, the special states where the schema
// allows them, list rows (one of them blank), and memo text and blob bytes of the given sizes
// (memo text with LF line ends and characters that need escaping; blob bytes of every value).
void FillEveryKind(SERIAL_RECORD& record, uint32_t memoSize, uint32_t blobSize);
std::string MemoText(uint32_t size);
std::string BlobBytes(uint32_t size);

// One line per field: its path, its state (V valued, B blank, I inappropriate, U unknown) and,
// when valued, its text; memo and blob values by size, checksum and first characters; lists
// with their stored rows and list-arrays with their rows, read without moving.
std::string DumpTree(SCHEMA_FIELD* field);
