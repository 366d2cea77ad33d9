/*
 * Turns readable schema text into live record trees for the datamodel tests. The text is compiled
 * to bytes, written to a file, loaded from there into a pool as descriptors, and made into fields
 * by the standard factory. TEST_RECORD runs this chain and owns the pool, so the factory is built
 * first and given back last. TEST_SCALAR wraps one line into a table with one field, and
 * ExpectTextCases runs rows of texts through such fields.
 */
#include "tests/datamodel/schema_fixture.h"

#include <gtest/gtest.h>

#include "datamodel/container_fields.h"
#include "datamodel/krz2_interpreter.h"
#include "datamodel/krz2_source.h"
#include "foundation/text_buffer.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr const char* kSchemaFile = "TEST.KRZ";
constexpr int32_t kRecordPoolSize = 200000;

}  // namespace

std::string CompileSource(const std::string& source) {
  std::string bytes;
  std::string error;
  // A failed compile marks the test as failed but does not stop it.
  EXPECT_TRUE(CompileKrz2Source(source, bytes, error)) << error;
  return bytes;
}

SCHEMA_FIELD_INFO* LoadBytes(POOL* pool, const std::string& bytes, uint16_t entry) {
  ScratchDirectory::WriteFile(kSchemaFile, bytes);
  return MEMDM_KRZ2_INTERPRETER::LoadTable(pool, kSchemaFile, entry);
}

SCHEMA_FIELD_INFO* LoadSource(POOL* pool, const std::string& source, uint16_t entry) {
  return LoadBytes(pool, CompileSource(source), entry);
}

SCHEMA_FIELD_INFO* ChildInfo(const SCHEMA_FIELD_INFO* container, const char* name) {
  const SCHEMA_FIELD_INFO_CONTAINER* group =
      static_cast<const SCHEMA_FIELD_INFO_CONTAINER*>(container);
  const int16_t index = group->FindChild(name);
  EXPECT_GE(index, 0) << name;
  return index >= 0 ? group->children[index] : nullptr;
}

SCHEMA_FIELD* ChildField(SCHEMA_FIELD* container, const char* name) {
  // A field container keeps its children in the order of its descriptor, so an index found there
  // also picks the field.
  const int16_t index =
      static_cast<const SCHEMA_FIELD_INFO_CONTAINER*>(container->GetFieldInfo())->FindChild(name);
  EXPECT_GE(index, 0) << name;
  return index >= 0
             ? static_cast<SCHEMA_FIELD_CONTAINER*>(container)->Child(static_cast<uint16_t>(index))
             : nullptr;
}

TEST_RECORD::TEST_RECORD(const std::string& source, uint16_t entry) : pool_(kRecordPoolSize) {
  // The schema file is written and read in a directory of its own.
  ScratchDirectory scratch;
  factory_ = new (&pool_) STANDARD_SCHEMA_FACTORY(nullptr, nullptr, &pool_);
  info_ = LoadSource(&pool_, source, entry);
  // After a failed load the root stays null, which tests can check through Root().
  if (info_ != nullptr) root_ = factory_->CreateField(info_, nullptr);
}

TEST_RECORD::~TEST_RECORD() {
  // Giving back the factory, the first object, gives back everything.
  delete root_;
  delete factory_;
}

SCHEMA_FIELD* TEST_RECORD::Field(const std::string& path) const {
  SCHEMA_FIELD* field = root_;
  size_t start = 0;
  // For "Visit.Group" the parts start at 0 and 6; then start becomes 12, beyond the size of 11,
  // and the loop ends. A name that is not found gives null and ends it early.
  while (field != nullptr && start <= path.size()) {
    size_t stop = path.find('.', start);
    if (stop == std::string::npos) stop = path.size();
    field = ChildField(field, path.substr(start, stop - start).c_str());
    start = stop + 1;
  }
  return field;
}

TEST_SCALAR::TEST_SCALAR(const std::string& line)
    : record_("table T\n  " + line + "\n"),
      field_(record_.Root() != nullptr
                 ? static_cast<SCHEMA_FIELD_CONTAINER*>(record_.Root())->Child(0)
                 : nullptr) {}

std::string TEST_SCALAR::Text() const {
  char text[301];
  EXTERNAL_BUFFER buffer(text, sizeof text);
  return field_->GetText(buffer).Text();
}

void ExpectTextCases(std::span<const TEXT_CASE> cases,
                     const std::function<void(const TEST_SCALAR&, const TEXT_CASE&)>& refused) {
  for (const TEXT_CASE& c : cases) {
    // A new field for each row, so that no value or mark carries over.
    TEST_SCALAR field(c.line);
    EXPECT_EQ(field->SetText(c.text), c.result) << c.line << " " << c.text;
    if (c.result == 0) {
      EXPECT_EQ(field.Text(), c.readBack) << c.line << " " << c.text;
      EXPECT_EQ(std::string(field->GetTextBuffer().Text()), c.readBack) << c.line;
      EXPECT_EQ(field->GetStateByte(), 0x80) << c.line << " " << c.text;
    } else {
      // 0x01 means blank and unmarked: a refusal leaves no trace.
      EXPECT_EQ(field->GetStateByte(), 0x01) << c.line << " " << c.text;
      if (refused) refused(field, c);
    }
  }
}
