// FRONT_CONFIGURATION_STORE: the configuration store with the reading operations that only the
// channel front carries (next section, raw, boolean and path values), and the read-only opener.
#pragma once

#include <cstdint>

#include "foundation/configuration_store.h"
#include "foundation/pool.h"

class FRONT_CONFIGURATION_STORE : public CONFIGURATION_STORE {
 public:
  // Values are read into buffers of this size: 191 characters and the terminating zero.
  static constexpr uint16_t kValueBuffer = 192;

  // Makes the section after the current one in name order current: 0, or -1 when there is no
  // current section or no next one (the current one then stays).
  int16_t NextSection();
  // The raw value of key in the current section, at most size - 1 characters: 0, or -1 without a
  // current section, for a key of 46 or more characters, or when the key is absent (the buffer
  // is then left alone).
  int16_t GetValue(const char* key, char* buffer, uint16_t size);
  // The value trimmed of blanks and read as "T", "True", "Y", "Yes", "1" or "F", "False", "N",
  // "No", "0" in any case; the default when the key is absent or the word is none of these.
  int16_t GetBool(const char* key, int16_t defaultValue);
  // The value with a logical-drive prefix mapped and backslashes made slashes, as the file layer
  // maps names, at most size - 1 characters: 0, or -1 as GetValue.
  int16_t GetString(const char* key, char* buffer, uint16_t size);
};

inline constexpr int16_t kConfigurationReadOnly = 1;

// Makes the store in the pool and opens the file: the store, or null (the store given back) when
// the open answers negative.
FRONT_CONFIGURATION_STORE* OpenConfigurationStore(POOL* pool, const char* path, int16_t readOnly);
