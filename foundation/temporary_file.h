// TEMPORARY_FILE: an empty file under a fresh name "TMP<n>.$$$", deleted by its destructor.
#pragma once

#include <cstdint>

#include "foundation/pool.h"

// Creates an empty file named directory + "TMP" + counter + ".$$$" under the first name not in
// use (an exclusive create, so two processes never share a name) and writes the name into path.
// The counter is process-wide; a whole cycle of it without a free name is fatal, and so is a file
// that cannot be created. directory is "" (current directory) or ends with a separator.
void CreateTemporaryFile(const char* directory, char* path, uint32_t pathSize);

class TEMPORARY_FILE : public NEW_VIA_POOL {
 public:
  TEMPORARY_FILE();
  ~TEMPORARY_FILE();
  TEMPORARY_FILE(const TEMPORARY_FILE&) = delete;
  TEMPORARY_FILE& operator=(const TEMPORARY_FILE&) = delete;

  const char* Name() const { return name_; }

 private:
  char name_[13];
};
