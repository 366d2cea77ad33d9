// QRV_TEMPORARY_FILE: an empty file "TMP<n>.$$$" made in a given directory (the run's files go
// to TempPath), deleted again by its destructor; its owner opens it by Path().
#pragma once

#include <cstdint>

#include "engine/engine_frame.h"
#include "foundation/pool.h"

// A stored directory, "TMP", a 16-bit counter, ".$$$" and the terminating zero.
inline constexpr uint32_t kTemporaryFilePathSize = kStoredPathSize + 12;

class QRV_TEMPORARY_FILE : public NEW_VIA_POOL {
 public:
  // The directory is stored as DataPath and TempPath are (at most 260 characters and a
  // backslash); "" is the current directory. The file is created under the first free name of
  // the library's counter; a file that cannot be created ends the process.
  explicit QRV_TEMPORARY_FILE(const char* directory);
  ~QRV_TEMPORARY_FILE();
  QRV_TEMPORARY_FILE(const QRV_TEMPORARY_FILE&) = delete;
  QRV_TEMPORARY_FILE& operator=(const QRV_TEMPORARY_FILE&) = delete;

  const char* Path() const { return path_; }

 private:
  char path_[kTemporaryFilePathSize];
};
