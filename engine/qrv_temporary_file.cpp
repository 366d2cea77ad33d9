#include "engine/qrv_temporary_file.h"

#include "foundation/file_layer.h"
#include "foundation/temporary_file.h"

QRV_TEMPORARY_FILE::QRV_TEMPORARY_FILE(const char* directory) {
  // The name is composed in front of the directory, not by changing the current directory: a
  // host's relative names on another thread stay unaffected. The create is exclusive, so a file
  // left over from an earlier process is passed over.
  char stored[kStoredPathSize];
  StoreDirectory(stored, directory);
  CreateTemporaryFile(stored, path_, sizeof path_);
}

QRV_TEMPORARY_FILE::~QRV_TEMPORARY_FILE() { FileDelete(path_); }
