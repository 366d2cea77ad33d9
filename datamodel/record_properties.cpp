// MEM_DM_SCHEMA's named properties of four kinds and its named methods, each answered from a
// table of names matched ignoring letter case; unknown property names fall back to the
// properties file.
#include "datamodel/record_properties.h"

#include <cstring>

#include "build_variant.h"
#include "datamodel/array_fields.h"
#include "datamodel/blob_fields.h"
#include "datamodel/field_paths.h"
#include "datamodel/list_fields.h"
#include "datamodel/mem_dm_schema.h"
#include "foundation/bounded_text.h"
#include "foundation/text_buffer.h"
#include "foundation/text_utilities.h"

namespace {

// The property-file key and the "Contains:" text are read into buffers of these sizes.
constexpr uint16_t kObjectKeySize = 256;
constexpr uint16_t kContainsTextSize = 512;

// Each name table ends with a null entry; the enumerators follow the table's order.
const char* const kStringNames[] = {"Name", "Mask", "FullName", "Id", "Level1Id", "Value", nullptr};
// FindName answers the position in the table, so "fullname" gives 2, which is kStrFullName. A name
// added to the table without an enumerator at the same place would shift every case after it.
enum STRING_PROPERTY { kStrName, kStrMask, kStrFullName, kStrId, kStrLevel1Id, kStrValue };

const char* const kLongNames[] = {
    "Value",      "Min",      "MinValue",   "Max",         "MaxValue",  "Decimal",
    "Precision",  "MaxLines", "MaxColumns", "SubType",     "NumFields", "MDMType",
    "MDMSubType", "MaxItems", "MaxSize",    "CurrentSize", "NumItems",  nullptr};
// Min and MinValue, Max and MaxValue, and Decimal and Precision are pairs of names for one answer;
// they keep separate enumerators because each table entry needs its own number.
enum LONG_PROPERTY {
  kLongValue,
  kLongMin,
  kLongMinValue,
  kLongMax,
  kLongMaxValue,
  kLongDecimal,
  kLongPrecision,
  kLongMaxLines,
  kLongMaxColumns,
  kLongSubType,
  kLongNumFields,
  kLongMdmType,
  kLongMdmSubType,
  kLongMaxItems,
  kLongMaxSize,
  kLongCurrentSize,
  kLongNumItems
};

const char* const kDoubleNames[] = {"Value", "Min", "MinValue", "Max", "MaxValue", nullptr};
enum DOUBLE_PROPERTY { kDblValue, kDblMin, kDblMinValue, kDblMax, kDblMaxValue };

const char* const kBoolNames[] = {"Value",
                                  "HasRange",
                                  "SupportsIU",
                                  "HasMin",
                                  "HasMax",
                                  "IsValued",
                                  "IsModified",
                                  "MustExist",
                                  "OverwriteWarning",
                                  "IsChangeNotificationEnabled",
                                  "IsFieldChangeNotificationEnabled",
                                  nullptr};
// The last two entries are answered only in builds whose record can silence single fields;
// HasBoolProperty decides that, so the table itself stays the same in every build.
enum BOOL_PROPERTY {
  kBoolValue,
  kBoolHasRange,
  kBoolSupportsIu,
  kBoolHasMin,
  kBoolHasMax,
  kBoolIsValued,
  kBoolIsModified,
  kBoolMustExist,
  kBoolOverwriteWarning,
  kBoolIsChangeNotificationEnabled,
  kBoolIsFieldChangeNotificationEnabled
};

const char* const kMethodNames[] = {"Clear",
                                    "DisableChangeNotification",
                                    "EnableChangeNotification",
                                    "DisableFieldChangeNotification",
                                    "EnableFieldChangeNotification",
                                    "DeriveAll",
                                    "CalcAll",
                                    "MarkAsModified",
                                    "MarkAsUnmodified",
                                    nullptr};
enum METHOD {
  kClear,
  kDisableChangeNotification,
  kEnableChangeNotification,
  kDisableFieldChangeNotification,
  kEnableFieldChangeNotification,
  kDeriveAll,
  kCalcAll,
  kMarkAsModified,
  kMarkAsUnmodified
};

// Compared by prefix, in this order; the argument is the text after the prefix.
const char* const kMethodPrefixes[] = {"SaveToFile", "LoadFromFile", "Debug.Error:", "Debug.Msg:",
                                       "Debug.Warn", "SaveTo.",      "LoadFrom.",    nullptr};
// The enumerator doubles as the index into kMethodPrefixes, from which ExecuteMethod takes the
// length of the matched prefix, so the two must be changed together.
enum METHOD_PREFIX {
  kSaveToFile,
  kLoadFromFile,
  kDebugError,
  kDebugMsg,
  kDebugWarn,
  kSaveTo,
  kLoadFrom
};

// Which names of the tables this build's record has; a name it lacks is answered as any name
// not in the tables.
bool HasBoolProperty(int32_t property) {
  if (property == kBoolIsChangeNotificationEnabled ||
      property == kBoolIsFieldChangeNotificationEnabled) {
    return build_variant::kRecordSilencesFields;
  }
  // A negative position means the name is not in the table. GetBoolProperty sends both that case
  // and a name this build lacks to the properties file.
  return property >= 0;
}

// A false answer does not reject the command yet: ExecuteMethod goes on to compare it with the
// prefixes.
bool HasMethod(int32_t method) {
  if (method == kDisableFieldChangeNotification || method == kEnableFieldChangeNotification) {
    return build_variant::kRecordSilencesFields;
  }
  return method >= 0;
}

// Must be asked before the number is used as an index into kMethodPrefixes, since a name without a
// match arrives here as a negative number and is turned down by the default case.
bool HasMethodPrefix(int32_t prefix) {
  switch (prefix) {
    case kDebugError:
    case kDebugMsg:
    case kDebugWarn:
      return build_variant::kRecordHasDebugMethods;
    case kSaveTo:
    case kLoadFrom:
      return build_variant::kRecordHasSerializerCommands;
    default:
      return prefix >= 0;
  }
}

// These type tests guard the static casts further down. A type added to one of them must have a
// descriptor, or a field, of the class that the guarded code casts to.
bool IsIntegerType(uint16_t type) {
  return type == kTypeByte || type == kTypeShort || type == kTypeLong;
}
bool IsPrecisionType(uint16_t type) { return type == kTypeFloat || type == kTypeFixed; }
bool IsDateRangeType(uint16_t type) { return type == kTypeDate || type == kTypeDateTime; }
// Time is not among the range types, so HasRange, HasMin and HasMax on a time field are looked up
// in the properties file.
bool IsRangeType(uint16_t type) {
  return IsIntegerType(type) || IsPrecisionType(type) || IsDateRangeType(type);
}
bool IsBlobType(uint16_t type) { return type == kTypeMemo || type == kTypeBlob; }

// The caller must have checked IsIntegerType first: any type other than byte and short is read as
// a long descriptor.
int32_t IntegerBound(const SCHEMA_FIELD_INFO* info, bool maximum) {
  switch (info->GetType()) {
    case kTypeByte: {
      const SCHEMA_BYTE_FIELD_INFO* byte = static_cast<const SCHEMA_BYTE_FIELD_INFO*>(info);
      return maximum ? byte->maximum : byte->minimum;
    }
    case kTypeShort: {
      const SCHEMA_SHORT_FIELD_INFO* shortInfo = static_cast<const SCHEMA_SHORT_FIELD_INFO*>(info);
      return maximum ? shortInfo->maximum : shortInfo->minimum;
    }
    default: {
      const SCHEMA_LONG_FIELD_INFO* longInfo = static_cast<const SCHEMA_LONG_FIELD_INFO*>(info);
      return maximum ? longInfo->maximum : longInfo->minimum;
    }
  }
}

// Only for types that pass IsPrecisionType or IsDateRangeType, because the last case takes
// whatever is left.
double RangeBound(const SCHEMA_FIELD_INFO* info, bool maximum) {
  switch (info->GetType()) {
    case kTypeFloat: {
      const SCHEMA_FLOAT_FIELD_INFO* f = static_cast<const SCHEMA_FLOAT_FIELD_INFO*>(info);
      return maximum ? f->maximum : f->minimum;
    }
    case kTypeFixed: {
      const SCHEMA_FIXED_FIELD_INFO* f = static_cast<const SCHEMA_FIXED_FIELD_INFO*>(info);
      return maximum ? f->maximum : f->minimum;
    }
    // Date and date-time both arrive here and are read through the date descriptor.
    default: {
      const SCHEMA_DATE_FIELD_INFO* d = static_cast<const SCHEMA_DATE_FIELD_INFO*>(info);
      return maximum ? d->maximum : d->minimum;
    }
  }
}

// Only for types that pass IsPrecisionType; everything that is not a float is read as a fixed
// descriptor.
uint16_t DecimalPlaces(const SCHEMA_FIELD_INFO* info) {
  if (info->GetType() == kTypeFloat) {
    return static_cast<const SCHEMA_FLOAT_FIELD_INFO*>(info)->decimalPlaces;
  }
  return static_cast<const SCHEMA_FIXED_FIELD_INFO*>(info)->decimalPlaces;
}

// Serves memo as well as blob descriptors, so both are read through the blob descriptor class.
// Callers check for one of these two types first.
uint32_t BlobMaxSize(const SCHEMA_FIELD_INFO* info) {
  return static_cast<const SCHEMA_BLOB_FIELD_INFO*>(info)->maxSize;
}

// A 32-bit count of a descriptor, held at the largest signed value rather than turned negative.
int32_t SignedCount(uint32_t value) {
  // For example 3000000000 is answered as 2147483647, where a plain conversion would give
  // -1294967296.
  return value > 2147483647u ? 2147483647 : static_cast<int32_t>(value);
}

// The character class of a plain text field as the record's subtype numbers name it.
int32_t StringSubType(uint16_t subType) {
  // These numbers are a separate scheme from the descriptor's subtype codes, which the MDMSubType
  // property gives unchanged. GetLongProperty continues the scheme with 7 for file names and 8 for
  // directory names.
  switch (subType) {
    case kSubtypePlain:
    case kSubtypeText:
      return 0;
    case kSubtypeAlpha:
      return 1;
    case kSubtypeAlphaNumeric:
      return 2;
    case kSubtypeAlphaDash:
      return 3;
    case kSubtypeIdentifier:
      return 4;
    // The numeric subtype ends here together with any code not listed above.
    default:
      return 6;
  }
}

// The server's number for the key, or zero when it has none.
template <typename T>
T NumberFromServer(PROPERTY_SERVER2* server, const char* key, const char* name,
                   int16_t (PROPERTY_SERVER2::*get)(const char*, const char*, T*)) {
  // The type of the getter fixes T, so one body serves the long, double and boolean lookups. On a
  // negative status the result is zero even if the getter has already written to value.
  T value = 0;
  return (server->*get)(key, name, &value) < 0 ? T{0} : value;
}

}  // namespace

int16_t RecordMdmType(uint16_t typeCode) {
  switch (typeCode) {
    case kTypeString:
    case kTypeFileName:
    case kTypeDirName:
      return 1;
    case kTypeMasked:
      return 6;
    case kTypeBool:
      return 5;
    case kTypeByte:
    case kTypeShort:
    case kTypeLong:
      return 2;
    case kTypeFloat:
      return 3;
    case kTypeFixed:
      return 4;
    case kTypeDate:
      return 7;
    case kTypeTime:
      return 8;
    case kTypeDateTime:
      return 9;
    // Zero is a real answer here, the memo type. Callers have to test for a negative number, not
    // for zero, to find a field without an external type.
    case kTypeMemo:
      return 0;
    case kTypeBlob:
      return 10;
    case kTypeList:
    case kTypeListArray:
      return 11;
    default:
      return -1;
  }
}

uint16_t RecordTextWidth(const SCHEMA_FIELD_INFO* info) {
  const uint16_t type = info->GetType();
  // Text types come first because their width is the descriptor's own maximum length; the types
  // below have fixed widths, apart from memo and blob.
  if (IsTextType(type)) return static_cast<const SCHEMA_BASE_STRING_FIELD_INFO*>(info)->maxLength;
  switch (type) {
    case kTypeBool:
      return 1;
    case kTypeByte:
      return 3;
    case kTypeShort:
      return 5;
    case kTypeLong:
      return 10;
    case kTypeFloat:
    case kTypeFixed:
      return 32;
    case kTypeDate:
      return 8;
    case kTypeTime:
      return 6;
    // Room for a date of 8 followed by a time of 6.
    case kTypeDateTime:
      return 14;
    case kTypeMemo:
    case kTypeBlob: {
      const uint32_t size = BlobMaxSize(info);
      // The cap is applied before narrowing to 16 bits. A size of 70000 gives 64000; narrowed
      // directly it would wrap to 4464.
      return static_cast<uint16_t>(size < kMaxBlobTextWidth ? size : kMaxBlobTextWidth);
    }
    // Types without a text form of their own here, such as arrays and lists, have no width.
    default:
      return 0;
  }
}

// Later calls find the handler already set and return it, so the pool is made only when the
// library has no handler. The return value is read from the global afterwards, which relies on
// CreateNoMessageHandler storing the new handler there.
MESSAGE_HANDLER* RecordMessageHandler() {
  if (DefaultMessageHandler == nullptr) {
    // The pool stays for the life of the process, as the handler does.
    CreateNoMessageHandler(new POOL(kOnDemandHandlerPoolSize));
  }
  return DefaultMessageHandler;
}

// The answer -1 stands both for an index without a field and for a field whose type has no
// external number.
int16_t MEM_DM_SCHEMA::GetFieldMdmType(uint16_t fieldIndex) {
  SCHEMA_FIELD* field = FieldAt(fieldIndex);
  return field != nullptr ? RecordMdmType(field->GetType()) : -1;
}

// Zero is likewise the answer both for an index without a field and for a type without a width.
uint16_t MEM_DM_SCHEMA::GetFieldTextWidth(uint16_t fieldIndex) {
  SCHEMA_FIELD* field = FieldAt(fieldIndex);
  return field != nullptr ? RecordTextWidth(field->GetFieldInfo()) : 0;
}

// The index may name the root, which is why the lookup is FieldOrRootAt and not FieldAt. When
// there is no field the buffer is left as it was, so the caller must check the status before
// reading it.
int16_t MEM_DM_SCHEMA::GetStringPropertyAt(uint16_t fieldIndex, const char* name, char* buffer,
                                           uint16_t size) {
  SCHEMA_FIELD* field = FieldOrRootAt(fieldIndex);
  return field != nullptr ? GetStringProperty(field, name, buffer, size) : -1;
}

// There is no status here: a missing field, an unknown name and a stored zero all come back as 0.
int32_t MEM_DM_SCHEMA::GetLongPropertyAt(uint16_t fieldIndex, const char* name) {
  SCHEMA_FIELD* field = FieldOrRootAt(fieldIndex);
  return field != nullptr ? GetLongProperty(field, name) : 0;
}

double MEM_DM_SCHEMA::GetDoublePropertyAt(uint16_t fieldIndex, const char* name) {
  SCHEMA_FIELD* field = FieldOrRootAt(fieldIndex);
  return field != nullptr ? GetDoubleProperty(field, name) : 0.0;
}

int16_t MEM_DM_SCHEMA::GetBoolPropertyAt(uint16_t fieldIndex, const char* name) {
  SCHEMA_FIELD* field = FieldOrRootAt(fieldIndex);
  return field != nullptr ? GetBoolProperty(field, name) : 0;
}

// The one place that chooses the key for the properties file. All four fallbacks below use it, so
// a change here changes which entries they find. It is the same text that the Level1Id string
// property gives, which shows a host the key of a field.
void MEM_DM_SCHEMA::ObjectKey(SCHEMA_FIELD* field, char* key, uint16_t size) {
  GetFieldLevel1Id(field, key, size);
}

// Only the string lookup can report a failure: without a server, or with any negative status from
// it, the answer is -1, and every other status becomes 0.
int16_t MEM_DM_SCHEMA::StringFromPropertiesFile(SCHEMA_FIELD* field, const char* name, char* buffer,
                                                uint16_t size) {
  if (propertyServer_ == nullptr) return -1;
  char key[kObjectKeySize];
  ObjectKey(field, key, sizeof key);
  return propertyServer_->GetString(key, name, buffer, size) < 0 ? -1 : 0;
}

// A record without a property server answers 0, just as one whose server has no such entry.
int32_t MEM_DM_SCHEMA::LongFromPropertiesFile(SCHEMA_FIELD* field, const char* name) {
  if (propertyServer_ == nullptr) return 0;
  char key[kObjectKeySize];
  ObjectKey(field, key, sizeof key);
  return NumberFromServer(propertyServer_, key, name, &PROPERTY_SERVER2::GetLong);
}

double MEM_DM_SCHEMA::DoubleFromPropertiesFile(SCHEMA_FIELD* field, const char* name) {
  if (propertyServer_ == nullptr) return 0.0;
  char key[kObjectKeySize];
  ObjectKey(field, key, sizeof key);
  return NumberFromServer(propertyServer_, key, name, &PROPERTY_SERVER2::GetDouble);
}

// The server's number is passed on as it is, not reduced to 0 or 1 as the Value or IsValued
// answers are, so test it against zero.
int16_t MEM_DM_SCHEMA::BoolFromPropertiesFile(SCHEMA_FIELD* field, const char* name) {
  if (propertyServer_ == nullptr) return 0;
  char key[kObjectKeySize];
  ObjectKey(field, key, sizeof key);
  return NumberFromServer(propertyServer_, key, name, &PROPERTY_SERVER2::GetBool);
}

// In the four property getters a case either returns its answer or breaks out of the switch.
// Breaking leads to the properties file at the end, so a known name that does not suit the field's
// type is treated like an unknown one.
int16_t MEM_DM_SCHEMA::GetStringProperty(SCHEMA_FIELD* field, const char* name, char* buffer,
                                         uint16_t size) {
  if (field == nullptr || name == nullptr) return -1;
  const uint16_t type = field->GetType();
  switch (FindName(name, kStringNames)) {
    case kStrName:
      GetFieldName(field, buffer, size, GetRootField());
      return 0;
    case kStrMask:
      // The cast below is valid only for masked fields. On any other type, Mask is an ordinary
      // name that the properties file may define.
      if (type != kTypeMasked) break;
      CopyToOutput(buffer, size,
               static_cast<const SCHEMA_MASKED_FIELD_INFO*>(field->GetFieldInfo())->mask);
      return 0;
    case kStrFullName:
      GetFieldFullName(field, buffer, size);
      return 0;
    case kStrId:
      GetFieldId(field, buffer, size);
      return 0;
    case kStrLevel1Id:
      GetFieldLevel1Id(field, buffer, size);
      return 0;
    case kStrValue:
      // A field without a value gives an empty text and still reports success; IsValued tells it
      // apart from a field whose text is empty. With a value, the text is written straight into
      // the caller's memory through the wrapper.
      if (field->IsValued()) {
        EXTERNAL_BUFFER text(buffer, size);
        field->GetText(text);
      } else {
        CopyToOutput(buffer, size, "");
      }
      return 0;
    default:
      break;
  }
  return StringFromPropertiesFile(field, name, buffer, size);
}

// For example "minvalue" on a short field finds position 2, passes IsIntegerType and answers the
// descriptor's minimum through IntegerBound. On a float field the same name goes to the properties
// file, since the built-in bound of a float is a double property.
int32_t MEM_DM_SCHEMA::GetLongProperty(SCHEMA_FIELD* field, const char* name) {
  if (field == nullptr || name == nullptr) return 0;
  const SCHEMA_FIELD_INFO* info = field->GetFieldInfo();
  const uint16_t type = info->GetType();
  switch (FindName(name, kLongNames)) {
    case kLongValue:
      return field->GetLong();
    case kLongMin:
    case kLongMinValue:
      if (IsIntegerType(type)) return IntegerBound(info, false);
      break;
    case kLongMax:
    case kLongMaxValue:
      if (IsIntegerType(type)) return IntegerBound(info, true);
      break;
    case kLongDecimal:
    case kLongPrecision:
      if (IsPrecisionType(type)) return DecimalPlaces(info);
      break;
    case kLongMaxLines:
      if (type == kTypeMemo) return static_cast<const SCHEMA_MEMO_FIELD_INFO*>(info)->maxLines;
      break;
    case kLongMaxColumns:
      if (type == kTypeMemo) {
        return static_cast<const SCHEMA_MEMO_FIELD_INFO*>(info)->maxLineLength;
      }
      break;
    case kLongSubType:
      if (type == kTypeString) return StringSubType(info->GetSubType());
      if (type == kTypeFileName) return 7;
      if (type == kTypeDirName) return 8;
      break;
    case kLongNumFields:
      // This count belongs to the whole record; the field given plays no part in it.
      return NumFields();
    case kLongMdmType:
      // The descriptor's own type code, not the external number from RecordMdmType, so it must not
      // be compared with the answer of GetFieldMdmType.
      return type;
    case kLongMdmSubType:
      return info->GetSubType();
    case kLongMaxItems:
      // The limit comes from the field, not the descriptor, and each kind has its own source: the
      // element count for arrays and list arrays, the row limit for lists.
      if (type == kTypeArray) return static_cast<SCHEMA_ARRAY_FIELD*>(field)->ElementCount();
      if (type == kTypeListArray) {
        return static_cast<SCHEMA_LIST_ARRAY_FIELD*>(field)->ElementCount();
      }
      if (type == kTypeList) return static_cast<SCHEMA_LIST_FIELD*>(field)->MaxRows();
      break;
    case kLongMaxSize:
      if (IsTextType(type))
        return static_cast<const SCHEMA_BASE_STRING_FIELD_INFO*>(info)->maxLength;
      if (IsBlobType(type)) return SignedCount(BlobMaxSize(info));
      break;
    case kLongCurrentSize:
      // For text this is the length of the current text without its terminating zero, while a blob
      // or memo is asked for the size of its storage. The text is kept in a local so that it lasts
      // while it is measured.
      if (IsTextType(type)) {
        const STANDARD_READ_BUFFER text = field->GetTextBuffer();
        return SignedCount(static_cast<uint32_t>(std::strlen(text.Text())));
      }
      if (IsBlobType(type)) {
        return SignedCount(static_cast<SCHEMA_BASE_BLOB_FIELD*>(field)->Storage()->GetSize());
      }
      break;
    case kLongNumItems:
      if (IsRepeatingType(type)) return static_cast<SCHEMA_REPEATING_FIELD*>(field)->Count();
      // A field that does not repeat counts as one item, whether or not it has a value.
      return 1;
    default:
      break;
  }
  return LongFromPropertiesFile(field, name);
}

double MEM_DM_SCHEMA::GetDoubleProperty(SCHEMA_FIELD* field, const char* name) {
  if (field == nullptr || name == nullptr) return 0.0;
  const SCHEMA_FIELD_INFO* info = field->GetFieldInfo();
  const uint16_t type = info->GetType();
  // Integer types are left out: their bounds are answered by GetLongProperty, and Min or Max asked
  // here for a long field goes to the properties file.
  const bool ranged = IsPrecisionType(type) || IsDateRangeType(type);
  switch (FindName(name, kDoubleNames)) {
    case kDblValue:
      return field->GetDouble();
    case kDblMin:
    case kDblMinValue:
      if (ranged) return RangeBound(info, false);
      break;
    case kDblMax:
    case kDblMaxValue:
      if (ranged) return RangeBound(info, true);
      break;
    default:
      break;
  }
  return DoubleFromPropertiesFile(field, name);
}

int16_t MEM_DM_SCHEMA::GetBoolProperty(SCHEMA_FIELD* field, const char* name) {
  if (field == nullptr || name == nullptr) return 0;
  const size_t prefixLength = std::strlen(kContainsPrefix);
  // Tested ahead of the table because the rest of the name is free text that no table entry could
  // match. For "Contains:abc" the prefix is 9 characters long and the text looked for is "abc".
  if (std::strncmp(name, kContainsPrefix, prefixLength) == 0) {
    // A field without a value contains nothing, not even the empty text. On a field with a value,
    // "Contains:" with nothing after it answers 1, because strstr finds an empty text in every
    // string.
    if (!field->IsValued()) return 0;
    char text[kContainsTextSize];
    EXTERNAL_BUFFER buffer(text, sizeof text);
    field->GetText(buffer);
    return std::strstr(buffer.Text(), name + prefixLength) != nullptr ? 1 : 0;
  }
  const SCHEMA_FIELD_INFO* info = field->GetFieldInfo();
  const uint16_t type = info->GetType();
  const int32_t property = FindName(name, kBoolNames);
  // This has to stand before the switch, or a build without field silencing would answer the two
  // notification names from the cases below instead of the properties file.
  if (!HasBoolProperty(property)) return BoolFromPropertiesFile(field, name);
  switch (property) {
    case kBoolValue:
      return field->GetBool() != 0 ? 1 : 0;
    case kBoolHasRange:
      if (IsRangeType(type)) {
        return static_cast<const SCHEMA_RANGE_FIELD_INFO*>(info)->rangeFlags != 0 ? 1 : 0;
      }
      break;
    case kBoolSupportsIu:
      return info->IsBiuAllowed() != 0 ? 1 : 0;
    case kBoolHasMin:
      if (IsRangeType(type)) return static_cast<const SCHEMA_RANGE_FIELD_INFO*>(info)->HasMinimum();
      break;
    case kBoolHasMax:
      if (IsRangeType(type)) return static_cast<const SCHEMA_RANGE_FIELD_INFO*>(info)->HasMaximum();
      break;
    case kBoolIsValued:
      return field->IsValued() != 0 ? 1 : 0;
    case kBoolIsModified:
      return field->IsModified() != 0 ? 1 : 0;
    case kBoolMustExist:
      // File name and directory name descriptors are separate classes that each hold this flag, so
      // each type needs its own cast.
      if (type == kTypeFileName)
        return static_cast<const SCHEMA_FILENAME_FIELD_INFO*>(info)->MustExist != 0;
      if (type == kTypeDirName)
        return static_cast<const SCHEMA_DIRNAME_FIELD_INFO*>(info)->MustExist != 0;
      break;
    case kBoolOverwriteWarning:
      if (type == kTypeFileName) {
        return static_cast<const SCHEMA_FILENAME_FIELD_INFO*>(info)->OverwriteWarning != 0;
      }
      if (type == kTypeDirName) {
        return static_cast<const SCHEMA_DIRNAME_FIELD_INFO*>(info)->OverwriteWarning != 0;
      }
      break;
    case kBoolIsChangeNotificationEnabled:
      // This is the state of the whole record; the next case asks about the single field.
      return IsChangeNotificationEnabled() ? 1 : 0;
    case kBoolIsFieldChangeNotificationEnabled:
      return IsFieldChangeNotificationEnabled(field) ? 1 : 0;
    default:
      break;
  }
  return BoolFromPropertiesFile(field, name);
}

int16_t MEM_DM_SCHEMA::RunFileMethod(SCHEMA_FIELD* field, const char* method, uint32_t nameLength,
                                     bool save) {
  // nameLength is the length of the matched prefix, so this is the first character after it. With
  // an inline name, "SaveToFile:out.txt" has length 10, the colon stands at rest[0] and the file
  // name is "out.txt". Any character serves as the separator.
  const char* rest = method + nameLength;
  const char* fileName;
  if constexpr (build_variant::kRecordFileMethodsTakeInlineName) {
    // The separator after the name; without one there is no file name to read.
    if (rest[0] == 0) return -1;
    fileName = rest + 1;
  } else {
    // Only the bare name is this build's method; the file name follows its terminating zero, in
    // the caller's buffer.
    if (rest[0] != 0) return -1;
    fileName = rest + 1;
  }
  // The type is checked before the cast below; a field that is neither memo nor blob, the root
  // included, is refused.
  if (fileName[0] == 0 || !IsBlobType(field->GetType())) return -1;
  SCHEMA_BASE_BLOB_FIELD* blob = static_cast<SCHEMA_BASE_BLOB_FIELD*>(field);
  return save ? blob->SaveToFile(fileName) : blob->LoadFromFile(fileName);
}

int16_t MEM_DM_SCHEMA::ExecuteMethod(uint16_t fieldIndex, const char* method) {
  SCHEMA_FIELD* field = FieldOrRootAt(fieldIndex);
  if (field == nullptr || method == nullptr) return -1;
  // Complete names are tried first; only a command that is not one of them is compared by prefix.
  const int32_t exact = FindName(method, kMethodNames);
  if (HasMethod(exact)) {
    switch (exact) {
      case kClear:
        return field->SetBlank();
      case kDisableChangeNotification:
        DisableChangeNotification();
        return 0;
      case kEnableChangeNotification:
        EnableChangeNotification();
        return 0;
      case kDisableFieldChangeNotification:
        // Disabling hands back the status of the call, while enabling reports success in every
        // case.
        return DisableFieldChangeNotification(field);
      case kEnableFieldChangeNotification:
        EnableFieldChangeNotification(field);
        return 0;
      case kDeriveAll:
        // The qualified call runs this class's own DeriveAll even where a derived class overrides
        // it. CalcAll makes the plain call, which reaches an override if DeriveAll is virtual, so
        // the two commands are not interchangeable.
        MEM_DM_SCHEMA::DeriveAll();
        return 0;
      case kCalcAll:
        DeriveAll();
        return 0;
      case kMarkAsModified:
        field->SetModified(1);
        return 0;
      case kMarkAsUnmodified:
        field->SetModified(0);
        return 0;
      default:
        return -1;
    }
  }
  const int32_t prefix = FindNamePrefix(method, kMethodPrefixes);
  // Also keeps a negative number from being used as an index on the next line.
  if (!HasMethodPrefix(prefix)) return -1;
  // The table entry has the same length as the text it matched, whatever the letter case.
  // "debug.msg:done" matches position 3, the length is 10 and the argument is "done".
  const uint32_t length = static_cast<uint32_t>(std::strlen(kMethodPrefixes[prefix]));
  const char* argument = method + length;
  switch (prefix) {
    case kSaveToFile:
      // Gets the whole command and the prefix length instead of the argument, because
      // RunFileMethod has to look at the character right after the name.
      return RunFileMethod(field, method, length, true);
    case kLoadFromFile:
      return RunFileMethod(field, method, length, false);
    case kDebugError:
      // The text goes through "%s" so that a percent sign in it is printed and not taken as a
      // format.
      RecordMessageHandler()->Error("%s", argument);
      return 0;
    case kDebugMsg:
      RecordMessageHandler()->Info("%s", argument);
      return 0;
    case kDebugWarn:
      RecordMessageHandler()->Warning("%s", argument);
      return 0;
    case kSaveTo:
      // Unlike the SaveToFile command, this calls the record's own SaveToFile and does not require
      // a memo or blob, so any field or the root is passed on.
      return SaveToFile(field, argument);
    case kLoadFrom:
      return LoadFromFile(field, argument);
    default:
      return -1;
  }
}
