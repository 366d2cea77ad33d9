/*
 * Wraps lseek, fstat and ftruncate in calls that take the file layer's handle and turn a failure
 * of theirs into -1.
 */
#include "serialization/file_64.h"

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file_layer.h"

int64_t FileTell64(int32_t handle) {
  if (handle < 0) return -1;
  const off_t position = ::lseek(handle, 0, SEEK_CUR);
  return position < 0 ? -1 : static_cast<int64_t>(position);
}

int16_t FileSeek64(int32_t handle, int64_t position) {
  if (handle < 0 || position < 0) return -1;
  return ::lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0 ? -1 : 0;
}

int64_t FileSize64(int32_t handle) {
  if (!FileIsDisk(handle)) return -1;
  struct stat info;
  if (::fstat(handle, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

// The seek refuses a negative size before ftruncate can run, and leaves the position at the new
// end on success.
int16_t FileTruncate64(int32_t handle, int64_t size) {
  if (FileSeek64(handle, size) != 0) return -1;
  return ::ftruncate(handle, static_cast<off_t>(size)) == 0 ? 0 : -1;
}
