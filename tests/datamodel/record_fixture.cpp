/*
 * Builds the record a test works on from files written just before: the compiled schema, and
 * optionally properties and display texts. The files must exist first because the record and its
 * reader are given only their names. Both objects live in the fixture's pool, whose use must be
 * back at its starting level after they are deleted, so each test also checks for lost pool
 * memory. The observer and the derivation provider keep what they are told in vectors for the test
 * to compare.
 */
#include "tests/datamodel/record_fixture.h"

#include <gtest/gtest.h>

#include "foundation/btree.h"
#include "foundation/cache.h"
#include "foundation/file_layer.h"
#include "foundation/property_server.h"
#include "foundation/sxref_record.h"
#include "tests/datamodel/schema_fixture.h"

namespace {

constexpr int32_t kTestRecordPoolSize = 300000;
constexpr const char* kSchemaFile = "REC.KRZ";
constexpr const char* kPropertiesFile = "REC.IDX";
constexpr const char* kDisplayTextFile = "ASTEXT.IDX";

}  // namespace

void WriteCrossReference(const std::string& fileName, const KEY_VALUES& pairs) {
  POOL pool(100000);
  ASSERT_EQ(CreatePropertyIndex(&pool, fileName.c_str()), 0);
  BTREE* tree = new (&pool) BTREE(&pool, fileName.c_str(), kOpenUpdate, 3, kCacheStandardFlags);
  tree->SetKeyFunctions(nullptr, SxrefRecordLength);
  for (const auto& [key, value] : pairs) {
    // A record is the key, a zero and the value, closed by the zero of c_str(): "Rec_Code.Popup",
    // 0, "CodeMenu", 0.
    std::string record = key;
    record.push_back('\0');
    record += value;
    tree->Insert(record.c_str(), 0, 0);
  }
  // The tree lives in the local pool and must be deleted before that pool goes away.
  delete tree;
}

TEST_MEM_RECORD::TEST_MEM_RECORD(const std::string& source, const RECORD_OPTIONS& options)
    : pool_(kTestRecordPoolSize) {
  ScratchDirectory::WriteFile(kSchemaFile, CompileSource(source));
  if (options.withProperties) WriteCrossReference(kPropertiesFile, options.properties);
  if (options.withDisplayTexts) WriteCrossReference(kDisplayTextFile, options.displayTexts);
  usedBefore_ = pool_.Used();
  record_ = new (&pool_) KRZ2_DEFINED_MEM_DM_SCHEMA_WITH_ASTEXT(
      kSchemaFile, 0, options.withProperties ? kPropertiesFile : nullptr);
  if (options.withDisplayTexts) {
    reader_ = new (&pool_) AS_TEXT_READER(record_, kDisplayTextFile, kOpenRead);
    record_->SetAsTextReader(reader_);
  }
}

TEST_MEM_RECORD::~TEST_MEM_RECORD() {
  // The reader was made with a pointer to the record, so it goes first; it is null without display
  // texts.
  delete reader_;
  delete record_;
  EXPECT_EQ(pool_.Used(), usedBefore_);
}

SCHEMA_FIELD* TEST_MEM_RECORD::Field(const char* path) {
  SCHEMA_FIELD* field = record_->FindField(path);
  EXPECT_NE(field, nullptr) << path;
  return field;
}

uint16_t TEST_MEM_RECORD::Index(const char* path) {
  const uint16_t index = record_->GetFieldIndexByName(path);
  // The root's index is the answer for a name that is not found, so this method cannot be used to
  // ask for the root.
  EXPECT_NE(index, kRootFieldIndex) << path;
  return index;
}

void NOTICE_LOG::OnChange(uint16_t fieldIndex) {
  char name[256];
  record_->GetStringPropertyAt(fieldIndex, "Name", name, sizeof name);
  seen_.push_back(name);
}

void NOTICE_LOG::OnDataUpdate(SCHEMA_FIELD* root) {
  EXPECT_EQ(root, record_->GetRootField());
  seen_.push_back("*");
}

std::vector<std::string> NOTICE_LOG::Take() {
  std::vector<std::string> taken;
  taken.swap(seen_);
  return taken;
}

int16_t RECORDING_PROVIDER::Derive(uint16_t number, uint32_t first, uint32_t second) {
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(second, 0u);
  // The action runs before the call is recorded, so derivations it sets off appear in the list
  // ahead of this one.
  if (action != nullptr) action(this, number);
  std::string call(1, 'D');
  call += std::to_string(number);
  calls.push_back(call);
  return 0;
}
