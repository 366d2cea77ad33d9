// KRZ2_DEFINED_MEM_DM_SCHEMA: the in-memory record whose field tree is one table of a compiled
// schema file, and its _WITH_ASTEXT variant that answers the display text of a field's value.
#pragma once

#include <cstdint>

#include "datamodel/list_fields.h"
#include "datamodel/mem_blob_data.h"
#include "datamodel/mem_dm_schema.h"
#include "datamodel/schema_factory.h"
#include "datamodel/schema_field_info.h"
#include "datamodel/schema_traversal.h"

class AS_TEXT_READER;

// The pool the engine keeps its record in, with the display-text reader beside it.
inline constexpr int32_t kRecordPoolSize = 500000;

// Made in a pool (new (pool) ...); every object of the record comes from that pool.
class KRZ2_DEFINED_MEM_DM_SCHEMA : public MEM_DM_SCHEMA {
 public:
  // A schema file or table that cannot be loaded ends the process.
  KRZ2_DEFINED_MEM_DM_SCHEMA(const char* schemaFile, uint16_t table, const char* propertiesFile);
  ~KRZ2_DEFINED_MEM_DM_SCHEMA() override;

  const SCHEMA_FIELD_INFO* RootInfo() const { return rootInfo_; }
  SCHEMA_FACTORY* Factory() const { return schemaFactory_; }

 private:
  MEM_BLOB_DATA_INTERFACE_FACTORY* blobFactory_ = nullptr;
  MEM_LIST_DATA_INTERFACE_FACTORY* listFactory_ = nullptr;
  STANDARD_SCHEMA_FACTORY* schemaFactory_ = nullptr;
  SCHEMA_FIELD_INFO* rootInfo_ = nullptr;
  SCHEMA_FIELD* root_ = nullptr;
};

// Adds the string property "astext" and the boolean property "IsSchemaWithAsText" (names
// matched ignoring letter case).
class KRZ2_DEFINED_MEM_DM_SCHEMA_WITH_ASTEXT : public KRZ2_DEFINED_MEM_DM_SCHEMA {
 public:
  KRZ2_DEFINED_MEM_DM_SCHEMA_WITH_ASTEXT(const char* schemaFile, uint16_t table,
                                         const char* propertiesFile)
      : KRZ2_DEFINED_MEM_DM_SCHEMA(schemaFile, table, propertiesFile) {}

  int16_t GetStringPropertyAt(uint16_t fieldIndex, const char* name, char* buffer,
                              uint16_t size) override;
  int16_t GetBoolPropertyAt(uint16_t fieldIndex, const char* name) override;
  // "astext" answers -1 while no reader is attached.
  int16_t GetStringProperty(SCHEMA_FIELD* field, const char* name, char* buffer,
                            uint16_t size) override;
  int16_t GetBoolProperty(SCHEMA_FIELD* field, const char* name) override;

  // The reader is not owned: its owner attaches it and deletes it.
  void SetAsTextReader(AS_TEXT_READER* reader) { asTextReader_ = reader; }
  AS_TEXT_READER* GetAsTextReader() const { return asTextReader_; }

 private:
  AS_TEXT_READER* asTextReader_ = nullptr;
};
