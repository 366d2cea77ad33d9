// Data directories for the engine's checks in tests: the built sample directory and copies of
// it to change, cross-reference files written from pairs, a record of the sample schema, and the
// messages a store holds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/krz2_defined_mem_dm_schema.h"
#include "datamodel/schema_field.h"
#include "engine/qrv_message_processor.h"
#include "foundation/pool.h"

// The sample data directory of the normal build (data/ntds made into build/data/ntds).
inline constexpr const char* kSampleDataDirectory = NTDS_SAMPLE_DATA_DIR;

using TEXT_PAIRS = std::vector<std::pair<std::string, std::string>>;

// A cross reference written as the data files are built, pairs in order: records of up to 500
// bytes in 2,048-byte blocks (RULEID.IDX, MESSAGES.IDX), or with fixedLayout the 96-byte records
// of the engine's own index class (PDOTLKUP.IDX).
void WriteCrossReference(const std::string& path, const TEXT_PAIRS& pairs, bool fixedLayout);

// Every file of the sample directory copied into the directory, which is made when missing.
void CopySampleData(const std::string& directory);
// The directory becomes the library's DataPath.
void UseDataDirectory(const std::string& directory);

// "type|number|tag|text" of every message in the store, in order.
std::vector<std::string> StoredMessages(QRV_MESSAGE_PROCESSOR* store);

// A record of a compiled schema file (table 0), in a pool of its own.
class SCHEMA_FILE_RECORD {
 public:
  explicit SCHEMA_FILE_RECORD(const std::string& schemaFile);
  ~SCHEMA_FILE_RECORD();
  SCHEMA_FILE_RECORD(const SCHEMA_FILE_RECORD&) = delete;
  SCHEMA_FILE_RECORD& operator=(const SCHEMA_FILE_RECORD&) = delete;

  KRZ2_DEFINED_MEM_DM_SCHEMA* operator->() const { return record_; }
  KRZ2_DEFINED_MEM_DM_SCHEMA* Get() const { return record_; }

 private:
  POOL pool_;
  KRZ2_DEFINED_MEM_DM_SCHEMA* record_ = nullptr;
};

// Field values of a test record: "" blanks the field, "?" makes it unknown, "/" inappropriate,
// anything else is its text (which the field must accept).
void SetFieldValue(MEM_DM_SCHEMA* record, const std::string& path, const std::string& value);
// Appends one row to the list, each (path, value) set in the list's current row, and saves it.
void AppendListRow(MEM_DM_SCHEMA* record, const std::string& listPath, const TEXT_PAIRS& values);
// Blanks the whole record, clears its modified marks and leaves every list empty.
void BlankRecord(MEM_DM_SCHEMA* record);
