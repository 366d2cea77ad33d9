/*
 * Prepares test data through the engine's own classes: index files are created and then filled
 * through a BTREE, and records are changed through their schema fields. SetFieldValue sets a
 * single value, and AppendListRow calls it for each value between appending a row and saving it.
 * Trees and records are allocated in a POOL and deleted before that pool goes. A failed ASSERT
 * ends the helper it stands in, not the calling test.
 */
#include "tests/engine/engine_data_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "datamodel/schema_repeating_field.h"
#include "engine/engine_frame.h"
#include "engine/qrv_sxref.h"
#include "foundation/btree.h"
#include "foundation/cache.h"
#include "foundation/file_layer.h"
#include "foundation/sxref2.h"
#include "foundation/sxref_record.h"

namespace {

constexpr int32_t kWriterPoolSize = 1 << 20;
constexpr int32_t kCrossReferenceKeySize = 500;
constexpr uint16_t kWriterSlots = 8;

}  // namespace

void WriteCrossReference(const std::string& path, const TEXT_PAIRS& pairs, bool fixedLayout) {
  POOL pool(kWriterPoolSize);
  if (fixedLayout) {
    ASSERT_EQ(QRV_SXREF::CreateSxrefFile(&pool, path.c_str()), 0) << path;
  } else {
    ASSERT_EQ(SXREF2::Create(&pool, path.c_str(), kCrossReferenceKeySize, 0), 0) << path;
  }
  BTREE* tree = new (&pool) BTREE(&pool, path.c_str(), kOpenUpdate, kWriterSlots,
                                  kCacheStandardFlags);
  // A zero byte parts key and value inside the record, so the length has to come from
  // SxrefRecordLength; counting to the first zero would lose the value.
  tree->SetKeyFunctions(nullptr, SxrefRecordLength);
  for (const auto& [key, value] : pairs) {
    // Key "A1" with value "7" gives the bytes A, 1, 0, 7, and c_str() supplies the closing zero.
    std::string record = key;
    record.push_back('\0');
    record += value;
    tree->Insert(record.c_str(), 0, 0);
  }
  delete tree;
}

void CopySampleData(const std::string& directory) {
  std::filesystem::create_directories(directory);
  for (const auto& entry : std::filesystem::directory_iterator(kSampleDataDirectory)) {
    std::filesystem::copy_file(entry.path(), directory + "/" + entry.path().filename().string(),
                               std::filesystem::copy_options::overwrite_existing);
  }
}

void UseDataDirectory(const std::string& directory) { StoreDirectory(DataPath, directory.c_str()); }

std::vector<std::string> StoredMessages(QRV_MESSAGE_PROCESSOR* store) {
  std::vector<std::string> messages;
  // Messages are numbered from 1, so Total() itself is the last valid index.
  for (uint32_t index = 1; index <= store->Total(); ++index) {
    uint32_t type = 0;
    uint32_t number = 0;
    char tag[256] = "";
    char text[1024] = "";
    store->GetEntry(index, &type, 0, &number, tag, sizeof tag, text, sizeof text);
    messages.push_back(std::to_string(type) + "|" + std::to_string(number) + "|" + tag + "|" +
                       text);
  }
  return messages;
}

SCHEMA_FILE_RECORD::SCHEMA_FILE_RECORD(const std::string& schemaFile) : pool_(kRecordPoolSize) {
  record_ = new (&pool_) KRZ2_DEFINED_MEM_DM_SCHEMA(schemaFile.c_str(), 0, nullptr);
}

// Runs before the member pool_ is destroyed, so the record's memory still exists here.
SCHEMA_FILE_RECORD::~SCHEMA_FILE_RECORD() { delete record_; }

void SetFieldValue(MEM_DM_SCHEMA* record, const std::string& path, const std::string& value) {
  SCHEMA_FIELD* field = record->GetField(path.c_str());
  int16_t result;
  if (value.empty()) {
    result = field->SetBlank();
  } else if (value == "?") {
    result = field->SetUnknown();
  } else if (value == "/") {
    result = field->SetInappropriate();
  } else {
    result = field->SetText(value.c_str());
  }
  ASSERT_EQ(result, 0) << path << " = " << value;
}

// The path must name a list, since the cast is unchecked. A value that is refused fails the test,
// but the row is still saved.
void AppendListRow(MEM_DM_SCHEMA* record, const std::string& listPath, const TEXT_PAIRS& values) {
  auto* list = static_cast<SCHEMA_BASE_LIST_FIELD*>(record->GetField(listPath.c_str()));
  ASSERT_EQ(list->AppendRow(), 0) << listPath;
  for (const auto& [path, value] : values) SetFieldValue(record, path, value);
  ASSERT_EQ(list->SaveRow(), 0) << listPath;
}

void BlankRecord(MEM_DM_SCHEMA* record) {
  // Blanking comes first, so that marks it may set are cleared as well.
  record->GetRootField()->SetBlank();
  record->GetRootField()->SetModified(0);
}
