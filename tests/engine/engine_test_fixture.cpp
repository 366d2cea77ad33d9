/*
 * Sets the globals an engine test depends on, the session pool and the two directory paths, and
 * takes them back in the destructor after checking that the pool is empty. It also collects
 * messages by kind, compiles a schema source into a record, and counts the calls of fdatasync by
 * defining that function itself.
 */
#include "tests/engine/engine_test_fixture.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "datamodel/krz2_source.h"
#include "engine/engine_frame.h"

int64_t DeviceFlushes = 0;

// The system call is made directly, because calling fdatasync here would come back to this
// definition.
extern "C" int fdatasync(int fd) {
  ++DeviceFlushes;
  return static_cast<int>(syscall(SYS_fdatasync, fd));
}

ENGINE_TEST::ENGINE_TEST() {
  SessionPool = new POOL(kSessionPoolSize);
  StoreDirectory(DataPath, kEngineTestDataDirectory);
  StoreDirectory(TempPath, Scratch().Path().c_str());
}

ENGINE_TEST::~ENGINE_TEST() {
  // Derived destructors have run by now, so what they own in the pool must already be gone.
  EXPECT_EQ(SessionPool->Used(), 0) << "objects left in the session pool";
  delete SessionPool;
  SessionPool = nullptr;
  DataPath[0] = 0;
  TempPath[0] = 0;
}

std::vector<std::string> ENGINE_TEST::ScratchFiles() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void CAPTURED_MESSAGES::BeginMessage(int16_t kind) {
  BASE_MESSAGE_HANDLER::BeginMessage(kind);
  messages_.push_back(kind == kMessageError ? "E:" : kind == kMessageWarning ? "W:" : "I:");
}

void CAPTURED_MESSAGES::Write(const char* text) {
  // Text written before any BeginMessage gets an entry of its own, without a kind prefix.
  if (messages_.empty()) messages_.emplace_back();
  messages_.back() += text;
}

std::vector<std::string> CAPTURED_MESSAGES::Take() {
  std::vector<std::string> taken;
  taken.swap(messages_);
  return taken;
}

ENGINE_TEST_RECORD::ENGINE_TEST_RECORD(const std::string& source) : pool_(kRecordPoolSize) {
  std::string bytes;
  std::string error;
  EXPECT_TRUE(CompileKrz2Source(source, bytes, error)) << error;
  ScratchDirectory::WriteFile("REC.KRZ", bytes);
  record_ = new (&pool_) KRZ2_DEFINED_MEM_DM_SCHEMA("REC.KRZ", 0, nullptr);
}

ENGINE_TEST_RECORD::~ENGINE_TEST_RECORD() { delete record_; }

SCHEMA_FIELD* ENGINE_TEST_RECORD::Field(const std::string& path) const {
  SCHEMA_FIELD* field = record_->FindField(path.c_str());
  EXPECT_NE(field, nullptr) << path;
  return field;
}
