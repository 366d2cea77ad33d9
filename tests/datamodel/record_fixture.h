// Compiled-schema records for tests: a schema source, property pairs and display-text pairs
// written as files in a scratch directory and loaded as the engine loads its record, and an
// observer that keeps the record's change notices as readable texts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/as_text_reader.h"
#include "datamodel/krz2_defined_mem_dm_schema.h"
#include "datamodel/mem_dm_derivation_manager.h"
#include "datamodel/mem_dm_schema.h"
#include "foundation/pool.h"
#include "tests/support/scratch_directory.h"

using KEY_VALUES = std::vector<std::pair<std::string, std::string>>;
using NOTICES = std::vector<std::string>;

// One field of every kind, an aggregate, a list of aggregate rows and a list-array. The array's
// element has no name, so that the names built for its elements ("Triple[1]") resolve again.
inline constexpr const char* kTestRecordSource = R"(
table Rec
  string Name max=20
  masked Phone mask="(999) 999-9999"
  filename Input max=60 mustexist=1
  dirname Folder max=40 overwrite=1
  bool Flag
  byte Code biu=1
  short Count min=-5 max=50
  long Big min=0
  float Ratio places=2 min=0.5 max=1.5
  fixed Money places=3
  date Born
  time Clock
  datetime Stamp biu=1
  memo Notes size=100 linelen=40 lines=5
  blob Data size=100000
  array Triple count=3
    byte ""
  aggregate Address
    alpha State max=2
    digits Zip max=5
  list Diagnoses rows=20
    aggregate item
      text Code max=10
      byte Severity
  listarray Slots count=3
    aggregate Slot
      text Label max=8
)";

// A cross-reference file holding the pairs in order, with the sizes of a property index.
void WriteCrossReference(const std::string& fileName, const KEY_VALUES& pairs);

struct RECORD_OPTIONS {
  // Written as the properties file when set; without it the record has none.
  bool withProperties = true;
  KEY_VALUES properties;
  // Written as the display-text file, and a reader attached, when set.
  bool withDisplayTexts = false;
  KEY_VALUES displayTexts;
};

// The record lives in a pool of its own in a scratch directory that it makes current.
class TEST_MEM_RECORD {
 public:
  explicit TEST_MEM_RECORD(const std::string& source, const RECORD_OPTIONS& options = {});
  ~TEST_MEM_RECORD();
  TEST_MEM_RECORD(const TEST_MEM_RECORD&) = delete;
  TEST_MEM_RECORD& operator=(const TEST_MEM_RECORD&) = delete;

  KRZ2_DEFINED_MEM_DM_SCHEMA_WITH_ASTEXT* operator->() const { return record_; }
  KRZ2_DEFINED_MEM_DM_SCHEMA_WITH_ASTEXT* Get() const { return record_; }
  AS_TEXT_READER* Reader() const { return reader_; }
  POOL* Pool() { return &pool_; }
  // The field of a path; fails the test when there is none.
  SCHEMA_FIELD* Field(const char* path);
  template <typename T>
  T* As(const char* path) {
    return static_cast<T*>(Field(path));
  }
  uint16_t Index(const char* path);
  // The pool's use before the record was made.
  int32_t UsedBefore() const { return usedBefore_; }

 private:
  ScratchDirectory directory_;
  POOL pool_;
  int32_t usedBefore_ = 0;
  KRZ2_DEFINED_MEM_DM_SCHEMA_WITH_ASTEXT* record_ = nullptr;
  AS_TEXT_READER* reader_ = nullptr;
};

// Keeps each "OnChange" as the field's name below the root and each "OnDataUpdate" as "*".
class NOTICE_LOG : public MEM_DM_CHANGE_OBSERVER {
 public:
  explicit NOTICE_LOG(MEM_DM_SCHEMA* record) : record_(record) { record_->SetChangeObserver(this); }
  ~NOTICE_LOG() override { record_->SetChangeObserver(nullptr); }

  void OnChange(uint16_t fieldIndex) override;
  void OnDataUpdate(SCHEMA_FIELD* root) override;
  // The notices so far, emptied.
  std::vector<std::string> Take();

 private:
  MEM_DM_SCHEMA* record_;
  std::vector<std::string> seen_;
};

// Derivations that only record their calls ("D<number>"), optionally running an action.
class RECORDING_PROVIDER : public MEM_DM_DERIVATION_PROVIDER {
 public:
  explicit RECORDING_PROVIDER(uint16_t count) : count_(count) {}

  uint16_t Count() override { return count_; }
  int16_t Derive(uint16_t number, uint32_t first, uint32_t second) override;

  std::vector<std::string> calls;
  // Called with each number before it is recorded; may change fields.
  void (*action)(RECORDING_PROVIDER* self, uint16_t number) = nullptr;
  void* context = nullptr;

 private:
  uint16_t count_;
};
