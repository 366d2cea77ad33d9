/*
 * Builds a schema record from source text in one pool and turns its fields into strings that tests
 * can compare. The constructor sets up the factories, loads the schema and creates the field tree.
 * TextOf and StoredRows call each other, so nested containers and lists unfold to the depth of the
 * tree. CHANGE_LOG and CAPTURED_MESSAGES collect change reports and messages as text in the same
 * spirit.
 */
#include "tests/datamodel/list_record_fixture.h"

#include <gtest/gtest.h>

#include "datamodel/array_fields.h"
#include "datamodel/field_paths.h"
#include "foundation/text_buffer.h"
#include "tests/datamodel/schema_fixture.h"
#include "tests/support/scratch_directory.h"

LIST_RECORD::LIST_RECORD(const std::string& source, uint16_t entry, int32_t poolSize,
                         POOL* storagePool)
    : pool_(poolSize) {
  // Lives only until the constructor returns, so a test that writes files needs a ScratchDirectory
  // of its own.
  ScratchDirectory scratch;
  listFactory_ = new (&pool_) MEM_LIST_DATA_INTERFACE_FACTORY(nullptr, storagePool);
  factory_ = new (&pool_) STANDARD_SCHEMA_FACTORY(nullptr, listFactory_, &pool_);
  // The two factories refer to each other: the schema factory takes the list factory at
  // construction, so the link back can only be set afterwards.
  listFactory_->SetSchemaFactory(factory_);
  info_ = LoadSource(&pool_, source, entry);
  if (info_ != nullptr) root_ = factory_->CreateField(info_, nullptr);
}

LIST_RECORD::~LIST_RECORD() {
  // Giving back the first object gives back everything.
  delete root_;
  // Must come last: this was the first object placed in pool_, and factory_ and info_, placed
  // after it, get no delete of their own.
  delete listFactory_;
}

SCHEMA_FIELD* LIST_RECORD::Field(const char* path) {
  // A failed EXPECT does not end the test, so the caller still receives the null.
  SCHEMA_FIELD* field = ResolveFieldPath(path, root_, &pool_);
  EXPECT_NE(field, nullptr) << path;
  return field;
}

std::string TextOf(SCHEMA_FIELD* field) {
  if (field == nullptr) return "<none>";
  const uint16_t type = field->GetType();
  if (IsContainerType(type)) {
    SCHEMA_FIELD_CONTAINER* container = static_cast<SCHEMA_FIELD_CONTAINER*>(field);
    std::string text;
    for (uint16_t i = 0; i < container->ChildCount(); ++i) {
      if (i > 0) text += ",";
      text += TextOf(container->Child(i));
    }
    return text;
  }
  // Each row is closed by ";", so rows "a" and "b" give "[a;b;]" and no rows give "[]".
  if (IsRepeatingType(type)) {
    std::string text = "[";
    for (const std::string& row : StoredRows(field)) text += row + ";";
    return text + "]";
  }
  char text[301];
  EXTERNAL_BUFFER buffer(text, sizeof text);
  return field->GetText(buffer).Text();
}

SCHEMA_FIELD* Child(SCHEMA_FIELD* container, const char* name) {
  // The index stays signed until it is checked; -1 cast to uint16_t would become 65535.
  const int16_t index =
      static_cast<const SCHEMA_FIELD_INFO_CONTAINER*>(container->GetFieldInfo())->FindChild(name);
  return index >= 0
             ? static_cast<SCHEMA_FIELD_CONTAINER*>(container)->Child(static_cast<uint16_t>(index))
             : nullptr;
}

void SetChild(SCHEMA_FIELD* row, const char* name, const char* text) {
  SCHEMA_FIELD* child = Child(row, name);
  // ASSERT leaves only this function; the calling test runs on after a failure.
  ASSERT_NE(child, nullptr) << name;
  ASSERT_EQ(child->SetText(text), 0) << name << "=" << text;
}

std::vector<std::string> StoredRows(SCHEMA_FIELD* list) {
  std::vector<std::string> rows;
  if (list->GetType() == kTypeList) {
    SCHEMA_LIST_FIELD* field = static_cast<SCHEMA_LIST_FIELD*>(list);
    // The cast holds only for lists whose storage is in memory.
    MEM_LIST_DATA_INTERFACE* storage = static_cast<MEM_LIST_DATA_INTERFACE*>(field->Storage());
    for (int32_t i = 0; i < storage->Count(); ++i) rows.push_back(TextOf(storage->RowField(i)));
  } else if (list->GetType() == kTypeListArray) {
    SCHEMA_LIST_ARRAY_FIELD* field = static_cast<SCHEMA_LIST_ARRAY_FIELD*>(list);
    // Count() covers the rows in use, ElementCount() every slot: three rows saved in a list-array
    // of five give 3 texts here and 5 from ElementTexts.
    const int32_t count = field->Count();
    for (int32_t i = 0; i < count; ++i) {
      rows.push_back(TextOf(field->Element(static_cast<uint32_t>(i))));
    }
  } else {
    rows = ElementTexts(list);
  }
  return rows;
}

std::vector<std::string> ElementTexts(SCHEMA_FIELD* repeating) {
  std::vector<std::string> texts;
  if (repeating->GetType() == kTypeArray) {
    SCHEMA_ARRAY_FIELD* array = static_cast<SCHEMA_ARRAY_FIELD*>(repeating);
    for (uint16_t i = 0; i < array->ElementCount(); ++i) texts.push_back(TextOf(array->Element(i)));
  } else if (repeating->GetType() == kTypeListArray) {
    SCHEMA_LIST_ARRAY_FIELD* listArray = static_cast<SCHEMA_LIST_ARRAY_FIELD*>(repeating);
    for (uint16_t i = 0; i < listArray->ElementCount(); ++i) {
      texts.push_back(TextOf(listArray->Element(i)));
    }
  }
  return texts;
}

void CHANGE_LOG::Record(MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER* container,
                        SCHEMA_FIELD* field, uintptr_t user) {
  // The user word is the log's own address, stored by Watch.
  reinterpret_cast<CHANGE_LOG*>(user)->seen.push_back(
      std::string(container->GetFieldInfo()->Name()) + ">" + field->GetFieldInfo()->Name());
}

void CHANGE_LOG::Watch(SCHEMA_FIELD* trackingContainer) {
  auto* tracking = static_cast<MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER*>(trackingContainer);
  tracking->changeCallback.function = Record;
  // The container keeps a bare address, so the log must stay in place for as long as changes can
  // be reported.
  tracking->changeCallback.userWord = reinterpret_cast<uintptr_t>(this);
}

void CAPTURED_MESSAGES::BeginMessage(int16_t kind) {
  BASE_MESSAGE_HANDLER::BeginMessage(kind);
  // Any kind other than error or warning is marked "I:".
  text_ += kind == kMessageError ? "E:" : kind == kMessageWarning ? "W:" : "I:";
}
