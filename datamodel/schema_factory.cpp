// STANDARD_SCHEMA_FACTORY: descriptor type code (and text subtype) to field value class.
#include "datamodel/schema_factory.h"

#include "datamodel/array_fields.h"
#include "datamodel/blob_fields.h"
#include "datamodel/bool_field.h"
#include "datamodel/container_fields.h"
#include "datamodel/date_time_fields.h"
#include "datamodel/list_fields.h"
#include "datamodel/numeric_fields.h"
#include "datamodel/text_fields.h"
#include "foundation/fatal_error.h"

namespace {

// Reached only for the plain string type; masked texts, file names and directory names have type
// codes of their own and are created by the caller. The new field is placed in the given pool.
SCHEMA_FIELD* CreateStringField(POOL* pool, const SCHEMA_STRING_FIELD_INFO* info,
                                SCHEMA_FIELD* parent) {
  // Every class takes the same descriptor and parent, so the subtype decides nothing but the
  // class. A new subtype needs a case here and perhaps one in StringSubType, which answers 6 for a
  // code it does not list while this switch ends the process.
  switch (info->GetSubType()) {
    case kSubtypePlain:
      return new (pool) SCHEMA_STRING_FIELD(info, parent);
    case kSubtypeText:
      return new (pool) SCHEMA_TEXT_STRING_FIELD(info, parent);
    case kSubtypeAlpha:
      return new (pool) SCHEMA_ALPHA_STRING_FIELD(info, parent);
    case kSubtypeAlphaNumeric:
      return new (pool) SCHEMA_ALPHANUM_STRING_FIELD(info, parent);
    case kSubtypeAlphaDash:
      return new (pool) SCHEMA_ALPHADASH_STRING_FIELD(info, parent);
    case kSubtypeIdentifier:
      return new (pool) SCHEMA_ID_STRING_FIELD(info, parent);
    case kSubtypeNumeric:
      return new (pool) SCHEMA_NUMERIC_STRING_FIELD(info, parent);
    default:
      // No return follows, so this relies on FatalError never coming back.
      FatalError("Unknown string subtype - %d", static_cast<int>(info->GetSubType()));
  }
}

}  // namespace

// The type code alone decides which class the descriptor is cast to, and the casts are not checked
// at run time. A descriptor whose code does not fit its real class would be read with the wrong
// layout, so the two must agree before it gets here.
SCHEMA_FIELD* STANDARD_SCHEMA_FACTORY::CreateFieldInPool(POOL* pool, const SCHEMA_FIELD_INFO* info,
                                                         SCHEMA_FIELD* parent) {
  const uint16_t type = info->GetType();
  switch (type) {
    case kTypeString:
      return CreateStringField(pool, static_cast<const SCHEMA_STRING_FIELD_INFO*>(info), parent);
    case kTypeMasked:
      return new (pool)
          SCHEMA_MASKED_FIELD(static_cast<const SCHEMA_MASKED_FIELD_INFO*>(info), parent);
    case kTypeFileName:
      return new (pool)
          SCHEMA_FILENAME_FIELD(static_cast<const SCHEMA_FILENAME_FIELD_INFO*>(info), parent);
    case kTypeDirName:
      return new (pool)
          SCHEMA_DIRNAME_FIELD(static_cast<const SCHEMA_DIRNAME_FIELD_INFO*>(info), parent);
    case kTypeBool:
      return new (pool) SCHEMA_BOOL_FIELD(static_cast<const SCHEMA_BOOL_FIELD_INFO*>(info), parent);
    case kTypeByte:
      return new (pool) SCHEMA_BYTE_FIELD(static_cast<const SCHEMA_BYTE_FIELD_INFO*>(info), parent);
    case kTypeShort:
      return new (pool)
          SCHEMA_SHORT_FIELD(static_cast<const SCHEMA_SHORT_FIELD_INFO*>(info), parent);
    case kTypeLong:
      return new (pool) SCHEMA_LONG_FIELD(static_cast<const SCHEMA_LONG_FIELD_INFO*>(info), parent);
    case kTypeFloat:
      return new (pool)
          SCHEMA_FLOAT_FIELD(static_cast<const SCHEMA_FLOAT_FIELD_INFO*>(info), parent);
    case kTypeFixed:
      return new (pool)
          SCHEMA_FIXED_FIELD(static_cast<const SCHEMA_FIXED_FIELD_INFO*>(info), parent);
    case kTypeDate:
      return new (pool) SCHEMA_DATE_FIELD(static_cast<const SCHEMA_DATE_FIELD_INFO*>(info), parent);
    case kTypeTime:
      return new (pool) SCHEMA_TIME_FIELD(static_cast<const SCHEMA_TIME_FIELD_INFO*>(info), parent);
    case kTypeDateTime:
      return new (pool)
          SCHEMA_DATE_TIME_FIELD(static_cast<const SCHEMA_DATE_TIME_FIELD_INFO*>(info), parent);
    // Memo and blob fields also receive the factory's blob data factory, so where their contents
    // are kept is chosen by whoever set up this factory and not by the descriptor.
    case kTypeMemo:
      return new (pool) SCHEMA_MEMO_FIELD(static_cast<const SCHEMA_MEMO_FIELD_INFO*>(info),
                                          blobDataFactory_, parent);
    case kTypeBlob:
      return new (pool) SCHEMA_BLOB_FIELD(static_cast<const SCHEMA_BLOB_FIELD_INFO*>(info),
                                          blobDataFactory_, parent);
    // From here on the fields are made of other fields or rows, and they are given this factory
    // itself. Whatever they create through it follows the same mapping, including changes made by
    // a class derived from this one.
    case kTypeArray:
      return new (pool)
          SCHEMA_ARRAY_FIELD(static_cast<const SCHEMA_ARRAY_FIELD_INFO*>(info), this, parent);
    // Only the list takes the list data factory too; a list array gets just this factory.
    case kTypeList:
      return new (pool) SCHEMA_LIST_FIELD(static_cast<const SCHEMA_LIST_FIELD_INFO*>(info), this,
                                          listDataFactory_, parent);
    case kTypeListArray:
      return new (pool) SCHEMA_LIST_ARRAY_FIELD(
          static_cast<const SCHEMA_LIST_ARRAY_FIELD_INFO*>(info), this, parent);
    case kTypeLink:
      return new (pool)
          SCHEMA_LINK_FIELD(static_cast<const SCHEMA_LINK_FIELD_INFO*>(info), this, parent);
    case kTypeAggregate:
      return new (pool) SCHEMA_AGGREGATE_FIELD(
          static_cast<const SCHEMA_AGGREGATE_FIELD_INFO*>(info), this, parent);
    // Tables and unions are created like any other field, with a parent passed through unchanged.
    case kTypeTable:
      return new (pool) SCHEMA_TABLE(static_cast<const SCHEMA_TABLE_INFO*>(info), this, parent);
    case kTypeUnion:
      return new (pool) SCHEMA_UNION(static_cast<const SCHEMA_UNION_INFO*>(info), this, parent);
    default:
      // A type without a value class here ends the process rather than answer no field.
      FatalError("Unknown field type - %d", static_cast<int>(type));
  }
}
