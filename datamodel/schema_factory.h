// The schema factory: makes for each descriptor the one field value class of its type code, so
// that one call for a record root builds the whole record tree.
#pragma once

#include "datamodel/schema_field.h"
#include "foundation/pool.h"

// The storage makers of memo and blob fields and of list fields.
class BLOB_DATA_INTERFACE_FACTORY;
class LIST_DATA_INTERFACE_FACTORY;

class SCHEMA_FACTORY : public NEW_VIA_POOL {
 public:
  SCHEMA_FACTORY() = default;
  virtual ~SCHEMA_FACTORY() = default;
  SCHEMA_FACTORY(const SCHEMA_FACTORY&) = delete;
  SCHEMA_FACTORY& operator=(const SCHEMA_FACTORY&) = delete;

  // A complete subtree in the pool, with the parent (or none for a record root).
  virtual SCHEMA_FIELD* CreateFieldInPool(POOL* pool, const SCHEMA_FIELD_INFO* info,
                                          SCHEMA_FIELD* parent) = 0;
  virtual SCHEMA_FIELD* CreateField(const SCHEMA_FIELD_INFO* info, SCHEMA_FIELD* parent) = 0;
};

// Owns nothing that it makes: every field belongs to the pool it was made in.
class STANDARD_SCHEMA_FACTORY : public SCHEMA_FACTORY {
 public:
  STANDARD_SCHEMA_FACTORY(BLOB_DATA_INTERFACE_FACTORY* blobDataFactory,
                          LIST_DATA_INTERFACE_FACTORY* listDataFactory, POOL* defaultPool)
      : defaultPool_(defaultPool),
        blobDataFactory_(blobDataFactory),
        listDataFactory_(listDataFactory) {}

  // A type code or text subtype outside the known classes is fatal.
  SCHEMA_FIELD* CreateFieldInPool(POOL* pool, const SCHEMA_FIELD_INFO* info,
                                  SCHEMA_FIELD* parent) override;
  SCHEMA_FIELD* CreateField(const SCHEMA_FIELD_INFO* info, SCHEMA_FIELD* parent) override {
    return CreateFieldInPool(defaultPool_, info, parent);
  }

  POOL* DefaultPool() const { return defaultPool_; }
  BLOB_DATA_INTERFACE_FACTORY* BlobDataFactory() const { return blobDataFactory_; }
  LIST_DATA_INTERFACE_FACTORY* ListDataFactory() const { return listDataFactory_; }

 private:
  POOL* defaultPool_;
  BLOB_DATA_INTERFACE_FACTORY* blobDataFactory_;
  LIST_DATA_INTERFACE_FACTORY* listDataFactory_;
};
