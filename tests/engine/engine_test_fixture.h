// The engine's unit-test set-up: a library as loaded and initialised (session pool, data and
// temporary directories), a handler that keeps what it is told, test records compiled from
// readable schema sources, and the count of device flushes the process asked for.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/krz2_defined_mem_dm_schema.h"
#include "foundation/message_handler.h"
#include "foundation/pool.h"
#include "tests/support/scratch_directory.h"

// The directory of the built test data files (MESSAGES.IDX).
inline constexpr const char* kEngineTestDataDirectory = NTDS_ENGINE_TEST_DATA_DIR;

// Every fdatasync of this program, counted by the definition in the fixture, which the
// statically linked file layer calls instead of the C library's.
extern int64_t DeviceFlushes;

// A fresh session pool, a scratch directory made current, DataPath on the test data and
// TempPath on the scratch directory; afterwards the pool must be empty again.
class ENGINE_TEST : public ::testing::Test {
 protected:
  ENGINE_TEST();
  ~ENGINE_TEST() override;

  const ScratchDirectory& Scratch() const { return scratch_; }
  // The files in the scratch directory, sorted.
  std::vector<std::string> ScratchFiles() const;

 private:
  ScratchDirectory scratch_;
};

// Keeps each message as "E:", "W:" or "I:" and its text. Made in a pool.
class CAPTURED_MESSAGES : public BASE_MESSAGE_HANDLER {
 public:
  void BeginMessage(int16_t kind) override;
  void Write(const char* text) override;
  // The messages so far, emptied.
  std::vector<std::string> Take();

 private:
  std::vector<std::string> messages_;
};

// A compiled-schema record of table 0 of the source, in a pool of its own, its schema file
// written in the current directory.
class ENGINE_TEST_RECORD {
 public:
  explicit ENGINE_TEST_RECORD(const std::string& source);
  ~ENGINE_TEST_RECORD();
  ENGINE_TEST_RECORD(const ENGINE_TEST_RECORD&) = delete;
  ENGINE_TEST_RECORD& operator=(const ENGINE_TEST_RECORD&) = delete;

  KRZ2_DEFINED_MEM_DM_SCHEMA* operator->() const { return record_; }
  KRZ2_DEFINED_MEM_DM_SCHEMA* Get() const { return record_; }
  // The field of a path; fails the test when there is none.
  SCHEMA_FIELD* Field(const std::string& path) const;

 private:
  POOL pool_;
  KRZ2_DEFINED_MEM_DM_SCHEMA* record_ = nullptr;
};
