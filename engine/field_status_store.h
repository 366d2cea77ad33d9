// The field-status store: per-field flags of the current record ("failed" for a value that
// could not be placed) in a QRV_SXREF on a temporary file, open while a run is open.
#pragma once

#include <cstdint>

#include "datamodel/schema_field.h"
#include "engine/qrv_sxref.h"
#include "engine/qrv_temporary_file.h"
#include "foundation/pool.h"

// Key of a field's flag:
//
//   "%s.%s"      full path (GetFieldFullName) and flag name
//   "%s.%ld.%s"  the same with the current row index of the list whose row holds the field, when
//                the path holds "[]", so that the rows of one list keep their flags apart
//
// A key of up to kMaxPlainFlagKey characters is stored as it stands. A longer one, which a deep or
// long-named record can produce, is stored as its first kFlagKeyPrefix characters, "#" and the 16
// lower-case hexadecimal digits of the 64-bit FNV-1a digest of the whole key: exactly
// kMaxPlainFlagKey characters, distinct for distinct keys but by a digest collision. The value is
// cut to the room the key leaves (at least one character; only its first one is ever tested), so
// that no record from an input file can end the process.
inline constexpr uint32_t kMaxPlainFlagKey = QRV_SXREF::kMaxTexts - 1;
inline constexpr uint32_t kFlagKeyDigestLength = 17;
inline constexpr uint32_t kFlagKeyPrefix = kMaxPlainFlagKey - kFlagKeyDigestLength;
// Full paths are built up to 8,191 characters: 31 levels of 255-character names and their
// separators, the deepest a read record goes.
inline constexpr uint16_t kFullFieldPathSize = 8192;
inline constexpr uint32_t kFlagKeySize = kFullFieldPathSize + 64;

inline constexpr const char* kFlagFailed = "failed";
inline constexpr const char* kFlagBiu3 = "biu3";
inline constexpr const char* kFlagSet = "T";

// Null while no run is open.
extern QRV_SXREF* FieldStatusStore;
extern QRV_TEMPORARY_FILE* FieldStatusFile;

// The file in TempPath and the store on it, both in the pool; 0.
int16_t OpenFieldStatusStore(POOL* pool);
void CloseFieldStatusStore();
void ClearFieldStatusStore();

// The stored key of a field's flag (see above) into key, kFlagKeySize bytes.
char* FieldFlagKey(SCHEMA_FIELD* field, const char* flagName, char* key);

// Nothing is stored, and every test answers 0, while the store is not open.
void SetFieldFlag(SCHEMA_FIELD* field, const char* flagName, const char* value);
// 1 when the stored value begins with "T" (upper case only), else 0.
int16_t TestFieldFlag(SCHEMA_FIELD* field, const char* flagName);
int16_t IsFieldFailed(SCHEMA_FIELD* field);
// No part of the system sets this flag; the rules test it all the same.
int16_t IsFieldBiu3(SCHEMA_FIELD* field);
