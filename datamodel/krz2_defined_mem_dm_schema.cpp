// The compiled-schema record: its tree built from one table of the schema file, and the display
// texts of its _WITH_ASTEXT variant.
#include "datamodel/krz2_defined_mem_dm_schema.h"

#include "datamodel/as_text_reader.h"
#include "datamodel/krz2_interpreter.h"
#include "foundation/fatal_error.h"
#include "foundation/text_utilities.h"

// Builds a record whose field tree comes from one table of a compiled schema file, and in the
// variant answers two more properties. The constructor loads the descriptors into the record's own
// pool, makes the factories, lets the schema factory turn the root descriptor into fields and lays
// the exploded schema over that tree, so each step needs the one before. In the variant the calls
// by index find the field and pass it to the calls by field, which answer the added names
// themselves and leave other names to the base class.
KRZ2_DEFINED_MEM_DM_SCHEMA::KRZ2_DEFINED_MEM_DM_SCHEMA(const char* schemaFile, uint16_t table,
                                                       const char* propertiesFile)
    : MEM_DM_SCHEMA(nullptr, propertiesFile) {
  POOL* pool = PoolOf(this);
  rootInfo_ = MEMDM_KRZ2_INTERPRETER::LoadTable(pool, schemaFile, table);
  if (rootInfo_ == nullptr) {
    FatalError("Unable to load table %u from %s", static_cast<unsigned>(table),
               schemaFile != nullptr ? schemaFile : "");
  }
  blobFactory_ = new (pool) MEM_BLOB_DATA_INTERFACE_FACTORY();
  // The list factory is made first and handed the schema factory afterwards, since each needs
  // the other.
  listFactory_ = new (pool) MEM_LIST_DATA_INTERFACE_FACTORY(nullptr, nullptr);
  schemaFactory_ = new (pool) STANDARD_SCHEMA_FACTORY(blobFactory_, listFactory_, pool);
  listFactory_->SetSchemaFactory(schemaFactory_);
  root_ = schemaFactory_->CreateField(rootInfo_, nullptr);
  SetExplodedSchema(new (pool) EXPLODED_SCHEMA(root_));
  InstallChangeCallback();
}

KRZ2_DEFINED_MEM_DM_SCHEMA::~KRZ2_DEFINED_MEM_DM_SCHEMA() {
  EXPLODED_SCHEMA* exploded = GetExplodedSchema();
  // The base class lets go of the exploded schema before it is deleted, so it holds no dangling
  // pointer during the rest of the teardown.
  SetExplodedSchema(nullptr);
  delete exploded;
  // The fields go before the factories that made them, and the descriptors they were created from
  // go last.
  delete root_;
  delete schemaFactory_;
  delete listFactory_;
  delete blobFactory_;
  delete rootInfo_;
}

int16_t KRZ2_DEFINED_MEM_DM_SCHEMA_WITH_ASTEXT::GetStringPropertyAt(uint16_t fieldIndex,
                                                                    const char* name, char* buffer,
                                                                    uint16_t size) {
  SCHEMA_FIELD* field = FieldOrRootAt(fieldIndex);
  // An index without a field answers -1 here, but 0, the same as false, in GetBoolPropertyAt.
  return field != nullptr ? GetStringProperty(field, name, buffer, size) : -1;
}

int16_t KRZ2_DEFINED_MEM_DM_SCHEMA_WITH_ASTEXT::GetBoolPropertyAt(uint16_t fieldIndex,
                                                                  const char* name) {
  SCHEMA_FIELD* field = FieldOrRootAt(fieldIndex);
  return field != nullptr ? GetBoolProperty(field, name) : 0;
}

int16_t KRZ2_DEFINED_MEM_DM_SCHEMA_WITH_ASTEXT::GetStringProperty(SCHEMA_FIELD* field,
                                                                  const char* name, char* buffer,
                                                                  uint16_t size) {
  // A null field or name skips this test and is left to the base class.
  if (field != nullptr && name != nullptr && EqualsIgnoringCase(name, "astext")) {
    if (asTextReader_ == nullptr) return -1;
    return asTextReader_->AsText(field, buffer, size);
  }
  return KRZ2_DEFINED_MEM_DM_SCHEMA::GetStringProperty(field, name, buffer, size);
}

int16_t KRZ2_DEFINED_MEM_DM_SCHEMA_WITH_ASTEXT::GetBoolProperty(SCHEMA_FIELD* field,
                                                                const char* name) {
  if (field != nullptr && name != nullptr && EqualsIgnoringCase(name, "IsSchemaWithAsText")) {
    return 1;
  }
  return KRZ2_DEFINED_MEM_DM_SCHEMA::GetBoolProperty(field, name);
}
